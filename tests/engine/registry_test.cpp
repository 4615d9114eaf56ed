// The registry is the scene contract: a name reaches one member, so a second of a name is refused
// when the class is registered, and the message names the class and the member.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace barrage {
namespace {

// Registers small classes with a Registry and checks which declarations it takes and which it
// refuses. Each RegistryCase carries a function that fills a ClassBuilder; the parameterized test
// puts it in the static Twice::declare, and r.add<Twice>() reaches it through Twice::describe().
// The slot is shared by the tests here, so it has to be set before add() is called. Refusals
// arrive as RegistryError, whose whole text is compared. The last test registers two classes under
// one name and looks up which of them the registry kept.
class Twice : public Behaviour {
public:
    float speed = 0;
    float other = 0;
    Handle<GameObject> target;
    static inline std::int32_t shared = 0;
    void go() {}
    void goTo(float) {}
    static void wide() {}
    Routine run() { co_return; }
    Routine runAgain() { co_return; }

    static inline std::function<void(ClassBuilder<Twice>&)> declare;
    static void describe(ClassBuilder<Twice>& c) { declare(c); }
};

struct RegistryCase {
    const char* what;
    std::function<void(ClassBuilder<Twice>&)> declare;
    const char* message;  // empty: registers
};

class RegistryNames : public testing::TestWithParam<RegistryCase> {};

TEST_P(RegistryNames, ASecondMemberOfANameIsRefusedWithTheClassAndTheName) {
    // describe() is static and gets no case, so the case's declaration travels through this static
    // slot. An empty std::function throws std::bad_function_call when called, which the
    // RegistryError handler below would not catch.
    Twice::declare = GetParam().declare;
    Registry r;
    const std::string message = GetParam().message;
    if (message.empty()) {
        EXPECT_NO_THROW(r.add<Twice>("Twice"));
        // An accepted case ends here; going on would reach the ADD_FAILURE() below, which reports
        // an add() that returns normally.
        return;
    }
    try {
        r.add<Twice>("Twice");
        ADD_FAILURE() << "registered although it declares a name twice";
    } catch (const RegistryError& e) {
        // message is a std::string, so this compares characters; two char pointers in EXPECT_EQ
        // would compare addresses.
        EXPECT_EQ(e.what(), message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryNames,
    testing::Values(
        RegistryCase{
            "distinct names",
            [](ClassBuilder<Twice>& c) {
                c.field("speed", &Twice::speed)
                    .hidden("target", &Twice::target)
                    .classWide("shared", &Twice::shared);
                c.operation("go", &Twice::go).operation("wide", &Twice::wide).routine("run", &Twice::run);
            },
            ""},
        // A member and a routine of one name are reached in different ways, so they may share it.
        RegistryCase{"an operation and a routine of one name",
                     [](ClassBuilder<Twice>& c) { c.operation("go", &Twice::go).routine("go", &Twice::run); },
                     ""},
        RegistryCase{
            "two fields",
            [](ClassBuilder<Twice>& c) { c.field("speed", &Twice::speed).field("speed", &Twice::other); },
            "the class \"Twice\" declares the field \"speed\" twice"},
        RegistryCase{
            "a field and a hidden field",
            [](ClassBuilder<Twice>& c) { c.hidden("target", &Twice::target).field("target", &Twice::speed); },
            "the class \"Twice\" declares the field \"target\" twice"},
        RegistryCase{"a field and a class-wide field",
                     [](ClassBuilder<Twice>& c) {
                         c.field("shared", &Twice::speed).classWide("shared", &Twice::shared);
                     },
                     "the class \"Twice\" declares the field \"shared\" twice"},
        RegistryCase{
            "two operations, one taking an argument",
            [](ClassBuilder<Twice>& c) { c.operation("go", &Twice::go).operation("go", &Twice::goTo); },
            "the class \"Twice\" declares the operation \"go\" twice"},
        RegistryCase{
            "an operation and a class-wide operation",
            [](ClassBuilder<Twice>& c) { c.operation("go", &Twice::go).operation("go", &Twice::wide); },
            "the class \"Twice\" declares the operation \"go\" twice"},
        RegistryCase{
            "two routines",
            [](ClassBuilder<Twice>& c) { c.routine("run", &Twice::run).routine("run", &Twice::runAgain); },
            "the class \"Twice\" declares the routine \"run\" twice"}),
    [](const testing::TestParamInfo<RegistryCase>& param) {
        // GoogleTest takes letters, digits and underscores in a parameter's name, and the names
        // must differ within the suite. Spaces and punctuation are dropped: "two operations, one
        // taking an argument" becomes "twooperationsonetakinganargument".
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

class Once : public Behaviour {
public:
    static void describe(ClassBuilder<Once>&) {}
};

TEST(RegistryNames, ASecondClassOfANameIsRefusedAndTheFirstStays) {
    // Sets its own empty declaration: the slot may still hold one that an earlier test left, or
    // none at all when this test runs alone.
    Twice::declare = [](ClassBuilder<Twice>&) {};
    Registry r;
    r.add<Twice>("Twice");
    try {
        r.add<Once>("Twice");
        ADD_FAILURE() << "a second class named Twice was registered";
    } catch (const RegistryError& e) {
        EXPECT_STREQ(e.what(), "the class \"Twice\" is registered twice");
    }
    ASSERT_EQ(r.classes().size(), 1u);
    // The size alone can't tell which class stayed, so an object is made from the entry and its
    // type is checked.
    EXPECT_NE(dynamic_cast<Twice*>(r.find("Twice")->create().get()), nullptr);
}

}  // namespace
}  // namespace barrage
