/*
 * Checks a log that can write to the console, to a file and to memory, with one of the three
 * switched on at a time. play() feeds it short step strings, and StderrCapture points fd 2 at a
 * temporary file so console output can be compared as text. Scopes matter in the console tests:
 * the log must be destroyed before finish() reads the capture, because a pending repeat count is
 * printed on destruction.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <regex>
#include <sstream>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/log/log_system.h"
#include "engine/log/one_line.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

// The process id keeps parallel runs apart. Nothing is created here, and whoever uses the path
// removes the file.
fs::path tempPath(const std::string& name) {
    return fs::temp_directory_path() / ("barrage-log-" + std::to_string(::getpid()) + "-" + name);
}

// Sends fd 2 into a file until finish().
class StderrCapture {
public:
    // Flushes first, so text already buffered goes to the real stderr and not into the capture.
    // The duplicate in saved_ keeps that stderr open while fd 2 is replaced.
    StderrCapture() : file_(tempPath("stderr")) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // Also puts stderr back when a test leaves early. After finish() both steps do nothing, as
    // removing a missing file is no error.
    ~StderrCapture() {
        restore();
        fs::remove(file_);
    }
    std::string finish() {
        restore();
        std::string text = test::readFile(file_);
        fs::remove(file_);
        return text;
    }

private:
    // Flushes while fd 2 is still the file, so buffered output lands in the capture. May be called
    // twice: the second call finds saved_ at -1 and returns.
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }

    fs::path file_;
    // The real stderr, owned until restore() closes it; -1 means there is nothing to put back.
    int saved_ = -1;
};

// Steps: "I:text", "W:text", "E:text" write a line; "flush" flushes.
void play(LogSystem& log, const std::vector<std::string>& steps) {
    for (const auto& s : steps) {
        // Must come before the level is read, or "flush" would be logged as an info line "ush".
        if (s == "flush") {
            log.flush();
            continue;
        }
        const LogLevel level = s[0] == 'E' ? LogLevel::Error : s[0] == 'W' ? LogLevel::Warn : LogLevel::Info;
        // Cuts the letter and the first colon only: "I:Health :3" writes "Health :3", and "I:"
        // writes an empty line.
        log.write(level, s.substr(2));
    }
}

// Each file line starts "[YYYY-MM-DD HH:MM:SS.mmm] "; the texts after it are what is tested.
std::string withoutTimes(const std::string& text) {
    static const std::regex kTime(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] )");
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        EXPECT_TRUE(std::regex_search(line, kTime)) << "a line without its time: " << line;
        // The stamp is 26 characters with its brackets and the space after it. The min keeps
        // substr() from throwing on a shorter line, which the check above has already reported.
        out += line.substr(std::min<std::size_t>(26, line.size())) + "\n";
    }
    return out;
}

// A problem line is printable UTF-8 whatever it quotes: a stray byte 0x9B or the code point U+009B
// starts a control sequence on some terminals.
TEST(LogSystemTest, ProblemLinesEscapeControlsAndBytesThatAreNotUtf8) {
    const struct {
        std::string given, shown;
    } cases[] = {
        {"table \"x\x9b[2J\"", "table \"x\\x9B[2J\""},
        {"c1 \xc2\x9b[2J", "c1 \\u009B[2J"},
        {"esc \x1b[2J nul " + std::string(1, '\0'), "esc \\x1B[2J nul \\x00"},
        {"kept: \xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x99\x82 \xc2\xa0",
         "kept: \xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x99\x82 \xc2\xa0"},
        {"cut \xe2\x80", "cut \\xE2\\x80"},
        {"surrogate \xed\xa0\x80 overlong \xc0\xaf", "surrogate \\xED\\xA0\\x80 overlong \\xC0\\xAF"},
    };
    for (const auto& c : cases) EXPECT_EQ(oneLine(c.given), c.shown) << c.shown;

    // The same escaping must happen on the way through a real log, not just in oneLine().
    StderrCapture capture;
    {
        LogSystem log({.console = true, .file = "", .memory = false});
        log.write(LogLevel::Warn, "it holds other data: table \"\x9b\"");
    }
    EXPECT_EQ(capture.finish(), "warning: it holds other data: table \"\\x9B\"\n");
}

TEST(LogSystemTest, MemoryKeepsEveryLineAndCountsExactText) {
    LogSystem log({.console = false, .file = "", .memory = true});
    play(log, {"I:Health :3", "I:Health :3", "I:Health :3", "W:Health :3", "I:Health :30", "I:health :3",
               "E:Missing reference", "I:"});
    // Counts whole texts whatever their level: three info lines and one warning make 4, while
    // "Health :30" and "health :3" stay out.
    EXPECT_EQ(log.count("Health :3"), 4u);
    EXPECT_EQ(log.count("Health :30"), 1u);
    EXPECT_EQ(log.count("Health"), 0u);
    EXPECT_EQ(log.count(""), 1u);
    ASSERT_EQ(log.lines().size(), 8u);
    EXPECT_EQ(log.lines()[3].level, LogLevel::Warn);
    EXPECT_EQ(log.lines()[6].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[6].text, "Missing reference");  // the level is kept apart from the text
    log.clearMemory();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(log.count("Health :3"), 0u);
}

TEST(LogSystemTest, FileGetsEveryLineAndStartsEmpty) {
    const fs::path file = tempPath("run.log");
    {
        // Left over on purpose: the log must empty the file when it opens it, or this line would
        // fail the comparison.
        std::ofstream(file) << "from an earlier run\n";
        LogSystem log({.console = false, .file = file.string(), .memory = false});
        play(log, {"I:same", "I:same", "I:same", "E:boom", "W:careful", "I:same", "I:Ünïcode مرحبا"});
    }
    // Unlike the console, the file gets repeated lines in full. Errors and warnings carry a
    // prefix, info lines none.
    EXPECT_EQ(withoutTimes(test::readFile(file)),
              "same\nsame\nsame\nerror: boom\nwarning: careful\nsame\nÜnïcode مرحبا\n");
    fs::remove(file);
}

TEST(LogSystemTest, ProblemsReachTheFileBeforeAFlush) {
    const fs::path file = tempPath("early.log");
    LogSystem log({.console = false, .file = file.string(), .memory = false});
    log.write(LogLevel::Error, "cannot load scene 7");
    // Read while the log is still open and without a flush, so an error has to be on disk as soon
    // as write() returns.
    EXPECT_EQ(withoutTimes(test::readFile(file)), "error: cannot load scene 7\n");
    fs::remove(file);
}

TEST(LogSystemTest, AFileThatCannotBeOpenedIsAClearError) {
    // A plain file used as a folder makes opening fail even for root, whom a permission check
    // wouldn't stop.
    const fs::path blocker = tempPath("plain-file");
    std::ofstream(blocker) << "x";
    const std::string bad = (blocker / "run.log").string();
    try {
        LogSystem log({.console = false, .file = bad, .memory = false});
        ADD_FAILURE() << "no error for " << bad;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open log file " + bad + ": Not a directory");
    }
    fs::remove(blocker);
}

// The name becomes part of the test's name, so it has to be unique and hold only letters, digits
// and underscores.
struct ConsoleCase {
    const char* name;
    std::vector<std::string> steps;
    const char* shown;
};

class LogConsoleTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(LogConsoleTest, CollapsesRunsOfIdenticalLines) {
    StderrCapture capture;
    {
        LogSystem log({.console = true, .file = "", .memory = false});
        play(log, GetParam().steps);
    }
    EXPECT_EQ(capture.finish(), GetParam().shown);
}

// The count leaves out the line already shown: five "same" print one line and "repeated 4 times".
// A change of level ends a run even if the text is equal. A flush prints the count and restarts it
// but keeps the run going, so the two "a" after it give a second "repeated 2 times" and no new
// "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, LogConsoleTest,
    ::testing::Values(ConsoleCase{"FiveThenAnother",
                                  {"I:same", "I:same", "I:same", "I:same", "I:same", "I:other"},
                                  "same\n… repeated 4 times\nother\n"},
                      ConsoleCase{"OneRepeat", {"I:a", "I:a", "I:b"}, "a\n… repeated 1 time\nb\n"},
                      ConsoleCase{"NoRepeat", {"I:a", "I:b", "I:a"}, "a\nb\na\n"},
                      ConsoleCase{"LevelsDiffer",
                                  {"I:x", "E:x", "E:x", "W:x"},
                                  "x\nerror: x\n… repeated 1 time\nwarning: x\n"},
                      ConsoleCase{"EndedByDestruction",
                                  {"E:boom", "E:boom", "E:boom"},
                                  "error: boom\n… repeated 2 times\n"},
                      ConsoleCase{"FlushEndsTheCountNotTheRun",
                                  {"I:a", "I:a", "I:a", "flush", "I:a", "I:a", "I:b"},
                                  "a\n… repeated 2 times\n… repeated 2 times\nb\n"},
                      ConsoleCase{"FlushWithNothingPending", {"I:a", "flush", "I:b"}, "a\nb\n"}),
    [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace barrage
