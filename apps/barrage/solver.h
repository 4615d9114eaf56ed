#pragma once
// The level solver: plays a level headless with the real engine and searches over the player's
// inputs (hold left or right, jump, wait, watch an advert where the level offers one) until the
// win panel shows. Each candidate is played in a forked copy of a process that holds the level
// at its start, so every run begins from exactly the same state, class-wide fields included.
#include <cstdint>
#include <string>
#include <vector>

namespace barrage {

class Engine;

// One decision, held for one step of the search.
struct SolverMove {
    std::int8_t dir = 0;      // -1 left, 0 stand, 1 right
    bool jump = false;        // jump at the start of the step
    bool ad = false;          // click the advert button at the start of the step
    std::int8_t resume = -1;  // click this one of the level's resume buttons (a panel froze the level)
    std::int8_t offset = 0;   // frames from the step's start, -3..3: where the robustness pass moved it
};

// How the level is steered: the on-screen controls of `Movement` or the keys of `movePc`.
struct SolverControls {
    bool keyboard = false;
    std::string left = "Canvas/Controls/Left", right = "Canvas/Controls/Right", jump = "Canvas/Controls/Jump";
    std::string adButton;  // empty: the level offers no advert
    // Buttons that release the level from a panel that froze it (the helicopter's "Fly on").
    std::vector<std::string> resumeButtons;
};

struct SolverOptions {
    // The search stops once it has simulated this many frames, so its answer does not depend on
    // how busy the machine is; the seconds are only an outer limit.
    std::uint64_t budgetFrames = 2'000'000;
    double budgetSeconds = 600;
    int stepFrames = 8;           // frames between decisions
    int firstFrame = 5;           // the first decision; the level's start hooks have run by then
    int maxGameSeconds = 120;     // a plan never grows longer than this
    double stallGameSeconds = 4;  // a search that gets no nearer the goal for this long widens
    int jobs = 4;                 // runs at a time
};

// What one run ended with.
struct SolverOutcome {
    bool valid = false;  // the run reported back
    bool won = false;
    bool alive = true;
    bool frozen = false;  // a panel other than the win panel holds the level still
    std::int64_t winFrame = -1;
    float x = 0, y = 0, vx = 0, vy = 0;
    float distance = 0;  // to the goal
    int healthLost = 0;
    float startHealth = 0;
    int bonusLost = 0;
    int bonus = 0;
    std::uint64_t frames = 0;  // frames simulated by this run
};

struct SolverResult {
    bool solved = false;
    std::vector<SolverMove> plan;  // the winning plan, or the best partial one
    std::string script;            // its input script
    SolverOutcome outcome;         // of the plan's last step
    float bestX = 0;               // the furthest x reached
    float startDistance = 0;
    bool hasGoal = false;
    float goalX = 0;
    std::uint64_t framesSimulated = 0;
    std::uint64_t runs = 0;
    double seconds = 0;
    int robustShifts = 0, shiftsTried = 0;  // replays with one action moved by ±3 frames that still win
    std::string notes;
    std::string startFailure;  // why a search process could not be started; the search is void
};

// Searches from the level the engine has just started. Forks; the engine is left untouched.
SolverResult solveLevel(Engine& engine, int level, const SolverControls& controls,
                        const SolverOptions& options);
// True when the running scene has a goal to reach (an object tagged "Win").
bool hasGoal(Engine& engine);
// The controls the running level offers (keyboard player, advert button).
SolverControls controlsOf(Engine& engine);
// The input script of a plan; `winFrame` >= 0 closes it after the win.
std::string planScript(const std::vector<SolverMove>& plan, const SolverControls& controls,
                       const SolverOptions& options, std::int64_t winFrame);

}  // namespace barrage
