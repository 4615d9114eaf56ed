#pragma once
// The failures the game (or the data it runs on) can cause. The hook boundary logs these and goes
// on with the next hook; anything else thrown inside a hook is an engine fault and is not caught.
#include <stdexcept>
#include <string>

namespace barrage {

// A failure a person can cause: a fault in scene data, a template that cannot be copied, an
// unset reference. Logged at the hook boundary with the class and the hook.
class GameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when a none handle is touched. The frame loop catches it at the hook boundary and logs it
// with the class, the hook and (when the handle is a field of the behaviour) the field.
class MissingReference : public GameError {
public:
    MissingReference(const void* handleAddress, std::string what)
        : GameError(std::move(what)), handleAddress_(handleAddress) {}
    const void* handleAddress() const { return handleAddress_; }

private:
    const void* handleAddress_;
};

// Thrown by operations the game leaves unimplemented; goes back to the caller.
class NotImplemented : public GameError {
public:
    explicit NotImplemented(const std::string& operation) : GameError(operation + " is not implemented") {}
};

}  // namespace barrage
