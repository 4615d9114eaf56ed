// A screenshot that cannot be written says so: a full disk shows only when the file is flushed
// and closed, which the PNG encoder never checks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/window/screenshot.h"

namespace barrage {
namespace {

TEST(Screenshot, AFullDiskIsAFailureInWords) {
    const std::vector<std::uint8_t> pixels(64 * 64 * 3, 0x7f);
    std::string error;
    EXPECT_FALSE(writePng("/dev/full", pixels, 64, 64, error));
    EXPECT_EQ(error, "cannot write /dev/full: the disk is full");
}

}  // namespace
}  // namespace barrage
