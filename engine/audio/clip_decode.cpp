// Clip files: WAV through our own reader, Ogg Vorbis through stb_vorbis, told apart by their first
// bytes. Both become interleaved floats.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/wav_reader.h"

namespace barrage {
namespace {

// Longer than any sound a level needs; stops a stray file from eating memory.
constexpr double kMaxClipSeconds = 600.0;
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 384000;
constexpr int kVorbisChunkFrames = 4096;

// An Ogg page header at `p` (27 bytes at least): its serial number and granule position.
bool oggPageAt(const unsigned char* p, std::uint32_t& serial, std::uint64_t& granule) {
    if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return false;
    granule = std::uint64_t(le32(p + 6)) | std::uint64_t(le32(p + 10)) << 32;
    serial = le32(p + 14);
    return true;
}

// Whether the whole page starting at `at` is in `bytes`.
bool oggPageFits(const std::vector<unsigned char>& bytes, std::size_t at) {
    const std::size_t segments = bytes[at + 26];
    if (at + 27 + segments > bytes.size()) return false;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
    return at + 27 + segments + body <= bytes.size();
}

// An Ogg Vorbis file's layout from its first page, and its length from the granule position of its
// last page (the count of samples a decoder gives), without setting up a decoder. `frames` stays 0
// when that page is not there.
bool readOggHeaders(std::istream& in, ClipInfo& info, std::string& why) {
    unsigned char page[27 + 255];
    std::uint32_t serial = 0;
    std::uint64_t granule = 0;
    in.read(reinterpret_cast<char*>(page), 27);
    if (in.gcount() != 27 || !oggPageAt(page, serial, granule)) {
        why = "no Ogg page";
        return false;
    }
    const int segments = page[26];
    in.read(reinterpret_cast<char*>(page + 27), segments);
    if (in.gcount() != segments) {
        why = "a page cut short";
        return false;
    }
    unsigned char id[30];
    in.read(reinterpret_cast<char*>(id), sizeof id);
    if (in.gcount() != sizeof id || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 ||
        le32(id + 7) != 0) {
        why = "no Vorbis stream";
        return false;
    }
    info.channels = id[11];
    info.sampleRate = int(std::min<std::uint32_t>(le32(id + 12), 0x7fffffff));
    info.frames = 0;

    // The last page starts within the file's last 65,307 bytes (the largest a page can be).
    constexpr std::streamoff kTail = 65536;
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff from = std::max<std::streamoff>(0, size - kTail);
    std::vector<unsigned char> tail(std::size_t(size - from));
    in.seekg(from);
    in.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tail.size()));
    tail.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    // The stream's last page, whole and marked as its end; a file cut short has none, and only
    // decoding it tells how much of it is there.
    constexpr unsigned char kEndOfStream = 0x04;
    for (std::size_t at = tail.size() >= 27 ? tail.size() - 27 : 0; tail.size() >= 27; --at) {
        std::uint32_t pageSerial;
        std::uint64_t pageGranule;
        if (oggPageAt(tail.data() + at, pageSerial, pageGranule) && pageSerial == serial) {
            if ((tail[at + 5] & kEndOfStream) && oggPageFits(tail, at)) info.frames = pageGranule;
            break;
        }
        if (at == 0) break;
    }
    return true;
}

struct VorbisCloser {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using VorbisFile = std::unique_ptr<stb_vorbis, VorbisCloser>;

// An open clip file with its headers read: one of the two readers.
class ClipFile {
public:
    explicit ClipFile(std::string path) : path_(std::move(path)) {}

