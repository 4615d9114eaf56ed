#pragma once
// What every run of the game sets up: log, preference store, engine with the scene list.
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "apps/barrage/options.h"
#include "apps/barrage/output_file.h"
#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/input/script_player.h"
#include "engine/log/log_system.h"
#include "engine/prefs/prefs_store.h"
#include "platform/registry.h"

namespace barrage {

struct Session {
    Registry registry;
    std::unique_ptr<LogSystem> log;
    std::unique_ptr<Engine> engine;
    std::optional<ScriptPlayer> script;
};

// Prints one clear line and returns the exit code when something a person gave is wrong.
// `prefs`, when given, is used instead of opening the store that the options name.
std::optional<int> openSession(const Options& options, std::unique_ptr<AudioDevice> audio, Session& out,
                               std::unique_ptr<PrefsStore> prefs = nullptr);
std::string defaultAssetsDir();
void printError(const std::string& line);

// The log of a tool command (solve, preview, level-report): file only, so its many runs stay off the console.
// Null, with the reason printed, when the file cannot be opened.
std::unique_ptr<LogSystem> openQuietLog(const std::string& file);
// Opens `path` for writing when it is given; on failure prints why and returns the exit code.
std::optional<int> openOutput(const std::string& path, const std::string& what, OutputFile& out);
// Flushes and closes an output; false (after one line on stderr) when it could not be written.
bool closeOutput(const std::string& path, const std::string& what, OutputFile& out);
// What a run leaves to report when it ends: a script that acted on nothing (2), progress that
// could not be saved or a log that could not be written (4). 0 when all is well.
int finishSession(Session& s);

int runHeadlessSession(const Options& options);
int runWindowSession(const Options& options, bool& fellBack);
int runCheck(const Options& options);
int runSolve(const Options& options);
int runClasses(const Options& options);
int runPreview(const Options& options);
int runLevelReport(const Options& options);

}  // namespace barrage
