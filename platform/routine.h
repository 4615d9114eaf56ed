#pragma once
// Timed routines: C++20 coroutines that wait in seconds of game time (docs/time.md).
//
//   Routine Cannon() { for (;;) { co_await waitSeconds(wait); ...one shot... } }
//   static void describe(ClassBuilder<fire>& c) { c.routine("Cannon", &fire::Cannon); }
//   void start() override { startRoutine("Cannon"); }
//
// A routine runs its first step at once when started, and ends with its behaviour and its
// object. A failed step is logged; a routine started by name then starts over from its first
// step, one started from a Routine object ends.
#include <coroutine>
#include <exception>
#include <utility>

namespace barrage {

class Routine {
public:
    struct promise_type {
        double secondsToWait = 0;  // set by the awaitable the routine stopped at
        bool waitFrame = false;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using handle_type = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(handle_type h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    handle_type release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    handle_type handle_{};
};

struct SecondsAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const noexcept {
        h.promise().secondsToWait = seconds;
        h.promise().waitFrame = false;
    }
    void await_resume() const noexcept {}
};

struct FrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const noexcept {
        h.promise().secondsToWait = 0;
        h.promise().waitFrame = true;
    }
    void await_resume() const noexcept {}
};

// Seconds of game time: at time scale 0 the wait stands still.
// Named apart from `wait` so a class with a field of that name can still write waitSeconds(wait).
inline SecondsAwaiter waitSeconds(float seconds) { return {seconds}; }
inline FrameAwaiter nextFrame() { return {}; }

}  // namespace barrage
