#pragma once
// RIFF WAVE files of PCM (8 to 32 bits) or IEEE float (32 or 64 bits) samples, the WAVE_FORMAT_
// EXTENSIBLE wrapping of either included.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace barrage {

// A little-endian 32-bit field, as RIFF and Ogg headers store them.
inline std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

class WavReader {
public:
    // Reads the headers up to the sample data. False with a reason (no path) when the stream is
    // not a WAV file this reader takes.
    bool open(std::istream& in, std::string& error);
    const ClipInfo& info() const { return info_; }
    // The samples as interleaved floats in [-1, 1]; `frames` of them (at most info().frames).
    void read(std::istream& in, std::uint64_t frames, std::vector<float>& out) const;

private:
    enum class Encoding : std::uint8_t { Pcm, Float };
    ClipInfo info_;
    Encoding encoding_ = Encoding::Pcm;
    int bytesPerSample_ = 2;
};

}  // namespace barrage
