// The real output: OpenAL Soft on the default device. No device means a silent game, never a failure.
#include <exception>

#include "engine/audio/openal_common.h"

namespace barrage {

std::unique_ptr<AudioDevice> makeOpenAlAudioDevice(std::string& why) {
    try {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device) {
            // OpenAL Soft's error code here says little (often "Out of Memory"), so leave it out.
            alcGetError(nullptr);
            why = "no audio device: the default output could not be opened";
            return nullptr;
        }
        ALCcontext* context = alcCreateContext(device, nullptr);
        if (!context) {
            why = "no audio device: the default output has no usable context (" +
                  alcErrorText(device, alcGetError(device)) + ")";
            alcCloseDevice(device);
            return nullptr;
        }
        return std::make_unique<OpenAlContextDevice<AudioDevice>>(device, context, true);
    } catch (const std::exception& e) {
        why = std::string("no audio device: ") + e.what();
        return nullptr;
    }
}

}  // namespace barrage
