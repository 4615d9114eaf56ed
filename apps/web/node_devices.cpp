// The game under node has no window and no sound: a window run falls back to headless.
#include "apps/barrage/devices.h"

namespace barrage {

std::unique_ptr<Window> openWindowDevice(const WindowOptions&, std::string& why, bool& broken) {
    broken = false;
    why = "node has no window";
    return nullptr;
}

std::unique_ptr<AudioDevice> openAudioDevice(std::string& why) {
    why = "node has no sound";
    return nullptr;
}

}  // namespace barrage
