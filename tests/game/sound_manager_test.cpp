// The shared cannon sound: what "Cannons" requests are heard as (through OpenAL's loopback), the texts
// that play nothing, and requests after the manager's scene has gone.
#include <gtest/gtest.h>

#include "game/overlays/sonud_manger.h"
#include "tests/support/heard_run.h"

namespace barrage {

using namespace barrage::game;
namespace {

// A sound manager with its source where the listener is, and a button asking for `request`.
std::string managerScene(const std::string& request, bool withManager = true) {
    std::string manager = withManager ? R"({"name": "SoundManager", "audio": {"playOnAwake": false},
                                           "behaviours": [{"type": "SonudManger"}]},)"
                                      : "";
    return R"({"format": 1, "name": "sound manager", "objects": [)" + manager +
           R"({"name": "Ask", "ui": {"type": "button", "onClick": {"call": "SonudManger.PlaySound", "arg": ")" +
           request + R"("}}}]})";
}

std::size_t linesWith(const test::TestEngine& t, const std::string& fragment) {
    std::size_t n = 0;
    for (const auto& l : t.logLines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}

double levelOver(const std::vector<std::vector<float>>& heard, std::size_t from, std::size_t to) {
    std::vector<float> all;
    for (std::size_t i = from; i < to && i < heard.size(); ++i)
        all.insert(all.end(), heard[i].begin(), heard[i].end());
    return test::rmsOf(all);
}

// What one run hears; one engine at a time, since the platform's services act on the newest one.
std::vector<std::vector<float>> hear(const std::string& request, const std::string& script, int frames,
                                     std::string* skip) {
    test::HeardEngine h;
    if (!h.device) {
        *skip = h.why;
        return {};
    }
    h.engine->loadSceneText(managerScene(request));
    auto heard = h.run(script, frames);
    EXPECT_TRUE(SonudManger::Cannon.alive());
    if (SonudManger::Cannon.alive()) {
        EXPECT_NEAR(SonudManger::Cannon->length(), 0.6f, 0.01f);
    }
    for (const auto& l : h.engine->logLines()) ADD_FAILURE() << "logged: " << l.text;
    return heard;
}

TEST(SoundManager, CannonsPlaysTheClipOnceAndTwiceOverlapping) {
    std::string skip;
    auto one = hear("Cannons", "at 2 click Ask", 60, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    // Two requests in one frame: copies that start together add up, so the level doubles.
    auto two = hear("Cannons", "at 2 click Ask\nat 2 click Ask", 60, &skip);

    EXPECT_LT(test::loudest(one, 0, 2), 1e-6) << "silent before the request";
    const double single = levelOver(one, 2, 30);
    EXPECT_GT(single, 0.01);
    EXPECT_NEAR(levelOver(two, 2, 30), 2 * single, 0.1 * single);
    // The clip is 0.6 s long: it plays once, not again.
    EXPECT_LT(test::loudest(one, 45, 60), 1e-4);
    EXPECT_LT(test::loudest(two, 45, 60), 1e-4);
}

TEST(SoundManager, TextsOtherThanCannonsPlayNothingAndReportNothing) {
    for (const char* request : {"CannonS", "cannons", "Cannons ", ""}) {
        SCOPED_TRACE(std::string("\"") + request + "\"");
        test::HeardEngine h;
        if (!h.device) GTEST_SKIP() << h.why;
        h.engine->loadSceneText(managerScene(request));
        auto heard = h.run("at 2 click Ask\nat 3 click Ask", 40);
        EXPECT_LT(test::loudest(heard, 0, heard.size()), 1e-6);
        EXPECT_TRUE(h.engine->logLines().empty()) << h.engine->logLines().front().text;
    }
}

// The class-wide source belonged to the old scene's object: gone with it, a request fails with one
// error naming the field, until a sound manager starts again.
TEST(SoundManager, AfterASceneWithoutAManagerARequestFailsOnce) {
    test::HeardEngine h;
    if (!h.device) GTEST_SKIP() << h.why;
    h.engine->loadSceneText(managerScene("Cannons"));
    h.run("", 2);
    h.engine->loadSceneText(managerScene("Cannons", false), 2);
    auto heard = h.run("at 4 click Ask", 30);
    EXPECT_LT(test::loudest(heard, 0, heard.size()), 1e-6);
    EXPECT_EQ(linesWith(*h.engine, "SonudManger.PlaySound"), 1u);
    EXPECT_EQ(linesWith(*h.engine, "SonudManger.ADS is none"), 1u);

    h.engine->loadSceneText(managerScene("Cannons"), 3);
    heard = h.run("at 40 click Ask", 20);
    EXPECT_GT(test::loudest(heard, 8, 20), 0.01) << "a manager that starts again is heard";
    EXPECT_EQ(linesWith(*h.engine, "SonudManger.PlaySound"), 1u);
}

}  // namespace
}  // namespace barrage
