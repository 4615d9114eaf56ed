#pragma once
// The two failures the game can meet: a none reference and an operation left unimplemented.
#include <stdexcept>
#include <string>

namespace barrage {

// Thrown when a none handle is touched. The frame loop catches it at the hook boundary and logs
// it with the class, the hook and (when the handle is a field of the behaviour) the field.
class MissingReference : public std::runtime_error {
public:
    MissingReference(const void* handleAddress, std::string what)
        : std::runtime_error(std::move(what)), handleAddress_(handleAddress) {}
    const void* handleAddress() const { return handleAddress_; }

private:
    const void* handleAddress_;
};

// Thrown by operations the game leaves unimplemented; goes back to the caller.
class NotImplemented : public std::runtime_error {
public:
    explicit NotImplemented(const std::string& operation)
        : std::runtime_error(operation + " is not implemented") {}
};

}  // namespace barrage
