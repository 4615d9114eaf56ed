// The module's table: what the game reaches through dlopen.
#include "engine/window/device_module.h"

namespace {
const barrage::DeviceModule kModule = {barrage::DeviceModule::kVersion, &barrage::Window::open,
                                       &barrage::makeOpenAlAudioDevice};
}

extern "C" __attribute__((visibility("default"))) const barrage::DeviceModule* barrageDeviceModule() {
    return &kModule;
}
