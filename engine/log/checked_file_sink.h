#pragma once
// The log file. spdlog's own file sink never checks its flush, so a full disk would lose the log
// without a word; this one keeps the first failure for the run to report.
#include <spdlog/sinks/base_sink.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace barrage {

class CheckedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CheckedFileSink(const std::string& path);  // truncates; throws std::runtime_error
    ~CheckedFileSink() override;
    // Why a write or flush failed ("the disk is full"), empty while every one succeeded.
    std::string error();

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    void failed(int error);

    std::FILE* file_;
    std::string path_;
    std::string error_;
};

}  // namespace barrage
