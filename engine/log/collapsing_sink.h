#pragma once
// Console output where a run of identical lines shows once, followed by "… repeated N times"
// when the run ends (a different line, a flush, or the sink going away).
#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

namespace barrage {

class CollapsingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CollapsingSink(std::FILE* out) : out_(out) {}
    ~CollapsingSink() override;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    void endRun();

    std::FILE* out_;
    bool hasLast_ = false;
    spdlog::level::level_enum lastLevel_ = spdlog::level::off;
    std::string last_;
    std::size_t repeats_ = 0;
};

}  // namespace barrage
