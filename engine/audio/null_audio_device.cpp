// The silent device: headless runs and machines without sound still see consistent audio state.
#include <unordered_map>

#include "engine/audio/audio_device.h"

namespace barrage {
namespace {

// Keeps only the state that can be asked for later: volume, looping and the global pause. Calls on
// an unknown voice id do nothing, and queries on one answer 0 or false.
class NullAudioDevice final : public AudioDevice {
public:
    // Ids count up from 1, so 0 stays free to mean no clip. The data is dropped, and the counter
    // alone tells which ids exist.
    std::uint32_t createClip(const ClipData&) override { return ++lastClip_; }
    bool playsSamples() const override { return false; }

    std::uint32_t createVoice() override {
        voices_.emplace(++lastVoice_, Voice{});
        return lastVoice_;
    }
    void destroyVoice(std::uint32_t voice) override { voices_.erase(voice); }

    void setVoicePosition(std::uint32_t voice, Vec3 position) override {
        if (Voice* v = find(voice)) v->position = position;
    }
    void setVoiceVolume(std::uint32_t voice, float volume) override {
        if (Voice* v = find(voice)) v->volume = volume;
    }
    float voiceVolume(std::uint32_t voice) const override {
        auto it = voices_.find(voice);
        return it == voices_.end() ? 0.0f : it->second.volume;
    }

    // Nothing plays for real, so only a looping play has a well-defined end: its stop().
    void play(std::uint32_t voice, std::uint32_t clip, bool loop) override {
        // The flag is overwritten rather than added to, so a play without loop, or with an unknown
        // clip, ends an earlier loop. With two clips made, ids 1 and 2 can loop while 0 and 3
        // cannot.
        if (Voice* v = find(voice)) v->looping = loop && clip != 0 && clip <= lastClip_;
    }
    void stop(std::uint32_t voice) override {
        if (Voice* v = find(voice)) v->looping = false;
    }
    bool isPlaying(std::uint32_t voice) const override {
        // The global pause does not enter into this: a looping voice still counts as playing while
        // paused.
        auto it = voices_.find(voice);
        return it != voices_.end() && it->second.looping;
    }
    void playOneShot(std::uint32_t, std::uint32_t, float) override {}

    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }
    void setListener(Vec3, Vec3, Vec3) override {}

private:
    struct Voice {
        Vec3 position;
        float volume = 1.0f;
        bool looping = false;
    };
    Voice* find(std::uint32_t voice) {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }

    std::unordered_map<std::uint32_t, Voice> voices_;
    std::uint32_t lastClip_ = 0;
    std::uint32_t lastVoice_ = 0;
    bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> makeNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace barrage
