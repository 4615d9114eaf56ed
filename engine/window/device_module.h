#pragma once
// The window and the real audio output live in a module of their own (SDL2, OpenGL ES, Dear ImGui,
// OpenAL and all they pull in), which the game loads only when it opens a window: a headless run
// never maps those libraries. The module exports one C function returning this table.
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/window/window.h"

namespace barrage {

struct DeviceModule {
    // Bumped whenever this table or the types it passes change shape.
    static constexpr int kVersion = 1;
    int version = kVersion;
    std::unique_ptr<Window> (*openWindow)(const WindowOptions& options, std::string& why) = nullptr;
    std::unique_ptr<AudioDevice> (*openAudio)(std::string& why) = nullptr;
};

}  // namespace barrage

// The module's one export.
extern "C" const barrage::DeviceModule* barrageDeviceModule();
