#include "engine/log/collapsing_sink.h"

#include <fmt/format.h>

namespace barrage {

CollapsingSink::~CollapsingSink() {
    std::lock_guard<std::mutex> lock(mutex_);
    endRun();
    std::fflush(out_);
}

void CollapsingSink::sink_it_(const spdlog::details::log_msg& msg) {
    const std::string_view text(msg.payload.data(), msg.payload.size());
    if (hasLast_ && msg.level == lastLevel_ && text == last_) {
        ++repeats_;
        return;
    }
    endRun();
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    std::fwrite(line.data(), 1, line.size(), out_);
    hasLast_ = true;
    lastLevel_ = msg.level;
    last_.assign(text);
}

void CollapsingSink::flush_() {
    endRun();
    std::fflush(out_);
}

// The line itself stays the one to compare with: after a flush, more of the same keep collapsing.
void CollapsingSink::endRun() {
    if (repeats_ == 0) return;
    const std::string note =
        fmt::format("\u2026 repeated {} {}\n", repeats_, repeats_ == 1 ? "time" : "times");
    std::fwrite(note.data(), 1, note.size(), out_);
    repeats_ = 0;
}

}  // namespace barrage
