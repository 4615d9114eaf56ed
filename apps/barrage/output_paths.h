#pragma once
// The files a run writes (--dump, --log-file, --record, --screenshot) never take the place of what
// it was given or of a file that is something else.
#include <optional>
#include <string>

#include "apps/barrage/options.h"

namespace barrage {

// The first line of a recording: how a later run knows the file as one it may write over.
constexpr const char* kRecordingHeader = "# barrage input recording";
// The same for a file of frame times.
constexpr const char* kFrameTimesHeader = "# barrage frame times";

// The refusal line when an output names the store (or its sidecars), the input script, the scene
// list or a scene, another output, a folder, or an existing file that is not an earlier output of
// the same kind. Empty files, devices and pipes may be written.
std::optional<std::string> refusedOutput(const Options& options, const std::string& prefsPath,
                                         const std::string& assetsDir);

// The refusal line when the store's path (or a sidecar beside it) is a folder, a FIFO, a device
// or a socket (SQLite would block on a FIFO or write into the device), or names one of the run's
// own inputs (the input script, the settings, the scene list or a scene): a file that is not a
// store is moved aside, and an input must never be.
std::optional<std::string> refusedPrefs(const Options& options, const std::string& prefsPath,
                                        const std::string& assetsDir);

// The same for a script written by `barrage solve --out`: an earlier script (a comment or an
// action first) may be written over, a scene or anything else may not.
std::optional<std::string> refusedScriptOutput(const std::string& path, const std::string& assetsDir);

// "the disk is full" for ENOSPC, the system's words otherwise.
std::string writeFailureWords(int error);

}  // namespace barrage
