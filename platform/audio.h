#pragma once
// Audio sources, clips and the global pause. With no audio device everything still works silently.
#include <string>

#include "platform/components.h"

namespace barrage {

// A decoded sound, loaded once by name from the packaged resources.
class AudioClip {
public:
    AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    float length() const { return length_; }  // seconds

private:
    friend class World;
    std::string name_;
    float length_ = 0;
    std::uint32_t dataId_ = 0;
};

class AudioSource : public Component {
public:
    Handle<AudioClip> clip() const { return clip_; }
    float volume() const { return volume_; }
    void setVolume(float volume);
    bool playOnAwake() const { return playOnAwake_; }
    bool loop() const { return loop_; }
    // Plays its clip once whenever a trigger entry involves its object (with an object tagged
    // enterTag(), when that is not empty).
    bool playOnEnter() const { return playOnEnter_; }
    const std::string& enterTag() const { return enterTag_; }
    // Plays its clip once when its object is removed (not when the scene is replaced); the sound
    // outlives the object.
    bool playOnDestroy() const { return playOnDestroy_; }
    void play();
    void stop();
    bool isPlaying() const;
    // Plays the clip once over whatever the source already plays. A none clip plays nothing and
    // logs a warning.
    void playOneShot(const Handle<AudioClip>& clip, float volumeScale = 1);
    // How many plays (looped or one-shot) of a clip this source has started.
    std::uint32_t plays() const { return plays_; }

private:
    friend class World;
    Handle<AudioClip> clip_;
    float volume_ = 1;
    bool playOnAwake_ = true;
    bool loop_ = false;
    bool playOnEnter_ = false;
    bool playOnDestroy_ = false;
    std::string enterTag_;
    std::uint32_t voiceId_ = 0;
    std::uint32_t plays_ = 0;
};

BARRAGE_POOL_OF(AudioClip, AudioClip);
BARRAGE_POOL_OF(AudioSource, AudioSource);

struct Audio {
    static bool paused();
    static void setPaused(bool paused);
};

struct Resources {
    // A packaged clip by exact name; none when there is no such clip.
    static Handle<AudioClip> loadClip(const std::string& name);
};

}  // namespace barrage
