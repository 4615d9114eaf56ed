#pragma once
// Where the running program lives, for finding what was installed beside it; empty when unknown.
#include <filesystem>

namespace barrage {

std::filesystem::path executablePath();

}  // namespace barrage
