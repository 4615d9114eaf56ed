/*
 * Sends stream output to a C FILE and keeps the errno of the first failure in error_. Once that is
 * set, xsputn turns further writes away, so what follows a loss is not written, and close()
 * reports it.
 */
#include "apps/barrage/output_file.h"

#include <cerrno>

namespace barrage {

bool OutputFile::open(const std::string& path) {
    close();
    error_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    // EIO stands in when errno was left at 0, since 0 here means no failure.
    if (file_ == nullptr) error_ = errno != 0 ? errno : EIO;
    return file_ != nullptr;
}

bool OutputFile::close() {
    if (file_ == nullptr) return error_ == 0;
    sync();
    // fclose gives up the FILE even when it fails, so file_ is cleared either way; an error sync()
    // found is kept.
    if (std::fclose(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    file_ = nullptr;
    return error_ == 0;
}

std::streambuf::int_type OutputFile::overflow(std::streambuf::int_type c) {
    // Called with eof there is no character to write, and any value but eof means success.
    if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof()))
        return std::streambuf::traits_type::not_eof(c);
    const char ch = std::streambuf::traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : std::streambuf::traits_type::eof();
}

std::streamsize OutputFile::xsputn(const char* s, std::streamsize n) {
    if (file_ == nullptr || error_ != 0) return 0;
    const std::size_t written = std::fwrite(s, 1, static_cast<std::size_t>(n), file_);
    if (written != static_cast<std::size_t>(n)) error_ = errno != 0 ? errno : EIO;
    return static_cast<std::streamsize>(written);
}

int OutputFile::sync() {
    if (file_ == nullptr) return 0;
    if (std::fflush(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    return error_ == 0 ? 0 : -1;
}

}  // namespace barrage
