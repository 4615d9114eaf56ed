// `barrage classes`: the registry lists every class with its members, and the class table of
// docs/scenes.md is what the registry says, so the documented scene contract cannot drift.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/register_classes.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

// The command's standard output; its exit code in `code`.
std::string classesOutput(const std::string& args, int& code) {
    // The process id keeps test processes that run at the same time from sharing this file; calls
    // within one process reuse the name, each removing the file when done.
    const fs::path out =
        fs::temp_directory_path() / ("barrage-classes-" + std::to_string(::getpid()) + ".txt");
    // args goes in unquoted, so it may be empty or hold several options; only the path of the
    // program needs quoting.
    code = test::runCommand(
        "timeout 60 " + test::shellQuoted(test::barrageBin()) + " classes " + args + " 2>/dev/null",
        out.string());
    std::string text = test::readFile(out.string());
    fs::remove(out);
    return text;
}

TEST(ClassList, NamesEveryRegisteredClassAndEachMemberWithItsTypeDefaultAndWhoSetsIt) {
    int code = -1;
    const std::string text = classesOutput("", code);
    ASSERT_EQ(code, 0) << text;
    Registry registry;
    game::registerGameClasses(registry);
    // The newline put before the text lets a class on its very first line match too, and the two
    // around the name make it match a whole line, not part of a longer name or a member's line.
    for (const auto& c : registry.classes())
        EXPECT_NE(("\n" + text).find("\n" + c->name + "\n"), std::string::npos)
            << c->name << " is not listed";
    // An entry of several lines also pins the order: its members must follow each other with
    // nothing between.
    for (const char* member : {
             "Movement\n  field Speed: a number = 10\n  field rb: a physics body = null (hidden: scene data "
             "cannot set it)\n",
             "  class-wide field add: an integer = 0 at every run start\n",
             "  operation AllowMovementt (takes a boolean)\n",
             "  class-wide field instance: a behaviour (LevelCotrol) = null at every run start\n",
             "  class-wide operation PlaySound (takes a text)\n",
             "  field wait: a number = 0.5\n  field Cannons: an object = null\n  routine Cannon\n",
         })
        EXPECT_NE(text.find(member), std::string::npos) << "missing:\n" << member << "in:\n" << text;
}

TEST(ClassList, TheClassTableOfTheSceneGuideIsTheOneTheRegistryPrints) {
    int code = -1;
    const std::string table = classesOutput("--markdown", code);
    ASSERT_EQ(code, 0) << table;
    const std::string doc = test::readFile(std::string(BARRAGE_SOURCE_DIR) + "/docs/scenes.md");
    ASSERT_FALSE(doc.empty()) << "docs/scenes.md cannot be read";
    const std::size_t mark = doc.find("\n<!-- class table: begin");
    // If the begin mark is missing, mark + 1 wraps round to 0, so this search is still harmless
    // and the assertion below reports it.
    const std::size_t begin = doc.find('\n', mark + 1);
    const std::size_t end = doc.find("\n<!-- class table: end");
    ASSERT_TRUE(mark != std::string::npos && end != std::string::npos && begin < end)
        << "docs/scenes.md has lost its class table marks";
    // Both positions are newlines: with begin 10 and end 50 this takes the 40 characters 11 to 50,
    // so the last row keeps its newline.
    EXPECT_EQ(doc.substr(begin + 1, end - begin), table)
        << "docs/scenes.md's class table is not what the registry says: run scripts/update_class_table.sh";
}

}  // namespace
}  // namespace barrage
