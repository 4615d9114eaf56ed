// Clip files: WAV through our own reader, Ogg Vorbis through stb_vorbis, told apart by their first
// bytes. Both become interleaved floats.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/audio/audio_device.h"
#include "engine/audio/wav_reader.h"

namespace barrage {
namespace {

// Longer than any sound a level needs; stops a stray file from eating memory.
constexpr double kMaxClipSeconds = 600.0;
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 384000;
constexpr int kVorbisChunkFrames = 4096;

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
            in_.close();
            int code = 0;
            vorbis_.reset(stb_vorbis_open_filename(path_.c_str(), &code, nullptr));
            if (!vorbis_)
                return fail(error, "not a readable WAV or Ogg Vorbis file (no Vorbis stream: error " +
                                       std::to_string(code) + ")");
            const stb_vorbis_info vi = stb_vorbis_get_info(vorbis_.get());
            info_.channels = vi.channels;
            info_.sampleRate = int(std::min<unsigned>(vi.sample_rate, 0x7fffffff));
            // 0 when the last page cannot be found; the decode then counts as it goes.
            info_.frames = stb_vorbis_stream_length_in_samples(vorbis_.get());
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
        if (vorbis_) {
            std::vector<float> chunk(std::size_t(kVorbisChunkFrames * info_.channels));
            clip.samples.reserve(std::size_t(info_.frames) * std::size_t(info_.channels));
            std::uint64_t total = 0;
            for (;;) {
                int got = stb_vorbis_get_samples_float_interleaved(vorbis_.get(), info_.channels, chunk.data(),
                                                                   int(chunk.size()));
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
    bool frameCountKnown() const { return !vorbis_ || frameCountKnown_; }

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
    VorbisFile vorbis_;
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
