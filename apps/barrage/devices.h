#pragma once
// The window and the audio output of a window run. The desktop game loads them from its device
// module; the phone's libmain.so has them linked in.
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/window/window.h"

namespace barrage {

// Null with the reason in `why` when no window opens (no display, no OpenGL ES): the run goes on
// headless. `broken` is set instead when the game's own device module is missing or unusable,
// a fault of the installation that ends the run.
std::unique_ptr<Window> openWindowDevice(const WindowOptions& options, std::string& why, bool& broken);
// Null with the reason when there is no audio output: the run goes on silent.
std::unique_ptr<AudioDevice> openAudioDevice(std::string& why);

}  // namespace barrage
