/*
 * Checks the text that `textWithNumber` builds: the literal followed directly by the number, with
 * no space added. One table passes integers, up to both ends of the 32-bit range, and the other
 * passes floats.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/services.h"

namespace barrage {
namespace {

TEST(TextFormatTest, IntegersInDecimal) {
    const struct {
        const char* literal;
        std::int32_t number;
        const char* text;
    } cases[] = {{"Health :", 3, "Health :3"},
                 {"Plus :", -1, "Plus :-1"},
                 {"", 0, "0"},
                 {"Min", std::numeric_limits<std::int32_t>::min(), "Min-2147483648"},
                 {"Max ", std::numeric_limits<std::int32_t>::max(), "Max 2147483647"}};
    for (const auto& c : cases) EXPECT_EQ(textWithNumber(c.literal, c.number), c.text);
}

// The shortest form is the fewest digits that read back as the same float: a third needs
// 0.33333334, while 0.1 needs one digit. 16777216, which is 2 to the 24th, shows no exponent.
TEST(TextFormatTest, FloatsInShortestFormWithoutAFractionWhenWhole) {
    const struct {
        const char* literal;
        float number;
        const char* text;
    } cases[] = {{"Hleath:", 300.0f, "Hleath:300"},
                 {"Enemy Hleath", 2.0f, "Enemy Hleath2"},
                 {"Enemy Hleath", -1.0f, "Enemy Hleath-1"},
                 {"", 2.5f, "2.5"},
                 {"", 0.1f, "0.1"},
                 {"", 0.0f, "0"},
                 {"", 1.0f / 3.0f, "0.33333334"},
                 {"", 16777216.0f, "16777216"},
                 {"", 123456.7f, "123456.7"}};
    for (const auto& c : cases) EXPECT_EQ(textWithNumber(c.literal, c.number), c.text);
}

}  // namespace
}  // namespace barrage
