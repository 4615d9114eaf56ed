#pragma once
// Voices, one-shot plays, the listener and the global pause over one OpenAL context. Shared by the
// output device and the loopback device; they differ only in how the ALC device is opened.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_device.h"

namespace barrage {

template <class Interface>
class OpenAlContextDevice : public Interface {
public:
    // Takes ownership of both; `context` belongs to `device`. `tryDevicePause`: use
    // ALC_SOFT_pause_device when the device offers it (falls back to pausing sources if it refuses).
    OpenAlContextDevice(ALCdevice* device, ALCcontext* context, bool tryDevicePause);
    ~OpenAlContextDevice() override;
    OpenAlContextDevice(const OpenAlContextDevice&) = delete;
    OpenAlContextDevice& operator=(const OpenAlContextDevice&) = delete;

    std::uint32_t createClip(const ClipData& clip) override;
    std::uint32_t createVoice() override;
    void destroyVoice(std::uint32_t voice) override;
    void setVoicePosition(std::uint32_t voice, Vec3 position) override;
    void setVoiceVolume(std::uint32_t voice, float volume) override;
    float voiceVolume(std::uint32_t voice) const override;
    void play(std::uint32_t voice, std::uint32_t clip, bool loop) override;
    void stop(std::uint32_t voice) override;
    bool isPlaying(std::uint32_t voice) const override;
    void playOneShot(std::uint32_t voice, std::uint32_t clip, float scale) override;
    void setPaused(bool paused) override;
    bool paused() const override { return paused_; }
    void setListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void update() override;

protected:
    // Every AL call goes to the current context, and several devices may be alive at once.
    void makeCurrent() const;
    ALCdevice* alcDevice() const { return device_; }

private:
    struct Voice {
        ALuint source = 0;  // 0 when the library ran out of sources: the voice stays silent
        float volume = 1.0f;
        Vec3 position;
        bool held = false;  // paused by the global pause, to be resumed with it
    };
    struct OneShot {
        ALuint source = 0;
        std::uint32_t voice = 0;
        float scale = 1.0f;
        bool held = false;
    };

    Voice* findVoice(std::uint32_t voice);
    const Voice* findVoice(std::uint32_t voice) const;
    ALuint clipBuffer(std::uint32_t clip) const;
    ALuint newSource();
    ALuint takeOneShotSource();
    void retireFinishedOneShots();
    void startSource(ALuint source, bool& held);
    void holdSources();
    void releaseSources();

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCDEVICEPAUSESOFT pauseDevice_ = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice_ = nullptr;
    bool devicePaused_ = false;
    bool paused_ = false;

    std::vector<ALuint> clips_;  // clip id - 1 -> buffer; clips live as long as the device
    std::unordered_map<std::uint32_t, Voice> voices_;
    std::uint32_t lastVoice_ = 0;
    std::vector<OneShot> oneShots_;  // oldest first
    std::vector<ALuint> spareSources_;
    std::size_t oneShotSources_ = 0;
};

extern template class OpenAlContextDevice<AudioDevice>;
extern template class OpenAlContextDevice<LoopbackAudioDevice>;

// "Invalid Value" and the like, for messages.
std::string alcErrorText(ALCdevice* device, ALCenum error);

}  // namespace barrage
