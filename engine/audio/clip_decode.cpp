// Clip files through libsndfile: whatever it reads (WAV, Ogg Vorbis, ...) becomes interleaved floats.
#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/audio/audio_device.h"

namespace barrage {
namespace {

// Longer than any sound a level needs; stops a stray file from eating memory.
constexpr double kMaxClipSeconds = 600.0;
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 384000;
constexpr sf_count_t kReadChunkFrames = 16384;

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

}  // namespace

bool decodeClipFile(const std::string& path, ClipData& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        const bool exists = std::filesystem::exists(path, ec);
        error = "sound file '" + path + "': " + (exists ? "not a file" : "no such file");
        return false;
    }

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        error = "sound file '" + path + "': not a readable WAV or Ogg Vorbis file (" +
                sf_strerror(nullptr) + ")";
        return false;
    }
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 ||
        info.samplerate > kMaxSampleRate) {
        error = "sound file '" + path + "': unsupported layout (" + std::to_string(info.channels) +
                " channels at " + std::to_string(info.samplerate) + " Hz)";
        return false;
    }

    // The header's frame count can be missing or wrong, so read in chunks and enforce the cap as we go.
    const auto maxFrames = sf_count_t(kMaxClipSeconds * info.samplerate);
    const std::string tooLong = "sound file '" + path + "': longer than the " +
                                std::to_string(int(kMaxClipSeconds)) + " s a clip may last";
    if (info.frames > maxFrames && info.frames != SF_COUNT_MAX) {
        error = tooLong;
        return false;
    }

    ClipData clip;
    clip.channels = info.channels;
    clip.sampleRate = info.samplerate;
    if (info.frames > 0 && info.frames <= maxFrames) {
        clip.samples.reserve(std::size_t(info.frames * info.channels));
    }

    sf_count_t total = 0;
    std::vector<float> chunk(std::size_t(kReadChunkFrames * info.channels));
    for (;;) {
        sf_count_t got = sf_readf_float(file.get(), chunk.data(), kReadChunkFrames);
        if (got <= 0) break;
        total += got;
        if (total > maxFrames) {
            error = tooLong;
            return false;
        }
        clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        error = "sound file '" + path + "': cannot decode (" + sf_strerror(file.get()) + ")";
        return false;
    }
    if (total == 0) {
        error = "sound file '" + path + "': holds no samples";
        return false;
    }

    out = std::move(clip);
    return true;
}

}  // namespace barrage
