#pragma once
// Moving a file that is not a valid store out of the way, with its SQLite sidecars.
#include <functional>
#include <string>

namespace barrage {

using MoveAsideStep = std::function<void()>;

// Moves `path` and its -wal, -shm and -journal to "PATH.broken-TIME" and returns the new name.
// `afterStep` runs after each step that changes the folder (tests stop there, as a kill would).
// Throws std::filesystem::filesystem_error.
std::string moveAside(const std::string& path, const MoveAsideStep& afterStep);
std::string moveAside(const std::string& path);

}  // namespace barrage
