/*
 * Gives tests a name lookup over the root objects, an audio device that makes no sound, and a
 * vector comparison by axis. The device keeps the latest position set for a voice, and both ways
 * of playing copy that position into a list. The list is shared with the test, which can read it
 * while the device itself is held elsewhere.
 */
#pragma once
// Helpers shared by the hazard tests: counting spawned copies, and an audio device that remembers
// every play with where its voice stood.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "tests/support/test_support.h"

namespace barrage::test {

// The live scene objects (never templates) at the root with this name.
inline std::vector<GameObject*> copiesNamed(TestEngine& t, const std::string& name) {
    std::vector<GameObject*> out;
    World& w = t.engine().world();
    // Only roots are walked, so a copy parented under another object is not found; a handle that
    // resolves to null is skipped.
    for (const Handle<GameObject>& h : w.roots())
        if (GameObject* o = w.object(h); o && !o->isTemplate() && o->name() == name) out.push_back(o);
    return out;
}

struct PlayRecord {
    std::uint32_t voice;
    Vec3 position;
};

class RecordingAudio final : public AudioDevice {
public:
    explicit RecordingAudio(std::shared_ptr<std::vector<PlayRecord>> plays) : plays_(std::move(plays)) {}
    // Counts up before returning, so the first clip is 1, as is the first voice from its own
    // counter.
    std::uint32_t createClip(const ClipData&) override { return ++lastClip_; }
    std::uint32_t createVoice() override { return ++lastVoice_; }
    void destroyVoice(std::uint32_t voice) override { positions_.erase(voice); }
    void setVoicePosition(std::uint32_t voice, Vec3 position) override { positions_[voice] = position; }
    void setVoiceVolume(std::uint32_t, float) override {}
    void play(std::uint32_t voice, std::uint32_t, bool) override {
        // The position is copied, so moving the voice later leaves the record as it was. A voice
        // without a stored position gets a default one through operator[].
        plays_->push_back({voice, positions_[voice]});
    }
    void stop(std::uint32_t) override {}
    bool isPlaying(std::uint32_t) const override { return false; }
    void playOneShot(std::uint32_t voice, std::uint32_t, float) override {
        plays_->push_back({voice, positions_[voice]});
    }
    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }
    void setListener(Vec3, Vec3, Vec3) override {}

private:
    std::shared_ptr<std::vector<PlayRecord>> plays_;
    std::map<std::uint32_t, Vec3> positions_;
    std::uint32_t lastClip_ = 0, lastVoice_ = 0;
    bool paused_ = false;
};

// The tolerance holds for each axis on its own, and a failing axis does not stop the others from
// being checked.
inline void expectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace barrage::test
