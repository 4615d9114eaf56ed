// The real game in a real window (under a virtual display in CI): screenshots of the menu and of a
// level checked by pixel colour, window and headless runs agreeing, and the fallbacks.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

struct ScreenRgb {
    float r, g, b;
};

// A screenshot decoded to three bytes a pixel. When the file is missing or unreadable the pixels
// stay empty, so a test must assert loaded() before it calls at(), which checks no range.
class ScreenPicture {
public:
    explicit ScreenPicture(const std::string& path) {
        // n_ receives the channel count of the file itself, while the final 3 forces RGB output.
        // That is why the copy and at() step by 3 and never by n_.
        unsigned char* data = stbi_load(path.c_str(), &w_, &h_, &n_, 3);
        if (data) pixels_.assign(data, data + std::size_t(w_) * h_ * 3);
        stbi_image_free(data);
    }
    bool loaded() const { return !pixels_.empty(); }
    int width() const { return w_; }
    int height() const { return h_; }
    ScreenRgb at(int x, int y) const {
        // With a width of 1280, the pixel at (10, 2) starts at byte (2 * 1280 + 10) * 3 = 7710.
        const unsigned char* p = &pixels_[(std::size_t(y) * w_ + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }

private:
    int w_ = 0, h_ = 0, n_ = 0;
    std::vector<unsigned char> pixels_;
};

// Blue has to lead red as well as be bright, so white (1, 1, 1) fails while (0.5, 0.7, 0.9)
// passes.
bool isSkyColour(ScreenRgb c) { return c.b > 0.55f && c.b > c.r + 0.1f; }
// The limit on red tells a button from the sky: (0.5, 0.7, 0.9) is sky but no button, while (0.2,
// 0.5, 0.9) is a button.
bool isButtonBlue(ScreenRgb c) { return c.b > 0.6f && c.r < 0.35f && c.b > c.g + 0.2f; }
// Compares the channels only with each other, so the ground may be lit or shaded: (0.3, 0.6, 0.2)
// and (0.1, 0.2, 0.05) both pass.
bool isGround(ScreenRgb c) { return c.g > c.r + 0.05f && c.g > c.b; }

std::string describe(ScreenRgb c) {
    std::ostringstream s;
    s << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return s.str();
}

// Runs the barrage executable as a separate process and judges it by what it leaves behind: exit
// code, stderr, screenshots and dumps. They go into a folder of the test's own, and so does the
// prefs file, which lasts from one run to the next within a test.
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Either variable is enough, since SDL_VIDEODRIVER can name a driver that needs no
        // display.
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            GTEST_SKIP() << "no display: run the suite under xvfb-run";
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        dir_ = fs::temp_directory_path() / ("barrage-window-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // After a failure the folder stays, so its screenshots and dumps can be looked at. dir_ is
        // still empty when SetUp skipped, as TearDown runs then too.
        if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
    }

    // Runs barrage with `args`; returns its exit code and keeps stderr in `err_`.
    int run(const std::string& args, const std::string& env = "",
            const std::string& assets = test::assetsDir()) {
        // `env` comes first on the command line, so it may be variable assignments or a whole env
        // command that wraps the program. The stderr file is written anew by each run, so err_
        // tells only of the last one.
        std::string cmd = env + " '" + test::barrageBin() + "' --assets '" + assets + "' --prefs '" +
                          (dir_ / "prefs.sqlite").string() + "' " + args + " 2>'" +
                          (dir_ / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        err_ = test::readFile(dir_ / "stderr.txt");
        return WEXITSTATUS(status);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // A dump file holds one dump a line, so this is the state dumped last. A file that cannot be
    // opened gives an empty string, which tests use to see that no dump was written.
    static std::string lastLine(const std::string& file) {
        std::ifstream in(file);
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        return last;
    }
    // The rectangle the dump gives a UI object: its centre in window pixels.
    static bool centreOf(const std::string& dump, const std::string& objectPath, int& x, int& y) {
        // The [^}]* keeps the match inside the object with this path. The number pattern takes no
        // minus sign, so a control that begins left of or above the window is not found.
        std::regex re("\"path\":\"" + objectPath +
                      "\",[^}]*\"rect\":\\[([0-9.]+),([0-9.]+),([0-9.]+),([0-9.]+)\\]");
        std::smatch m;
        if (!std::regex_search(dump, m, re)) return false;
        // The rectangle is corner and size: [100,50,200,80] gives the centre (200, 90).
        x = int(std::stof(m[1]) + std::stof(m[3]) / 2);
        y = int(std::stof(m[2]) + std::stof(m[4]) / 2);
        return true;
    }

    fs::path dir_;
    std::string err_;
};

// Window runs of tests go on whatever has the focus: other tests' windows share the display.
const std::string kFixed = " --no-interactive --fixed-dt 0.016666668 ";

TEST_F(GameWindow, MainMenuShowsSkyAndItsButtons) {
    ASSERT_EQ(run("--frames 20" + kFixed + "--screenshot '" + path("menu.png") + "' --dump '" +
                  path("menu.dump") + "'"),
              0)
        << err_;
    ScreenPicture pic(path("menu.png"));
    ASSERT_TRUE(pic.loaded());
    // Four rows below the top edge.
    EXPECT_TRUE(isSkyColour(pic.at(pic.width() / 2, 4))) << describe(pic.at(pic.width() / 2, 4));
    int x = 0, y = 0;
    ASSERT_TRUE(centreOf(lastLine(path("menu.dump")), "Canvas/Main/Play", x, y));
    // Sample beside the caption, inside the button.
    ScreenRgb play = pic.at(x - 80, y);
    EXPECT_TRUE(isButtonBlue(play)) << describe(play);
}

TEST_F(GameWindow, LevelShowsSkyGroundAndMovementControls) {
    ASSERT_EQ(run("--scene 1 --frames 30" + kFixed + "--screenshot '" + path("level.png") + "' --dump '" +
                  path("level.dump") + "'"),
              0)
        << err_;
    ScreenPicture pic(path("level.png"));
    ASSERT_TRUE(pic.loaded());
    EXPECT_TRUE(isSkyColour(pic.at(pic.width() / 2, 4))) << describe(pic.at(pic.width() / 2, 4));
    ScreenRgb ground = pic.at(pic.width() * 3 / 4, pic.height() * 3 / 4);
    EXPECT_TRUE(isGround(ground)) << describe(ground);
    int x = 0, y = 0;
    ASSERT_TRUE(centreOf(lastLine(path("level.dump")), "Canvas/Controls/Left", x, y));
    // Off the centre both ways, to meet the button's face and not what is drawn in its middle.
    ScreenRgb left = pic.at(x - 40, y - 40);
    EXPECT_TRUE(isButtonBlue(left)) << describe(left);
}

// White hint text somewhere in the rectangle the dump gives a label.
bool hasWhiteText(const ScreenPicture& pic, const std::string& dump, const std::string& objectPath) {
    // The same pattern as in centreOf(), so a label that is missing from the dump gives false just
    // like one without white pixels.
    std::regex re("\"path\":\"" + objectPath +
                  "\",[^}]*\"rect\":\\[([0-9.]+),([0-9.]+),([0-9.]+),([0-9.]+)\\]");
    std::smatch m;
    if (!std::regex_search(dump, m, re)) return false;
    const int x0 = int(std::stof(m[1])), y0 = int(std::stof(m[2]));
    // The right and bottom edges are cut to the picture, as at() checks no range: in a picture
    // 1280 wide, a label at 1200 that is 200 wide is searched up to column 1279.
    const int x1 = std::min(pic.width(), x0 + int(std::stof(m[3]))),
              y1 = std::min(pic.height(), y0 + int(std::stof(m[4])));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (ScreenRgb c = pic.at(x, y); c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) return true;
    return false;
}

TEST_F(GameWindow, LevelOneShowsItsHintsUntilThePlayerMoves) {
    ASSERT_EQ(run("--scene 1 --frames 5" + kFixed + "--screenshot '" + path("start.png") + "' --dump '" +
                  path("start.dump") + "'"),
              0)
        << err_;
    ScreenPicture start(path("start.png"));
    ASSERT_TRUE(start.loaded());
    const std::string startDump = lastLine(path("start.dump"));
    for (const char* hint : {"Hints/Hint 1", "Hints/Hint 2", "Hints/Hint 3"})
        EXPECT_TRUE(hasWhiteText(start, startDump, hint)) << hint << " is not on screen";

    // The same place once the player has walked a few steps (the goal is still far off).
    std::ofstream(path("walk.script")) << "at 5 down Canvas/Controls/Right\nat 60 up Canvas/Controls/Right\n";
    // The button is held from frame 5 to frame 60, which leaves some 180 frames for the hints to
    // go before the screenshot.
    ASSERT_EQ(run("--scene 1 --frames 240 --input '" + path("walk.script") + "'" + kFixed + "--screenshot '" +
                  path("moved.png") + "' --dump '" + path("moved.dump") + "'"),
              0)
        << err_;
    ScreenPicture moved(path("moved.png"));
    ASSERT_TRUE(moved.loaded());
    const std::string movedDump = lastLine(path("moved.dump"));
    // Compared as raw text, so this relies on the dump writing `active` first in an object and
    // `path` right after it.
    EXPECT_NE(startDump.find("{\"active\":true,\"path\":\"Hints\""), std::string::npos);
    EXPECT_NE(movedDump.find("{\"active\":false,\"path\":\"Hints\""), std::string::npos) << "hidden";
    // Searches the places the labels had at the start. With the checks on the first screenshot
    // passed, startDump is known to hold these labels, so false means that no white is left there.
    for (const char* hint : {"Hints/Hint 2", "Hints/Hint 3"})
        EXPECT_FALSE(hasWhiteText(moved, startDump, hint)) << hint << " is still on screen";
}

// Window rectangles aside, a window run with a fixed frame time is the same game as a headless one.
TEST_F(GameWindow, SameScriptGivesTheSameStateAsHeadless) {
    std::string script = std::string(BARRAGE_SOURCE_DIR) + "/assets/scenes/playthrough.solution";
    ASSERT_EQ(run("--input '" + script + "'" + kFixed + "--dump '" + path("window.dump") + "'"), 0) << err_;
    // Both runs use the same prefs file. Without this, the second would begin with whatever the
    // first had saved.
    fs::remove(path("prefs.sqlite"));
    ASSERT_EQ(run("--headless --input '" + script + "' --dump '" + path("headless.dump") + "'"), 0) << err_;
    auto read = [](const std::string& file, bool stripRects) {
        const std::string all = test::readFile(file);
        // Only the window run is stripped. The comma before "rect" goes too, so that what remains
        // can equal the headless text character for character.
        return stripRects ? std::regex_replace(all, std::regex(",\"rect\":\\[[^\\]]*\\]"), "") : all;
    };
    std::string window = read(path("window.dump"), true);
    std::string headless = read(path("headless.dump"), false);
    ASSERT_FALSE(headless.empty());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both dumps, which cover a whole
    // playthrough.
    EXPECT_TRUE(window == headless) << "window and headless dumps differ";
}

// A session at the window's own frame rate, whatever it is on this machine, recorded and replayed
// headless: the same game to the last frame. Not interactive, so other windows taking the focus on a
// shared display do not stop it.
TEST_F(GameWindow, ARecordingOfARealTimeSessionReplaysHeadlessToTheSameState) {
    const std::string script = path("play.script");
    std::ofstream(script) << "at 2 hold Right\nat 40 press Space\nat 70 release Right\nat 71 hold Left\n"
                             "at 90 press Up\nat 120 release Left\nat 121 axis Horizontal 0.5\n"
                             "at 150 axis Horizontal 0\nat 160 dump\n";
    // kFixed is left out on purpose: frames must take their real, uneven times for the recording
    // to have something to prove.
    ASSERT_EQ(run("--scene 1 --no-interactive --input '" + script + "' --record '" + path("session.script") +
                  "' --dump '" + path("window.dump") + "'"),
              0)
        << err_;
    std::ifstream recording(path("session.script"));
    std::set<std::string> times;
    std::uint64_t framesWithTime = 0;
    for (std::string line; std::getline(recording, line);) {
        std::smatch m;
        // Only the lines that give a frame's time are of interest, such as `at 12 dt 0.0167`. The
        // recorded input lines are passed over.
        if (!std::regex_match(line, m, std::regex("at ([0-9]+) dt ([^ ]+)"))) continue;
        // The frame numbers must run 0, 1, 2 and so on, so a frame recorded twice or left out
        // fails here.
        EXPECT_EQ(std::stoull(m[1]), framesWithTime) << line;
        ++framesWithTime;
        times.insert(m[2]);
    }
    // The script's last line is at frame 160, and frames count from 0, which makes 161.
    EXPECT_EQ(framesWithTime, 161u);
    // The times are kept as text in a set, so a run with a fixed step would leave just one entry.
    ASSERT_GT(times.size(), 1u) << "every frame took the same time: not a real-time run";

    fs::remove(path("prefs.sqlite"));
    // No frame time is passed: the headless run has to take it from the recording, frame by frame.
    ASSERT_EQ(run("--headless --scene 1 --input '" + path("session.script") + "' --dump '" +
                  path("headless.dump") + "'"),
              0)
        << err_;
    const std::string window =
        std::regex_replace(lastLine(path("window.dump")), std::regex(",\"rect\":\\[[^\\]]*\\]"), "");
    const std::string headless = lastLine(path("headless.dump"));
    ASSERT_FALSE(headless.empty());
    // Guards against a match that means nothing, such as two dumps of a scene without the player.
    EXPECT_NE(window.find("\"Player\""), std::string::npos) << window;
    EXPECT_TRUE(window == headless) << "window:\n" << window << "\nheadless:\n" << headless;
}

TEST_F(GameWindow, NoDisplayFallsBackToHeadlessInOneLine) {
    // The variables are removed with env -u because the child would otherwise inherit them, and
    // SetUp lets the test run only when at least one of two of them is set. Falling back still
    // counts as success, hence exit code 0.
    ASSERT_EQ(run("--frames 3 --dump '" + path("d.dump") + "'",
                  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"),
              0);
    EXPECT_NE(err_.find("barrage: no display"), std::string::npos) << err_;
    EXPECT_NE(err_.find("running headless"), std::string::npos) << err_;
    EXPECT_FALSE(lastLine(path("d.dump")).empty());
}

TEST_F(GameWindow, NoOpenGlFallsBackToHeadlessInOneLine) {
    // SDL's dummy video driver has windows but no GL at all, like a machine with no GPU driver.
    ASSERT_EQ(run("--frames 3 --dump '" + path("d.dump") + "'", "SDL_VIDEODRIVER=dummy"), 0);
    EXPECT_NE(err_.find("OpenGL ES"), std::string::npos) << err_;
    EXPECT_NE(err_.find("running headless"), std::string::npos) << err_;
    EXPECT_FALSE(lastLine(path("d.dump")).empty());
}

TEST_F(GameWindow, AMissingUiFontIsToldOnceAndTheBuiltInFontStandsIn) {
    const fs::path assets = dir_ / "assets";
    // Works on a copy, so that taking the fonts away does not touch the build's assets, which
    // other tests use.
    fs::copy(test::assetsDir(), assets, fs::copy_options::recursive);
    fs::remove_all(assets / "fonts");
    ASSERT_EQ(run("--frames 5" + kFixed + "--screenshot '" + path("shot.png") + "'", "", assets.string()), 0)
        << err_;
    std::size_t told = 0;
    // Each search starts one character past the last hit, so a warning repeated every frame would
    // be counted up to five times.
    for (std::size_t at = err_.find("no usable UI font"); at != std::string::npos;
         at = err_.find("no usable UI font", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << err_;
    EXPECT_NE(err_.find("the UI uses the built-in font"), std::string::npos) << err_;
    EXPECT_TRUE(fs::exists(path("shot.png")));
}

TEST_F(GameWindow, NoAudioDeviceRunsSilentWithOneWarning) {
    // No OpenAL Soft backend goes by this name, so no sound device can be opened, even on a
    // machine that has one.
    ASSERT_EQ(run("--frames 3" + kFixed, "ALSOFT_DRIVERS=none"), 0) << err_;
    EXPECT_NE(err_.find("barrage: no audio device"), std::string::npos) << err_;
    // The sound library's own complaints must not reach stderr beside the game's warning.
    EXPECT_EQ(err_.find("ALSA"), std::string::npos) << err_;
}

}  // namespace
}  // namespace barrage
