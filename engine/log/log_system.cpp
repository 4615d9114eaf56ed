#include "engine/log/log_system.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/log/checked_file_sink.h"
#include "engine/log/collapsing_sink.h"
#include "engine/log/one_line.h"

namespace barrage {

namespace {

spdlog::level::level_enum toSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warn: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

struct LogSystem::Impl {
    std::shared_ptr<spdlog::logger> logger;  // none when there is neither console nor file
    std::shared_ptr<CheckedFileSink> file;
    bool memory = false;
    std::vector<LogLine> lines;  // texts as given, without the level prefix
};

LogSystem::LogSystem(const LogConfig& config) : impl_(std::make_unique<Impl>()) {
    std::vector<spdlog::sink_ptr> sinks;
    if (config.console) sinks.push_back(std::make_shared<CollapsingSink>(stderr));
    if (!config.file.empty()) {
        try {
            impl_->file = std::make_shared<CheckedFileSink>(config.file);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("cannot open log file " + config.file + ": " + e.what());
        }
        sinks.push_back(impl_->file);
    }
    if (!sinks.empty()) {
        // Not registered with spdlog: each LogSystem (a run, a test) owns its own.
        impl_->logger = std::make_shared<spdlog::logger>("barrage", sinks.begin(), sinks.end());
        impl_->logger->set_pattern("%v");
        impl_->logger->set_level(spdlog::level::trace);
        // The file's lines carry the time: useful after the fact, and the shape by which a later
        // run knows the file as a log it may write over.
        if (impl_->file) impl_->file->set_pattern(kLogFileLinePattern);
    }
    impl_->memory = config.memory;
}

LogSystem::~LogSystem() { flush(); }

void LogSystem::write(LogLevel level, std::string_view text) {
    if (impl_->memory) impl_->lines.push_back({level, std::string(text)});
    if (!impl_->logger) return;
    if (level == LogLevel::Info) {
        impl_->logger->log(spdlog::level::info, spdlog::string_view_t(text.data(), text.size()));
        return;
    }
    // The prefix is part of the text, so console and file show the same line.
    std::string line = level == LogLevel::Error ? "error: " : "warning: ";
    line += oneLine(text);
    impl_->logger->log(toSpdlog(level), spdlog::string_view_t(line));
    // Problems reach the file at once; flushing the console here would break its collapsing.
    if (impl_->file) impl_->file->flush();
}

void LogSystem::flush() {
    if (impl_->logger) impl_->logger->flush();
}

std::string LogSystem::fileError() {
    flush();
    return impl_->file ? impl_->file->error() : std::string();
}

const std::vector<LogLine>& LogSystem::lines() const { return impl_->lines; }

std::size_t LogSystem::count(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(impl_->lines.begin(), impl_->lines.end(),
                                                  [&](const LogLine& l) { return l.text == text; }));
}

void LogSystem::clearMemory() { impl_->lines.clear(); }

}  // namespace barrage
