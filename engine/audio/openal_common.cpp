/*
 * Plays clips through an OpenAL context that it owns, together with the device, until destruction.
 * Clips become 16-bit buffers; a voice has one source of its own for play(), while one-shots
 * borrow sources from a shared pool and return them once finished. The global pause stops the
 * whole device where that is possible and otherwise pauses sources one by one, marking them `held`
 * so that only those start again. OpenAL acts on whichever context is current, so the methods
 * select theirs before they touch a source.
 */
#include "engine/audio/openal_common.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace barrage {
namespace {

// Levels are tens of units across: within this distance a sound plays at full gain, and beyond it
// fades gently enough that a cannon at the far end of a level is still heard.
constexpr ALfloat kReferenceDistance = 10.0f;
// Under the clamped inverse distance model these values give a gain of 10 / distance past 10
// units: 0.5 at 20 and 0.2 at 50.
constexpr ALfloat kRolloff = 1.0f;
// One-shots beyond this steal the oldest play; OpenAL Soft offers 256 sources in all.
constexpr std::size_t kMaxOneShotSources = 64;

// The game's axes are x right, y up, z forward (left-handed); OpenAL looks down -z.
void toAl(Vec3 v, ALfloat out[3]) {
    // Negating one axis is enough to change handedness, and it holds for positions and directions
    // alike.
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

ALfloat gainOf(float volume) { return volume > 0 ? volume : 0.0f; }  // also maps NaN to silence

ALshort toPcm(float sample) {
    // Only NaN differs from itself. It would pass through the clamp and has no meaningful integer
    // value, so it becomes silence.
    if (!(sample == sample)) return 0;
    return ALshort(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

ALint sourceState(ALuint source) {
    // Source 0 stands for no source and reads as stopped.
    ALint state = AL_STOPPED;
    if (source != 0) alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

std::string alcErrorText(ALCdevice* device, ALCenum error) {
    const ALCchar* text = alcGetString(device, error);
    return text ? text : "error " + std::to_string(error);
}

template <class Interface>
OpenAlContextDevice<Interface>::OpenAlContextDevice(ALCdevice* device, ALCcontext* context,
                                                    bool tryDevicePause)
    : device_(device), context_(context) {
    // The distance model belongs to the current context, so this has to come first.
    makeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (tryDevicePause && alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
        pauseDevice_ =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
        resumeDevice_ =
            reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        // Pausing without a way to resume would be a trap, so both functions are needed;
        // setPaused() then looks at pauseDevice_ alone.
        if (!pauseDevice_ || !resumeDevice_) pauseDevice_ = nullptr;
    }
}

template <class Interface>
OpenAlContextDevice<Interface>::~OpenAlContextDevice() {
    // The order matters: sources go before buffers, because a buffer still attached to a source
    // cannot be deleted, then the context, and the device last.
    makeCurrent();
    for (auto& [id, voice] : voices_) {
        if (voice.source) alDeleteSources(1, &voice.source);
    }
    for (const OneShot& shot : oneShots_) alDeleteSources(1, &shot.source);
    if (!spareSources_.empty()) alDeleteSources(ALsizei(spareSources_.size()), spareSources_.data());
    for (ALuint buffer : clips_) {
        if (buffer) alDeleteBuffers(1, &buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

template <class Interface>
void OpenAlContextDevice<Interface>::makeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

template <class Interface>
std::uint32_t OpenAlContextDevice<Interface>::createClip(const ClipData& clip) {
    makeCurrent();
    const int channels = std::max(clip.channels, 1);
    const int outChannels = channels == 2 ? 2 : 1;  // anything wider is folded to a positional mono clip
    std::size_t frames = clip.samples.size() / std::size_t(channels);
    // Keeps the byte size within the int that OpenAL takes: at most 536,870,911 stereo frames of 4
    // bytes. The division above has already dropped an incomplete last frame.
    frames = std::min(frames, std::size_t(INT_MAX) / sizeof(ALshort) / std::size_t(outChannels));

    std::vector<ALshort> pcm(frames * std::size_t(outChannels));
    for (std::size_t f = 0; f < frames; ++f) {
        const float* in = &clip.samples[f * std::size_t(channels)];
        ALshort* to = &pcm[f * std::size_t(outChannels)];
        if (outChannels == channels) {
            for (int c = 0; c < channels; ++c) to[c] = toPcm(in[c]);
        } else {
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += in[c];
            // Averaging instead of summing keeps the fold within range: four channels of 1, 1, 0
            // and 0 give 0.5.
            to[0] = toPcm(sum / float(channels));
        }
    }

    // Clears any older error, so the check below speaks for alGenBuffers alone.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        buffer = 0;
    } else {
        alBufferData(buffer, outChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(ALshort)), clip.sampleRate > 0 ? clip.sampleRate : 44100);
    }
    // A failed buffer is stored as 0 to keep ids in step with positions (id = index + 1). Such a
    // clip has a valid id but plays nothing.
    clips_.push_back(buffer);
    return std::uint32_t(clips_.size());
}

template <class Interface>
ALuint OpenAlContextDevice<Interface>::newSource() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, kRolloff);
    return source;
}

template <class Interface>
std::uint32_t OpenAlContextDevice<Interface>::createVoice() {
    makeCurrent();
    Voice voice;
    // This may be 0 when sources run out. The voice still exists, keeps its position and volume,
    // and can play one-shots through the pool.
    voice.source = newSource();
    voices_.emplace(++lastVoice_, voice);
    return lastVoice_;
}

template <class Interface>
void OpenAlContextDevice<Interface>::destroyVoice(std::uint32_t voice) {
    Voice* v = findVoice(voice);
    if (!v) return;
    // Must run while the voice is still known, since it also ends the voice's one-shots and hands
    // their sources back.
    stop(voice);
    if (v->source) alDeleteSources(1, &v->source);
    voices_.erase(voice);
}

template <class Interface>
auto OpenAlContextDevice<Interface>::findVoice(std::uint32_t voice) -> Voice* {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

template <class Interface>
auto OpenAlContextDevice<Interface>::findVoice(std::uint32_t voice) const -> const Voice* {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

template <class Interface>
ALuint OpenAlContextDevice<Interface>::clipBuffer(std::uint32_t clip) const {
    return clip >= 1 && clip <= clips_.size() ? clips_[clip - 1] : 0;
}

template <class Interface>
void OpenAlContextDevice<Interface>::setVoicePosition(std::uint32_t voice, Vec3 position) {
    Voice* v = findVoice(voice);
    if (!v) return;
    makeCurrent();
    // Remembered for one-shots that start later, which take their place from here.
    v->position = position;
    ALfloat p[3];
    toAl(position, p);
    if (v->source) alSourcefv(v->source, AL_POSITION, p);
    // One-shots sound from their voice, wherever it goes.
    for (const OneShot& shot : oneShots_) {
        if (shot.voice == voice) alSourcefv(shot.source, AL_POSITION, p);
    }
}

template <class Interface>
void OpenAlContextDevice<Interface>::setVoiceVolume(std::uint32_t voice, float volume) {
    Voice* v = findVoice(voice);
    if (!v) return;
    makeCurrent();
    v->volume = volume;
    if (v->source) alSourcef(v->source, AL_GAIN, gainOf(volume));
    for (const OneShot& shot : oneShots_) {
        // The play's own scale is kept so that a new volume can be applied to it: volume 0.5 with
        // scale 0.5 gives a gain of 0.25.
        if (shot.voice == voice) alSourcef(shot.source, AL_GAIN, gainOf(volume * shot.scale));
    }
}

template <class Interface>
float OpenAlContextDevice<Interface>::voiceVolume(std::uint32_t voice) const {
    const Voice* v = findVoice(voice);
    return v ? v->volume : 0.0f;
}

template <class Interface>
void OpenAlContextDevice<Interface>::startSource(ALuint source, bool& held) {
    // Playing first and pausing at once leaves the source in the paused state that
    // releaseSources() looks for.
    alSourcePlay(source);
    // Without a device-level pause, a play started during the global pause waits for its end.
    held = paused_ && !devicePaused_;
    if (held) alSourcePause(source);
}

template <class Interface>
void OpenAlContextDevice<Interface>::play(std::uint32_t voice, std::uint32_t clip, bool loop) {
    Voice* v = findVoice(voice);
    if (!v || !v->source) return;
    makeCurrent();
    // A source must not be playing when its buffer is changed. It also means that playing an
    // unknown clip silences the voice.
    alSourceStop(v->source);
    v->held = false;
    const ALuint buffer = clipBuffer(clip);
    if (!buffer) return;
    alSourcei(v->source, AL_BUFFER, ALint(buffer));
    alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    startSource(v->source, v->held);
}

// Stopping a voice silences everything it plays, its one-shots included.
template <class Interface>
void OpenAlContextDevice<Interface>::stop(std::uint32_t voice) {
    Voice* v = findVoice(voice);
    if (!v) return;
    makeCurrent();
    if (v->source) alSourceStop(v->source);
    v->held = false;
    for (const OneShot& shot : oneShots_) {
        if (shot.voice == voice) alSourceStop(shot.source);
    }
    retireFinishedOneShots();
}

template <class Interface>
bool OpenAlContextDevice<Interface>::isPlaying(std::uint32_t voice) const {
    const Voice* v = findVoice(voice);
    if (!v || !v->source) return false;
    makeCurrent();
    const ALint state = sourceState(v->source);
    // A source held by the global pause still counts as playing, so pausing does not look like the
    // end of a sound.
    return state == AL_PLAYING || (state == AL_PAUSED && v->held);
}

template <class Interface>
void OpenAlContextDevice<Interface>::retireFinishedOneShots() {
    // Compacts the list in place and keeps its order, which takeOneShotSource() relies on to find
    // the oldest play at the front.
    std::size_t kept = 0;
    for (const OneShot& shot : oneShots_) {
        if (sourceState(shot.source) == AL_STOPPED) {
            // Detaching the buffer leaves the spare source tied to no clip.
            alSourcei(shot.source, AL_BUFFER, 0);
            spareSources_.push_back(shot.source);
        } else {
            oneShots_[kept++] = shot;
        }
    }
    oneShots_.resize(kept);
}

// Tries the cheapest way first: a spare source, then a finished one, then a new one, and last the
// oldest still playing. Returns 0 when none of these works.
template <class Interface>
ALuint OpenAlContextDevice<Interface>::takeOneShotSource() {
    if (spareSources_.empty()) retireFinishedOneShots();
    if (!spareSources_.empty()) {
        ALuint source = spareSources_.back();
        spareSources_.pop_back();
        return source;
    }
    // Counts the sources created for the pool, busy or spare, so reusing or stealing one does not
    // change it.
    if (oneShotSources_ < kMaxOneShotSources) {
        if (ALuint source = newSource()) {
            ++oneShotSources_;
            return source;
        }
    }
    if (oneShots_.empty()) return 0;
    // Out of sources: the oldest play makes room for the newest.
    const ALuint source = oneShots_.front().source;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    oneShots_.erase(oneShots_.begin());
    return source;
}

template <class Interface>
void OpenAlContextDevice<Interface>::playOneShot(std::uint32_t voice, std::uint32_t clip, float scale) {
    const Voice* v = findVoice(voice);
    const ALuint buffer = clipBuffer(clip);
    if (!v || !buffer) return;
    makeCurrent();
    const ALuint source = takeOneShotSource();
    if (!source) return;
    ALfloat p[3];
    toAl(v->position, p);
    alSourcefv(source, AL_POSITION, p);
    alSourcef(source, AL_GAIN, gainOf(v->volume * scale));
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    OneShot shot;
    shot.source = source;
    shot.voice = voice;
    shot.scale = scale;
    // Has to come before the push, because the list stores a copy of the shot with its `held`
    // flag.
    startSource(source, shot.held);
    oneShots_.push_back(shot);
}

template <class Interface>
void OpenAlContextDevice<Interface>::holdSources() {
    auto hold = [](ALuint source, bool& held) {
        // Marks only what was sounding, so finished or never started sources stay silent on
        // resume.
        held = sourceState(source) == AL_PLAYING;
        if (held) alSourcePause(source);
    };
    for (auto& [id, voice] : voices_) {
        if (voice.source) hold(voice.source, voice.held);
    }
    for (OneShot& shot : oneShots_) hold(shot.source, shot.held);
}

template <class Interface>
void OpenAlContextDevice<Interface>::releaseSources() {
    auto release = [](ALuint source, bool& held) {
        if (held && sourceState(source) == AL_PAUSED) alSourcePlay(source);
        held = false;
    };
    for (auto& [id, voice] : voices_) {
        if (voice.source) release(voice.source, voice.held);
    }
    for (OneShot& shot : oneShots_) release(shot.source, shot.held);
}

template <class Interface>
void OpenAlContextDevice<Interface>::setPaused(bool paused) {
    // A second pause must not reach holdSources(): it would find the sources paused rather than
    // playing, clear their marks, and they would never resume.
    if (paused == paused_) return;
    paused_ = paused;
    makeCurrent();
    if (!paused) {
        // Undoes the pause in the way it was made, which devicePaused_ records.
        if (devicePaused_) {
            resumeDevice_(device_);
            devicePaused_ = false;
        } else {
            releaseSources();
        }
        return;
    }
    if (pauseDevice_) {
        // Drops stale errors so that the check after the call tells whether this pause was
        // refused.
        alcGetError(device_);
        pauseDevice_(device_);
        if (alcGetError(device_) == ALC_NO_ERROR) {
            devicePaused_ = true;
            return;
        }
        pauseDevice_ = nullptr;  // this device refuses (loopback devices do): pause the sources instead
    }
    holdSources();
}

template <class Interface>
void OpenAlContextDevice<Interface>::setListener(Vec3 position, Vec3 forward, Vec3 up) {
    makeCurrent();
    ALfloat p[3];
    toAl(position, p);
    alListenerfv(AL_POSITION, p);
    // A zero vector gives no direction, so the last orientation stays while the position is still
    // updated.
    if (forward.length() > 0 && up.length() > 0) {
        ALfloat orientation[6];
        toAl(forward, orientation);
        toAl(up, orientation + 3);
        alListenerfv(AL_ORIENTATION, orientation);
    }
}

template <class Interface>
void OpenAlContextDevice<Interface>::update() {
    makeCurrent();
    retireFinishedOneShots();
}

// The template bodies are only visible here, so each interface in use needs its instantiation; a
// further one would fail to link without a line of its own.
template class OpenAlContextDevice<AudioDevice>;
template class OpenAlContextDevice<LoopbackAudioDevice>;

}  // namespace barrage
