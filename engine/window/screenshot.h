#pragma once
// PNG files of drawn frames.
#include <cstdint>
#include <string>
#include <vector>

namespace barrage {

// `rgb`: rows top first, 3 bytes a pixel. False with the reason when the file cannot be written.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height,
              std::string& error);

}  // namespace barrage
