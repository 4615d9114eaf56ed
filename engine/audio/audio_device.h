#pragma once
// Where sound goes. The null device plays into nothing but keeps every state the game can see;
// the OpenAL device plays for real; the loopback device renders samples on demand for tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace barrage {

// A decoded clip: interleaved float samples.
struct ClipData {
    std::vector<float> samples;
    int channels = 1;
    int sampleRate = 44100;
    float length() const {
        return sampleRate > 0 && channels > 0 ? float(samples.size()) / float(channels) / float(sampleRate)
                                              : 0.0f;
    }
};

// What a clip file holds, read from its headers alone.
struct ClipInfo {
    int channels = 1;
    int sampleRate = 44100;
    std::uint64_t frames = 0;
    float length() const { return sampleRate > 0 ? float(double(frames) / double(sampleRate)) : 0.0f; }
};

// Decodes a WAV (PCM or float) or Ogg Vorbis file, known by its content. False (and a reason, on
// one line) when it cannot; `out` is then left alone.
bool decodeClipFile(const std::string& path, ClipData& out, std::string& error);
// The layout and length of such a file without decoding it: what a device that plays nothing needs.
// Refuses what decodeClipFile refuses for its headers (not a sound, a layout out of bounds, too
// long, no samples).
bool probeClipFile(const std::string& path, ClipInfo& out, std::string& error);

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::uint32_t createClip(const ClipData& clip) = 0;  // never 0
    // False for a device that never plays: it is given clips with their layout but no samples.
    virtual bool playsSamples() const { return true; }
    virtual std::uint32_t createVoice() = 0;  // a source; never 0
    virtual void destroyVoice(std::uint32_t voice) = 0;
    virtual void setVoicePosition(std::uint32_t voice, Vec3 position) = 0;
    virtual void setVoiceVolume(std::uint32_t voice, float volume) = 0;
    // The volume last set on the voice (1 for a new voice, 0 for a voice the device does not know).
    virtual float voiceVolume(std::uint32_t voice) const { return 0.0f; }
    virtual void play(std::uint32_t voice, std::uint32_t clip, bool loop) = 0;
    virtual void stop(std::uint32_t voice) = 0;
    virtual bool isPlaying(std::uint32_t voice) const = 0;
    // Plays over what the voice already plays, at the voice's volume times `scale`.
    virtual void playOneShot(std::uint32_t voice, std::uint32_t clip, float scale) = 0;
    virtual void setPaused(bool paused) = 0;  // the global pause
    virtual bool paused() const = 0;
    virtual void setListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    // Called once a frame: lets devices retire finished one-shot plays.
    virtual void update() {}
};

std::unique_ptr<AudioDevice> makeNullAudioDevice();
// OpenAL Soft on the default output. Null (with the reason in `why`) when there is no device.
std::unique_ptr<AudioDevice> makeOpenAlAudioDevice(std::string& why);

// OpenAL Soft rendering into memory (ALC_SOFT_loopback): for tests.
class LoopbackAudioDevice : public AudioDevice {
public:
    // Renders `frames` stereo frames of what is playing now into `out` (interleaved floats).
    virtual void render(std::size_t frames, std::vector<float>& out) = 0;
    virtual int sampleRate() const = 0;
};
std::unique_ptr<LoopbackAudioDevice> makeLoopbackAudioDevice(int sampleRate, std::string& why);

}  // namespace barrage
