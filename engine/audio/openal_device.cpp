// The real output: OpenAL Soft on the default device. No device means a silent game, never a failure.
#include <exception>

#include "engine/audio/openal_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace barrage {

namespace {
// The sound libraries under OpenAL print their own complaints while probing for an output; the
// game says what is missing in one line of its own instead.
ALCdevice* openQuietly() {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    std::fflush(stderr);
    if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return device;
}
}  // namespace

std::unique_ptr<AudioDevice> makeOpenAlAudioDevice(std::string& why) {
    try {
        ALCdevice* device = openQuietly();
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
