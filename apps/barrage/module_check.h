#pragma once
// What is checked of the window and sound module before the game maps it into itself: the loader
// trusts the file, so a module cut short ends the process with SIGBUS, and damaged bytes with
// SIGSEGV, before any line could say why.
#include <string>

namespace barrage {

// Why the file at `path` is no shared library the loader may map here (cut short, for another
// machine, parts that point outside it); empty when its form holds.
std::string moduleFormFault(const std::string& path);

// Loads the module in a child process first: why it could not be loaded there (ended by a signal,
// or did not end); empty when it loaded, or failed as the loader reports failures itself.
std::string moduleTrialFault(const std::string& path);

}  // namespace barrage
