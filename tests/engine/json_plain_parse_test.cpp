// The quick parse of scene JSON gives exactly the document the full parser gives, numbers of the
// same kind included, or declines so the full parser judges the text and words its fault.
#include "engine/scene/json_plain_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace barrage::scene_internal {
namespace {

namespace fs = std::filesystem;

// operator== takes 1, 1u and 1.0 for one value; a scene reader does not.
bool sameDocument(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !sameDocument(ia.value(), ib.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameDocument(a[i], b[i])) return false;
        return true;
    }
    if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

bool quick(const std::string& text, Json& out) { return PlainJsonParser(text).parse(out); }

TEST(PlainJsonParse, ReadsWhatTheFullParserReads) {
    const std::string texts[] = {
        R"({"format": 1, "name": "x", "objects": []})",
        " \t\r\n[1, -1, 0, -0, 0.5, -0.0, 1e3, 1E-3, 2.5e+2, 18446744073709551615, -9223372036854775808] ",
        R"([1.7976931348623157e308, 4.9e-324, 0.1, 123456789012345678.5, 3.141592653589793238462643383279])",
        R"({"b": true, "a": false, "n": null, "nested": {"deeper": [[[], {}], [{"k": []}]]}})",
        R"(["plain", "", "esc \" \\ \/ \b \f \n \r \t", "café – → 𝄞"])",
        "[\"delete \x7f is no control character\"]",
        R"("a lone text")",
        "42",
        std::string(63, '[') + std::string(63, ']'),
    };
    for (const std::string& text : texts) {
        Json mine;
        ASSERT_TRUE(quick(text, mine)) << text;
        EXPECT_TRUE(sameDocument(mine, Json::parse(text))) << text << "\n" << mine.dump();
    }
}

// Faults, and what the full parser reads with a fault or a twist of its own.
TEST(PlainJsonParse, DeclinesWhatItDoesNotReadExactly) {
    const std::string texts[] = {
        "",
        "   ",
        R"({"a": 1,})",
        R"([1 2])",
        R"({"a" 1})",
        R"({"a": 1, "a": 2})",
        R"(["\u0041"])",
        R"(["\x"])",
        std::string("[\"a\nb\"]"),
        std::string("[\"\0\"]", 5),
        "[\"\xC0\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xE2\x82\"]",
        "\xEF\xBB\xBF{}",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[+1]",
        "[-]",
        "[18446744073709551616]",
        "[-9223372036854775809]",
        "[1e400]",
        "[1e-400]",
        "[tru]",
        "[nul]",
        "{} {}",
        "[NaN]",
        "[\"" + std::string(kMaxStringBytes + 1, 'x') + "\"]",
        std::string(64, '[') + std::string(64, ']'),
        "[1] // note",
    };
    for (const std::string& text : texts) {
        Json mine;
        EXPECT_FALSE(quick(text, mine)) << text.substr(0, 60);
    }
}

// Every shipped file takes the quick way.
TEST(PlainJsonParse, ReadsEveryShippedSceneAsTheFullParserDoes) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(test::assetsDir()) / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = test::readFile(entry.path());
        Json mine;
        ASSERT_TRUE(quick(text, mine)) << entry.path();
        EXPECT_TRUE(sameDocument(mine, Json::parse(text))) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 1);
}

}  // namespace
}  // namespace barrage::scene_internal
