#pragma once
// The log over spdlog. Game lines are written exactly as given; engine errors at error level.
// On the console a run of identical lines is collapsed ("... repeated N times"); the file and
// memory sinks keep every line.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace barrage {

enum class LogLevel { Info, Warn, Error };

// Each line of a log file: "[2026-01-31 12:00:00.000] text".
constexpr const char* kLogFileLinePattern = "[%Y-%m-%d %H:%M:%S.%e] %v";

struct LogLine {
    LogLevel level;
    std::string text;
};

struct LogConfig {
    bool console = true;
    std::string file;     // empty: no file
    bool memory = false;  // keep lines for tests
};

class LogSystem {
public:
    explicit LogSystem(const LogConfig& config);  // throws std::runtime_error when the file cannot be opened
    ~LogSystem();
    void write(LogLevel level, std::string_view text);
    void flush();
    // Why the log file could not be written (a full disk), after flushing; empty when it was.
    std::string fileError();
    // Lines kept by the memory sink (empty unless enabled).
    const std::vector<LogLine>& lines() const;
    std::size_t count(std::string_view text) const;
    void clearMemory();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace barrage
