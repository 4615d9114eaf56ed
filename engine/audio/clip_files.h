#pragma once
// Packaged sounds: the clip named N is N.wav or N.ogg in the assets' sounds/ folder. One rule for
// the running game and for `barrage check`, so they never disagree on whether a clip exists.
#include <string>
#include <string_view>

namespace barrage {

// A clip is named by its file name alone: no folder, no way out of the sounds folder.
bool isClipName(std::string_view name);

// Where the clip `name` is in `soundsFolder`, or empty when it is not there (or `name` is empty or
// names a path rather than a clip).
std::string findClipFile(const std::string& soundsFolder, std::string_view name);

// What the check and the warning say the clip may be: "N.wav or N.ogg".
std::string clipFileNames(std::string_view name);

}  // namespace barrage
