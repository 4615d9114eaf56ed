/*
 * Writes each formatted log line through C stdio and keeps the first write or flush failure as a
 * sentence for error().
 */
#include "engine/log/checked_file_sink.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace barrage {

namespace {
std::string words(int error) { return error == ENOSPC ? "the disk is full" : std::strerror(error); }
}  // namespace

CheckedFileSink::CheckedFileSink(const std::string& path)
    : file_(std::fopen(path.c_str(), "wb")), path_(path) {
    // Throwing here means the destructor never runs, so fclose gets no null.
    if (file_ == nullptr) throw std::runtime_error(words(errno));
}

CheckedFileSink::~CheckedFileSink() { std::fclose(file_); }

std::string CheckedFileSink::error() {
    // base_sink holds this mutex around sink_it_ and flush_, which set error_.
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void CheckedFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed(errno);
}

void CheckedFileSink::flush_() {
    if (std::fflush(file_) != 0) failed(errno);
}

void CheckedFileSink::failed(int error) {
    // An errno of 0 would read as success.
    if (error_.empty()) error_ = "cannot write " + path_ + ": " + words(error != 0 ? error : EIO);
}

}  // namespace barrage
