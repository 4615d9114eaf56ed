// Devices linked into the program itself (the phone's libmain.so).
#include "apps/barrage/devices.h"

namespace barrage {

std::unique_ptr<Window> openWindowDevice(const WindowOptions& options, std::string& why, bool& broken) {
    broken = false;
    return Window::open(options, why);
}

std::unique_ptr<AudioDevice> openAudioDevice(std::string& why) { return makeOpenAlAudioDevice(why); }

}  // namespace barrage