    // Opens and checks the headers; on failure `error` says why, naming the file.
    bool open(std::string& error) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path_, ec)) {
            const bool exists = std::filesystem::exists(path_, ec);
            return fail(error, exists ? "not a file" : "no such file");
        }
        in_.open(path_, std::ios::binary);
        char magic[4] = {};
        in_.read(magic, sizeof magic);
        if (!in_) return fail(error, "not a readable WAV or Ogg Vorbis file (too short)");
        in_.seekg(0);
        std::string why;
        if (std::memcmp(magic, "OggS", 4) == 0) {
            ogg_ = true;
            if (!readOggHeaders(in_, info_, why))
                return fail(error, "not a readable WAV or Ogg Vorbis file (" + why + ")");
            // 0 when the last page cannot be found; the decode then counts as it goes.
            frameCountKnown_ = info_.frames > 0;
        } else if (!wav_.open(in_, why)) {
            return fail(error, "not a readable WAV or Ogg Vorbis file (" + why + ")");
        } else {
            info_ = wav_.info();
        }
        if (info_.channels < 1 || info_.channels > kMaxChannels || info_.sampleRate < 1 ||
            info_.sampleRate > kMaxSampleRate)
            return fail(error, "unsupported layout (" + std::to_string(info_.channels) + " channels at " +
                                   std::to_string(info_.sampleRate) + " Hz)");
        if (info_.frames > maxFrames()) return fail(error, tooLong());
        if (frameCountKnown() && info_.frames == 0) return fail(error, "holds no samples");
        return true;
    }

    bool decode(ClipData& out, std::string& error) {
        ClipData clip;
        clip.channels = info_.channels;
        clip.sampleRate = info_.sampleRate;
        if (ogg_) {
            in_.close();
            int code = 0;
            vorbis_.reset(stb_vorbis_open_filename(path_.c_str(), &code, nullptr));
            const stb_vorbis_info vi = vorbis_ ? stb_vorbis_get_info(vorbis_.get()) : stb_vorbis_info{};
            if (!vorbis_ || vi.channels != info_.channels || int(vi.sample_rate) != info_.sampleRate)
                return fail(error, "cannot decode (Vorbis error " + std::to_string(code) + ")");
            std::vector<float> chunk(std::size_t(kVorbisChunkFrames * info_.channels));
            clip.samples.reserve(std::size_t(info_.frames) * std::size_t(info_.channels));
            std::uint64_t total = 0;
            for (;;) {
                int got = stb_vorbis_get_samples_float_interleaved(vorbis_.get(), info_.channels,
                                                                   chunk.data(), int(chunk.size()));
                if (got <= 0) break;
                total += std::uint64_t(got);
                if (total > maxFrames()) return fail(error, tooLong());
                clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + got * info_.channels);
            }
        } else {
            wav_.read(in_, info_.frames, clip.samples);
        }
        if (clip.samples.empty()) return fail(error, "holds no samples");
        out = std::move(clip);
        return true;
    }

    const ClipInfo& info() const { return info_; }
    bool frameCountKnown() const { return !ogg_ || frameCountKnown_; }

private:
    std::uint64_t maxFrames() const { return std::uint64_t(kMaxClipSeconds * info_.sampleRate); }
    std::string tooLong() const {
        return "longer than the " + std::to_string(int(kMaxClipSeconds)) + " s a clip may last";
    }
    bool fail(std::string& error, const std::string& why) const {
        error = "sound file '" + path_ + "': " + why;
        return false;
    }

    std::string path_;
    std::ifstream in_;
    WavReader wav_;
    bool ogg_ = false;
    VorbisFile vorbis_;  // opened for decoding only
    ClipInfo info_;
    bool frameCountKnown_ = true;
};

}  // namespace

bool decodeClipFile(const std::string& path, ClipData& out, std::string& error) {
    ClipFile file(path);
    return file.open(error) && file.decode(out, error);
}

bool probeClipFile(const std::string& path, ClipInfo& out, std::string& error) {
    ClipFile file(path);
    if (!file.open(error)) return false;
    if (!file.frameCountKnown()) {
        // Only decoding tells how long such a stream is.
        ClipData data;
        if (!file.decode(data, error)) return false;
        ClipInfo info = file.info();
        info.frames = data.samples.size() / std::size_t(data.channels);
        out = info;
        return true;
    }
    out = file.info();
    return true;
}

}  // namespace barrage
