/*
 * Reads WAV data into interleaved floats in two steps that share the stream's position. open walks
 * the chunks up to the sample data, keeps the layout and encoding in the reader, and leaves the
 * stream on the first sample byte. read carries on from that byte, so it has to follow a
 * successful open on the same stream with no seek in between, and the frame count found by open is
 * the one to give it.
 */
#include "engine/audio/wav_reader.h"

#include <array>
#include <cstring>

namespace barrage {
namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xfffe;

std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

bool readBytes(std::istream& in, unsigned char* to, std::size_t n) {
    in.read(reinterpret_cast<char*>(to), std::streamsize(n));
    return std::size_t(in.gcount()) == n;
}

// open lets through 4 or 8 bytes for float and 1 to 4 for PCM, so the last return of each branch
// covers the one width left. PCM is divided by its negative full scale: 16-bit -32768 gives -1 and
// 16384 gives 0.5.
float sampleAt(const unsigned char* p, int bytes, bool isFloat) {
    if (isFloat) {
        if (bytes == 4) {
            std::uint32_t bits = le32(p);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        std::uint64_t bits = std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return float(d);
    }
    switch (bytes) {
        case 1: return float(int(p[0]) - 128) / 128.0f;  // 8-bit WAV is unsigned
        case 2: return float(std::int16_t(le16(p))) / 32768.0f;
        // The three bytes go into the top of a 32-bit word, so the shift down by 8 carries the
        // sign: ff ff ff becomes -1, not 16777215.
        case 3:
            return float(std::int32_t(le32(std::array<unsigned char, 4>{0, p[0], p[1], p[2]}.data())) >> 8) /
                   8388608.0f;
        default: return float(double(std::int32_t(le32(p))) / 2147483648.0);
    }
}

}  // namespace

bool WavReader::open(std::istream& in, std::string& error) {
    unsigned char riff[12];
    if (!readBytes(in, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = "no RIFF WAVE header";
        return false;
    }
    bool haveFormat = false;
    for (;;) {
        unsigned char chunk[8];
        if (!readBytes(in, chunk, sizeof chunk)) {
            error = haveFormat ? "no sample data" : "no format chunk";
            return false;
        }
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char f[40] = {};
            if (size < 16 || !readBytes(in, f, std::min<std::size_t>(size, sizeof f))) {
                error = "a broken format chunk";
                return false;
            }
            if (size > sizeof f) in.seekg(std::streamoff(size - sizeof f), std::ios::cur);
            // Chunks are padded to an even length, and the pad byte is not counted in `size`.
            if (size % 2) in.seekg(1, std::ios::cur);
            std::uint16_t tag = le16(f);
            // A shorter chunk lacks the sub-format, so its tag stays 0xfffe and is refused below.
            if (tag == kTagExtensible && size >= 40) tag = le16(f + 24);  // the sub-format's first two bytes
            const int bits = le16(f + 14);
            info_.channels = le16(f + 2);
            info_.sampleRate = int(std::min<std::uint32_t>(le32(f + 4), 0x7fffffff));
            // Rounded up to whole bytes: 12 bits take 2, 20 bits take 3.
            bytesPerSample_ = (bits + 7) / 8;
            const int blockAlign = le16(f + 12);
            if (tag == kTagPcm && bytesPerSample_ >= 1 && bytesPerSample_ <= 4) {
                encoding_ = Encoding::Pcm;
            } else if (tag == kTagFloat && (bits == 32 || bits == 64)) {
                encoding_ = Encoding::Float;
            } else {
                error = "WAV encoding " + std::to_string(tag) + " at " + std::to_string(bits) +
                        " bits is not PCM or float";
                return false;
            }
            if (info_.channels > 0 && blockAlign != info_.channels * bytesPerSample_) {
                error = "a broken format chunk";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "sample data before the format chunk";
                return false;
            }
            // A file cut short, or written as a stream with the size left open, holds what is there.
            const std::istream::pos_type start = in.tellg();
            in.seekg(0, std::ios::end);
            const std::uint64_t rest = std::uint64_t(in.tellg() - start);
            in.seekg(start);
            const std::uint64_t bytes = std::min<std::uint64_t>(size, rest);
            // The max keeps a channel count of 0 from dividing by zero. The division drops a
            // trailing part of a frame: 10 bytes in blocks of 4 are 2 frames.
            const std::uint64_t block = std::uint64_t(std::max(info_.channels, 1) * bytesPerSample_);
            info_.frames = bytes / block;
            return true;
        } else {
            // Widened before the pad byte is added, so a size of 0xffffffff does not wrap round to
            // 0.
            in.seekg(std::streamoff(size) + (size % 2), std::ios::cur);
        }
        if (!in) {
            error = "cut short in its headers";
            return false;
        }
    }
}

// Appends to `out`. Needs at least one channel, and whole frames in `out` on entry, as the final
// trim works on its total size.
void WavReader::read(std::istream& in, std::uint64_t frames, std::vector<float>& out) const {
    const std::size_t block = std::size_t(info_.channels * bytesPerSample_);
    const bool isFloat = encoding_ == Encoding::Float;
    constexpr std::uint64_t kChunkFrames = 16384;
    std::vector<unsigned char> bytes;
    out.reserve(out.size() + std::size_t(frames) * std::size_t(info_.channels));
    while (frames > 0) {
        const std::uint64_t n = std::min(frames, kChunkFrames);
        bytes.resize(std::size_t(n) * block);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        const std::size_t got = std::size_t(in.gcount()) / std::size_t(bytesPerSample_);
        for (std::size_t i = 0; i < got; ++i)
            out.push_back(
                sampleAt(bytes.data() + i * std::size_t(bytesPerSample_), bytesPerSample_, isFloat));
        // A short read means the stream has ended; the samples that came are kept, with no filling
        // up to `frames`.
        if (got * std::size_t(bytesPerSample_) < bytes.size()) break;
        frames -= n;
    }
    // Whole frames only.
    out.resize(out.size() - out.size() % std::size_t(info_.channels));
}

}  // namespace barrage
