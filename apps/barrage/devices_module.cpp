// Devices from the module beside the game (the build tree) or where the install put it relative to
// the game, loaded on the first window a run opens and kept until the process ends.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "apps/barrage/devices.h"
#include "apps/barrage/module_check.h"
#include "engine/window/device_module.h"

#ifndef BARRAGE_MODULE_FROM_BIN
#define BARRAGE_MODULE_FROM_BIN "../lib/games/barrage"
#endif

namespace barrage {

namespace {
constexpr const char* kModuleName = "barrage-devices.so";

// Only the game's own folders are searched, never a path from the environment: beside the game
// (a build tree), else where the install put it. Empty when the game cannot tell where it is.
std::string modulePath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto beside = exe.parent_path() / kModuleName;
    if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
    return (exe.parent_path() / BARRAGE_MODULE_FROM_BIN / kModuleName).lexically_normal().string();
}

const DeviceModule* loadModule(std::string& why) {
    static const DeviceModule* module = nullptr;
    static std::string failure;
    if (module || !failure.empty()) {
        why = failure;
        return module;
    }
    const std::string path = modulePath();
    if (path.empty()) {
        failure = "cannot load the window and sound module: the game cannot tell which folder it is in";
        why = failure;
        return nullptr;
    }
    std::string fault = moduleFormFault(path);
    if (fault.empty()) fault = moduleTrialFault(path);
    // Bound now, as the game itself is: a missing library is found here, not half-way into a frame.
    void* handle = fault.empty() ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!fault.empty()) {
        failure = "cannot load the window and sound module " + path + ": " + fault;
    } else if (!handle) {
        const char* error = dlerror();
        failure = "cannot load the window and sound module: " + std::string(error ? error : path);
    } else if (auto entry = reinterpret_cast<const DeviceModule* (*)()>(dlsym(handle, "barrageDeviceModule"));
               !entry) {
        failure = "cannot load the window and sound module " + path + ": it has no device table";
    } else if (const DeviceModule* table = entry(); !table || table->version != DeviceModule::kVersion ||
                                                    !table->openWindow || !table->openAudio) {
        failure =
            "cannot load the window and sound module " + path + ": it belongs to another build of the game";
    } else {
        module = table;
    }
    why = failure;
    return module;
}
}  // namespace

std::unique_ptr<Window> openWindowDevice(const WindowOptions& options, std::string& why, bool& broken) {
    const DeviceModule* module = loadModule(why);
    broken = module == nullptr;
    return module ? module->openWindow(options, why) : nullptr;
}

std::unique_ptr<AudioDevice> openAudioDevice(std::string& why) {
    const DeviceModule* module = loadModule(why);
    return module ? module->openAudio(why) : nullptr;
}

}  // namespace barrage
