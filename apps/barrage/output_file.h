#pragma once
// A file a run writes (dump, recording) that remembers why its first write failed: a full disk
// usually shows only when the buffer is flushed, long after the write that filled it.
#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

namespace barrage {

class OutputFile : private std::streambuf, public std::ostream {
public:
    OutputFile() : std::ostream(static_cast<std::streambuf*>(this)) {}
    ~OutputFile() override { close(); }
    bool open(const std::string& path);  // truncates; false with error() set
    bool is_open() const { return file_ != nullptr; }
    bool close();                         // flushes; false when anything was lost
    int error() const { return error_; }  // errno of the first failure, 0 when none

private:
    std::streambuf::int_type overflow(std::streambuf::int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

    std::FILE* file_ = nullptr;
    int error_ = 0;
};

}  // namespace barrage
