/*
 * Pins down the text form of input scripts: what an accepted line parses to, which message a
 * refused one gives, and that a written script reads back as the same actions. Two tables of lines
 * drive the parameterized tests; the tests after them cover NULs, long text, writing, key names
 * and loading from disk. Expected actions are built by the action() helpers and compared as
 * strings made by describe(). Problems arrive as ScriptError, and where a test compares the whole
 * message, rewording it in the parser means rewording it here.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/input/input_script.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;
using Kind = ScriptAction::Kind;

// Flattens an action into one string, so a single EXPECT_EQ compares the fields and a failure
// shows them all. The source line is left out and has to be checked on its own. Values go through
// the stream's default six significant digits, so 0.016666668 and 1/60 both print as 0.0166667,
// while a negative zero would still print as "-0".
std::string describe(const ScriptAction& a) {
    std::ostringstream s;
    s << "frame " << a.frame << " kind " << static_cast<int>(a.kind) << " key " << keyName(a.key)
      << " text \"" << a.text << "\" value " << a.value;
    return s.str();
}

// The line field stays at its default: describe() doesn't print it, so expected actions need not
// know it.
ScriptAction action(std::uint64_t frame, Kind kind, Key key, std::string text = "", float value = 0) {
    ScriptAction a;
    a.frame = frame;
    a.kind = kind;
    a.key = key;
    a.text = std::move(text);
    a.value = value;
    return a;
}
// For actions without a key. Key::Count fills the field, and as describe() prints the key, a
// parsed line of such a kind must show the same key name. The type of the third argument, Key or
// text, picks the overload.
ScriptAction action(std::uint64_t frame, Kind kind, std::string text = "", float value = 0) {
    return action(frame, kind, Key::Count, std::move(text), value);
}

// One line of script and the action it must give; the line field of expected is not compared.
struct GoodLine {
    const char* text;
    ScriptAction expected;
};

// GoogleTest finds this by the argument's type and names a failing case by its script text instead
// of dumping the struct's bytes.
void PrintTo(const GoodLine& g, std::ostream* os) { *os << g.text; }

class ScriptGoodLineTest : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ScriptGoodLineTest, ParsesToItsAction) {
    const auto script = InputScript::parse(GetParam().text, "test.script");
    // Has to stop the test on failure, since actions[0] is read next.
    ASSERT_EQ(script.actions.size(), 1u);
    EXPECT_EQ(describe(script.actions[0]), describe(GetParam().expected));
    // The text is a single line, and line numbers start at 1.
    EXPECT_EQ(script.actions[0].line, 1);
}

// The rows fix where a word ends. A "#" opens a comment only at the start of a word:
// "Canvas/Level#2" keeps it, "Canvas/Play # the big button" becomes "Canvas/Play". Paths may hold
// spaces, and inner runs of them survive while the ends are trimmed. For slide the last word is
// the value, so "Canvas/Volume Slider 0.75" splits into "Canvas/Volume Slider" and 0.75. "dt -0"
// must give a plain 0, because describe() would show the sign.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptGoodLineTest,
    ::testing::Values(
        GoodLine{"at 0 press Space", action(0, Kind::Press, Key::Space)},
        GoodLine{"at 12 hold Left", action(12, Kind::Hold, Key::Left)},
        GoodLine{"at 12 release A", action(12, Kind::Release, Key::A)},
        GoodLine{"at 3 press F12", action(3, Kind::Press, Key::F12)},
        GoodLine{"at 3 press Z\r", action(3, Kind::Press, Key::Z)},
        GoodLine{"at 5 axis Horizontal -1", action(5, Kind::Axis, "Horizontal", -1)},
        GoodLine{"at 5 axis Horizontal 0.25", action(5, Kind::Axis, "Horizontal", 0.25f)},
        GoodLine{"at 5 axis Horizontal 1e-1", action(5, Kind::Axis, "Horizontal", 0.1f)},
        GoodLine{"at 7 click Canvas/Main Menu/Play Button",
                 action(7, Kind::Click, "Canvas/Main Menu/Play Button")},
        GoodLine{"  at   7   down\tCanvas/Left  Arrow \t", action(7, Kind::Down, "Canvas/Left  Arrow")},
        GoodLine{"at 7 up Canvas/Level#2", action(7, Kind::Up, "Canvas/Level#2")},
        GoodLine{"at 7 click Canvas/Play # the big button", action(7, Kind::Click, "Canvas/Play")},
        GoodLine{"at 9 slide Canvas/Volume Slider 0.75",
                 action(9, Kind::Slide, "Canvas/Volume Slider", 0.75f)},
        GoodLine{"at 9 slide Canvas/Volume -3", action(9, Kind::Slide, "Canvas/Volume", -3)},
        GoodLine{"at 10 ad finish", action(10, Kind::Ad, "finish")},
        GoodLine{"at 10 ad skip", action(10, Kind::Ad, "skip")},
        GoodLine{"at 10 ad fail", action(10, Kind::Ad, "fail")},
        GoodLine{"at 10 dt 0.016666668", action(10, Kind::FrameTime, "", 1.0f / 60.0f)},
        GoodLine{"at 10 dt 0", action(10, Kind::FrameTime)},
        GoodLine{"at 10 dt -0", action(10, Kind::FrameTime)},
        GoodLine{"at 10 dt 1", action(10, Kind::FrameTime, "", 1)},
        // Nearer 0 than any float: 0, not out of the range.
        GoodLine{"at 10 dt 1e-300", action(10, Kind::FrameTime)},
        GoodLine{"at 5 axis Horizontal 1e-400", action(5, Kind::Axis, "Horizontal", 0)},
        GoodLine{"at 10 dt 3.5e-3 # a fast frame", action(10, Kind::FrameTime, "", 0.0035f)},
        GoodLine{"at 11 background", action(11, Kind::Background)},
        GoodLine{"at 11 dump", action(11, Kind::Dump)}, GoodLine{"at 11 quit # done", action(11, Kind::Quit)},
        GoodLine{"at 100000000 dump", action(100000000u, Kind::Dump)}));

TEST(InputScriptTest, SkipsBlankAndCommentLinesAndKeepsLineNumbers) {
    // The text opens with a UTF-8 byte order mark, which must be skipped for the first line to
    // count as a comment. It also mixes "\r\n" with "\n" and ends without a line break, and the
    // last action must still be read.
    const auto script = InputScript::parse(
        "\xEF\xBB\xBF# solution for level 1\n\n   \t\nat 0 hold Right\r\n  # wait\nat 0 press Space\nat 60 "
        "quit",
        "level01.solution");
    ASSERT_EQ(script.actions.size(), 3u);
    EXPECT_EQ(script.actions[0].line, 4);
    EXPECT_EQ(script.actions[1].line, 6);
    EXPECT_EQ(script.actions[2].line, 7);
    EXPECT_EQ(script.actions[1].kind, Kind::Press);
    // Empty text is a valid script with no actions, not an error.
    EXPECT_TRUE(InputScript::parse("", "empty").actions.empty());
}

// A script of one or more lines and the complete message it must be refused with, source name and
// line number included.
struct BadScript {
    const char* text;
    const char* error;
};

void PrintTo(const BadScript& b, std::ostream* os) { *os << b.text; }

class ScriptBadLineTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptBadLineTest, NamesTheLineAndTheProblem) {
    try {
        InputScript::parse(GetParam().text, "level01.solution");
        // Reached only if parse() returned. An exception of another type passes the catch below
        // and fails the test through GoogleTest.
        ADD_FAILURE() << "accepted: " << GetParam().text;
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error);
    }
}

// A macro rather than a constant, because the rows join it to the literals before it at compile
// time. It is undefined again right after the table.
#define KEYS "(keys: Escape, Left, Right, Up, Down, Space, Enter, F3, F12, A..Z)"
// Rows of several lines check that the message names the faulty line and not the first. Frames
// have two limits: 99999999999999999999 doesn't fit 64 bits and is just "too large", while
// 9223372036854775808 fits an unsigned counter and is refused by the cap of 100000000, which the
// message then states. Several actions may share a frame, but a later line can't go back to an
// earlier one, and a frame takes one dt only: the second names the line of the first. The last
// row's bytes encode a surrogate, which UTF-8 forbids.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptBadLineTest,
    ::testing::Values(
        BadScript{"press Space",
                  "level01.solution:1: expected \"at FRAME ACTION\", but the line starts with \"press\""},
        BadScript{"at 0 dump\n\nat", "level01.solution:3: missing the frame number after \"at\""},
        BadScript{"at -1 dump", "level01.solution:1: frame must be a whole number, 0 or more, got \"-1\""},
        BadScript{"at 1.5 dump", "level01.solution:1: frame must be a whole number, 0 or more, got \"1.5\""},
        BadScript{"at 99999999999999999999 dump",
                  "level01.solution:1: frame number \"99999999999999999999\" is too large"},
        // Fits the counter but would run all but forever.
        BadScript{
            "at 9223372036854775808 quit",
            "level01.solution:1: frame number \"9223372036854775808\" is too large (at most 100000000)"},
        BadScript{"at 100000001 quit",
                  "level01.solution:1: frame number \"100000001\" is too large (at most 100000000)"},
        BadScript{"at 3",
                  "level01.solution:1: missing the action after frame 3 (actions: press, hold, release, "
                  "axis, click, down, up, slide, ad, dt, background, dump, quit)"},
        BadScript{"at 3 jump",
                  "level01.solution:1: unknown action \"jump\" (actions: press, hold, release, axis, "
                  "click, down, up, slide, ad, dt, background, dump, quit)"},
        BadScript{"# keys\nat 3 press Esc", "level01.solution:2: unknown key \"Esc\" " KEYS},
        BadScript{"at 3 hold space", "level01.solution:1: unknown key \"space\" " KEYS},
        BadScript{"at 3 release", "level01.solution:1: missing the key after \"release\" " KEYS},
        BadScript{"at 3 press Space Enter", "level01.solution:1: unexpected \"Enter\" after the key"},
        BadScript{"at 3 axis Vertical 1", "level01.solution:1: unknown axis \"Vertical\" (axes: Horizontal)"},
        BadScript{"at 3 axis", "level01.solution:1: missing the axis name and value after \"axis\""},
        BadScript{"at 3 axis Horizontal", "level01.solution:1: missing the value after \"axis Horizontal\""},
        BadScript{"at 3 axis Horizontal 1.5",
                  "level01.solution:1: axis value must be a number from -1 to 1, got \"1.5\""},
        BadScript{"at 3 axis Horizontal nan",
                  "level01.solution:1: axis value must be a number from -1 to 1, got \"nan\""},
        BadScript{"at 3 axis Horizontal 0.5 0.5", "level01.solution:1: unexpected \"0.5\" after the value"},
        BadScript{"at 3 click   # nothing", "level01.solution:1: missing the object path after \"click\""},
        BadScript{"at 3 slide", "level01.solution:1: missing the object path and value after \"slide\""},
        BadScript{"at 3 slide Canvas/Volume", "level01.solution:1: missing the value after the object path"},
        BadScript{"at 3 slide 0.5", "level01.solution:1: missing the object path before the value"},
        BadScript{"at 3 slide Canvas/Volume loud",
                  "level01.solution:1: slider value must be a number, got \"loud\""},
        BadScript{"at 3 slide Canvas/Volume inf",
                  "level01.solution:1: slider value must be a number, got \"inf\""},
        BadScript{"at 3 ad done",
                  "level01.solution:1: unknown ad outcome \"done\" (outcomes: finish, skip, fail)"},
        BadScript{"at 3 ad",
                  "level01.solution:1: missing the outcome after \"ad\" (outcomes: finish, skip, fail)"},
        BadScript{"at 3 dt", "level01.solution:1: missing the seconds after \"dt\""},
        BadScript{"at 3 dt nan",
                  "level01.solution:1: frame time must be a number of seconds from 0 to 1, got \"nan\""},
        BadScript{"at 3 dt inf",
                  "level01.solution:1: frame time must be a number of seconds from 0 to 1, got \"inf\""},
        BadScript{"at 3 dt -0.01",
                  "level01.solution:1: frame time must be a number of seconds from 0 to 1, got \"-0.01\""},
        BadScript{"at 3 dt 1e30",
                  "level01.solution:1: frame time must be a number of seconds from 0 to 1, got \"1e30\""},
        BadScript{"at 3 dt 1.5",
                  "level01.solution:1: frame time must be a number of seconds from 0 to 1, got \"1.5\""},
        BadScript{"at 3 dt 1/60",
                  "level01.solution:1: frame time must be a number of seconds from 0 to 1, got \"1/60\""},
        BadScript{"at 3 dt 0.02 0.02", "level01.solution:1: unexpected \"0.02\" after the seconds"},
        BadScript{"at 3 dt 0.02\nat 3 press Space\nat 3 dt 0.03",
                  "level01.solution:3: frame 3 already has its frame time (line 1)"},
        BadScript{"at 3 dump now", "level01.solution:1: unexpected \"now\" after \"dump\""},
        BadScript{"at 10 dump\nat 10 quit\nat 5 dump",
                  "level01.solution:3: frame 5 comes after frame 10: actions must be in frame order"},
        BadScript{"at 1 click Canvas/\xff\xfe", "level01.solution:1: the line is not valid UTF-8 text"},
        BadScript{"at 1 click \xed\xa0\x80", "level01.solution:1: the line is not valid UTF-8 text"}));
#undef KEYS

// The message is read as C text on its way out: what follows a NUL must still be in it.
TEST(InputScriptTest, ANulInALineIsShownAsAnEscapeAndKeepsTheRestOfTheMessage) {
    try {
        // The length is given because a view made from the bare literal would end at the NUL: "at
        // 3 ju" is 7 characters, the NUL 1 and "mp" 2, which makes 10.
        InputScript::parse(std::string_view("at 3 ju\0mp", 10), "level01.solution");
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        // what() returns a C string, so a raw NUL would end the comparison after "ju". Only the
        // written-out \x00 lets the list of actions come through.
        EXPECT_EQ(
            std::string(e.what()),
            "level01.solution:1: unknown action \"ju\\x00mp\" (actions: press, hold, release, axis, click, "
            "down, up, slide, ad, dt, background, dump, quit)");
    }
}

TEST(InputScriptTest, LongTextIsCutShortInMessagesAndOverlongLinesRefused) {
    // Longer than the 40 characters a message quotes, so the expected text holds the first 40 and
    // an ellipsis in place of the other 20.
    const std::string word(60, 'x');
    try {
        InputScript::parse("at 1 press " + word, "s");
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "s:1: unknown key \"" + word.substr(0, 40) +
                                             "\u2026\" (keys: Escape, Left, "
                                             "Right, Up, Down, Space, Enter, F3, F12, A..Z)");
    }
    // The path itself has nothing wrong but its length. Only the refusal is checked, not the exact
    // limit or the wording.
    EXPECT_THROW(InputScript::parse("at 1 click " + std::string(5000, 'a'), "s"), ScriptError);
}

TEST(InputScriptTest, RoundTripsThroughItsTextForm) {
    // Arabic letters and spaces in one path: both must be written as they are, with no escapes,
    // for the search in the text below to find them.
    const std::string arabic = "Canvas/القائمة الرئيسية/زر البدء";
    InputScript script;
    // Listed in frame order with at most one FrameTime per frame, as parse() would refuse the
    // written text otherwise. The values include fractions with no exact binary form, such as 1/3,
    // to test how floats are written.
    script.actions = {action(0, Kind::Hold, Key::Right),
                      action(0, Kind::Press, Key::Space),
                      action(3, Kind::Release, Key::Right),
                      action(4, Kind::Axis, "Horizontal", -0.1f),
                      action(4, Kind::Axis, "Horizontal", 1.0f / 3.0f),
                      action(5, Kind::Click, arabic),
                      action(5, Kind::Down, "Canvas/Left Arrow"),
                      action(6, Kind::Up, "Canvas/Level#2"),
                      action(7, Kind::Slide, "Canvas/Volume Slider", 0.3f),
                      action(8, Kind::Ad, "skip"),
                      action(8, Kind::FrameTime, "", 0.1f + 0.2f),
                      action(9, Kind::FrameTime, "", 0.0123456789f),
                      action(9, Kind::Background),
                      action(9, Kind::Dump),
                      action(120, Kind::Quit)};
    const std::string text = script.toText();
    const auto back = InputScript::parse(text, "recorded");
    // Stops here on a mismatch, since the loop below indexes both lists by the size of one.
    ASSERT_EQ(back.actions.size(), script.actions.size()) << text;
    for (std::size_t i = 0; i < back.actions.size(); ++i)
        EXPECT_EQ(describe(back.actions[i]), describe(script.actions[i]));
    // Stricter than the loop above for numbers: describe() rounds to six digits, while the written
    // text carries up to eight here, so a float that came back slightly off could show only in
    // this comparison.
    EXPECT_EQ(back.toText(), text);
    // A round trip alone would pass with any format that agrees with itself, so the start of the
    // text is also fixed literally. A third is written as 0.33333334, enough digits to get the
    // same float back.
    EXPECT_TRUE(
        text.starts_with("at 0 hold Right\nat 0 press Space\nat 3 release Right\n"
                         "at 4 axis Horizontal -0.1\nat 4 axis Horizontal 0.33333334\n"))
        << text;
    EXPECT_NE(text.find("at 5 click " + arabic + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("at 7 slide Canvas/Volume Slider 0.3\n"), std::string::npos) << text;
    // The float sum of 0.1 and 0.2 is written as 0.3, and 0.0123456789 shrinks to 0.012345679:
    // digits beyond what a float holds are not written.
    EXPECT_NE(text.find("at 8 dt 0.3\nat 9 dt 0.012345679\n"), std::string::npos) << text;
}

TEST(InputScriptTest, RefusesToWriteWhatWouldReadBackDifferently) {
    // Each path would change on the way back. "Canvas/Button #2" would lose " #2" as a comment,
    // "#tag" and the empty path would leave click without a path, outer blanks would be trimmed,
    // and the line break would smuggle in a second action, "at 0 quit".
    for (const char* path : {"Canvas/Button #2", "#tag", " Canvas", "Canvas ", "", "A\nat 0 quit"}) {
        InputScript script;
        script.actions = {action(0, Kind::Click, path)};
        EXPECT_THROW(script.toText(), ScriptError) << path;
    }
}

TEST(InputScriptTest, RefusesToWriteAFrameTimeThatWouldNotReadBack) {
    // The same bounds parse() puts on dt, 0 to 1 seconds, apply on writing. NaN needs its own case
    // because it compares false with both bounds, so a plain "below 0 or above 1" test would let
    // it through.
    for (float dt :
         {-0.01f, 1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        InputScript script;
        script.actions = {action(0, Kind::FrameTime, "", dt)};
        EXPECT_THROW(script.toText(), ScriptError) << dt;
    }
}

TEST(InputScriptTest, KeyNamesReadBack) {
    // Runs over the values from 0 up to Key::Count, so a key added before Count is covered without
    // a change here.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        // Starts at a value that is no key, so a parseKey() that returns true without setting it
        // fails the comparison.
        Key k = Key::Count;
        ASSERT_TRUE(parseKey(keyName(static_cast<Key>(i)), k)) << i;
        EXPECT_EQ(k, static_cast<Key>(i));
    }
    Key k = Key::Count;
    EXPECT_TRUE(parseKey("Escape", k) && k == Key::Escape);
    EXPECT_TRUE(parseKey("M", k) && k == Key::M);
    // Close to the accepted F3 and F12 but not a key; the empty name is refused as well.
    EXPECT_FALSE(parseKey("F4", k));
    EXPECT_FALSE(parseKey("", k));
}

// Gives each test a folder of its own on disk and removes it with all it holds afterwards, also
// when an assertion failed.
class ScriptFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("barrage-script-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ScriptFileTest, LoadsAFileAndNamesItInErrors) {
    const fs::path good = dir_ / "level 01.solution";
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // load() opens it. Binary mode keeps the "\r\n" as written, and the space in the file name is
    // part of the test.
    std::ofstream(good, std::ios::binary) << "at 0 hold Right\r\nat 30 quit\r\n";
    EXPECT_EQ(InputScript::load(good.string()).actions.size(), 2u);

    const fs::path bad = dir_ / "bad.solution";
    std::ofstream(bad, std::ios::binary) << "at 0 hold Right\nat 1 hop\n";
    try {
        InputScript::load(bad.string());
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        // Compares only the path and ":2:", hence the 3 extra characters; the wording after them
        // is covered by the table of bad scripts.
        EXPECT_EQ(std::string(e.what()).substr(0, bad.string().size() + 3), bad.string() + ":2:");
    }
}

TEST_F(ScriptFileTest, UnreadableFilesAreClearErrors) {
    const fs::path big = dir_ / "big.script";
    // 16 MiB is 16 << 20 = 16777216 bytes, and this file is one byte over. It holds only empty
    // lines, which parse to nothing, so its size is the one reason to refuse it.
    std::ofstream(big, std::ios::binary) << std::string((16u << 20) + 1, '\n');
    const struct {
        fs::path path;
        std::string why;
    } cases[] = {{dir_ / "missing.script", "No such file or directory"},
                 {dir_, "it is a folder"},
                 {big, "it is larger than 16 MiB"}};
    for (const auto& c : cases) {
        try {
            InputScript::load(c.path.string());
            ADD_FAILURE() << c.path;
        } catch (const ScriptError& e) {
            // No line number here: the file as a whole can't be read, so the message gives the
            // path and the reason instead.
            EXPECT_EQ(std::string(e.what()), "cannot read input script " + c.path.string() + ": " + c.why);
        }
    }
}

}  // namespace
}  // namespace barrage
