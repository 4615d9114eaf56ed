// Clip decoding, the silent device's state, and what the OpenAL code really plays (rendered through
// the loopback device).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// A directory of its own for one test, removed with everything in it when the object goes out of
// scope.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        // The process id keeps test processes that run side by side apart, and the counter does
        // the same for several directories within one process.
        path_ = fs::temp_directory_path() /
                ("barrage-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code remove_all reports a failure there instead of throwing, which would
        // end the program from inside a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::vector<float> tone(double hz, int frames, int channels, int rate, float amplitude) {
    std::vector<float> samples(std::size_t(frames) * std::size_t(channels));
    for (int f = 0; f < frames; ++f) {
        float s = amplitude * float(std::sin(2 * kPi * hz * f / rate));
        // Samples are interleaved and the channels of a frame are alike: in a stereo tone, frame 3
        // fills indexes 6 and 7.
        for (int c = 0; c < channels; ++c) samples[std::size_t(f * channels + c)] = s;
    }
    return samples;
}

// Writes through libsndfile; false when this build of it cannot write the format.
bool writeSoundFile(const std::string& path, int format, int channels, int rate,
                    const std::vector<float>& samples) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    if (!sf_format_check(&info)) return false;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    // The vector counts single samples while libsndfile counts frames, so 9600 stereo samples are
    // 4800 frames. An empty vector writes 0 of 0 frames and succeeds, leaving a file with headers
    // and no sound.
    sf_count_t frames = sf_count_t(samples.size()) / channels;
    bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

// ---- decoding ----

struct DecodeCase {
    const char* name;
    const char* file;
    int format;
    int channels;
    int rate;
    int frames;
};

// GoogleTest finds this by argument type and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class ClipDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(ClipDecodeTest, KeepsLayoutAndLength) {
    const DecodeCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(c.file);
    const std::vector<float> written = tone(441, c.frames, c.channels, c.rate, 0.5f);
    // Whether a format such as Vorbis can be written depends on how libsndfile was built, so a
    // missing encoder skips the case and does not fail it.
    if (!writeSoundFile(path, c.format, c.channels, c.rate, written)) {
        GTEST_SKIP() << "libsndfile cannot write " << c.name;
    }

    ClipData clip;
    std::string error;
    ASSERT_TRUE(decodeClipFile(path, clip, error)) << error;
    // The headers alone (what a silent run reads) give the same layout and length.
    ClipInfo info;
    ASSERT_TRUE(probeClipFile(path, info, error)) << error;
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.frames, std::uint64_t(c.frames));
    EXPECT_EQ(clip.channels, c.channels);
    EXPECT_EQ(clip.sampleRate, c.rate);
    ASSERT_EQ(clip.samples.size(), written.size());
    // For the first case this is 13230 / 22050 = 0.6 seconds. The channel count must not enter
    // into it.
    EXPECT_FLOAT_EQ(clip.length(), float(c.frames) / float(c.rate));

    // Lossless formats must round-trip; Vorbis only has to stay close in level.
    double maxError = 0;
    double energyIn = 0, energyOut = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        // The largest single error judges the lossless formats; the two energy sums are for the
        // comparison of levels, which Vorbis has to pass as well.
        maxError = std::max(maxError, double(std::abs(written[i] - clip.samples[i])));
        energyIn += double(written[i]) * written[i];
        energyOut += double(clip.samples[i]) * clip.samples[i];
    }
    if ((c.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_OGG) {
        // One step of 8-bit sound is 1/128, about 0.008, so rounding alone would break the tighter
        // limit. A 16-bit step is 1/32768, far below 0.001.
        EXPECT_LT(maxError, (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 1e-2 : 1e-3);
    }
    EXPECT_NEAR(std::sqrt(energyOut / energyIn), 1.0, 0.1);
}

// The last argument makes the case's name part of the test's name, so the names must be unique and
// may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClipDecodeTest,
    testing::Values(DecodeCase{"Wav16Mono", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 13230},
                    DecodeCase{"WavFloatStereo", "b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 4800},
                    DecodeCase{"Wav8Mono", "d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 800},
                    DecodeCase{"Wav24Stereo", "e.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, 4410},
                    DecodeCase{"Wav32Mono", "f.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 44100, 4410},
                    DecodeCase{"WavDoubleMono", "g.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 44100, 4410},
                    DecodeCase{"WavExtensible6", "h.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, 48000, 4800},
                    DecodeCase{"OggVorbisMono", "c.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 22050}),
    [](const testing::TestParamInfo<DecodeCase>& instance) { return std::string(instance.param.name); });

TEST(ClipDecode, BadFilesGiveOneClearReason) {
    TempDir dir;
    {
        std::ofstream garbage(dir.file("garbage.wav"), std::ios::binary);
        // Starts with the four letters of a real WAV file, so a look at the first bytes is not
        // enough to refuse it.
        garbage << "RIFF....this is not a sound at all, just some text pretending to be one";
    }
    writeSoundFile(dir.file("empty.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, {});
    fs::create_directories(dir.file("folder.wav"));
    // Just over the cap, at a rate low enough to keep the file small.
    writeSoundFile(dir.file("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 1000,
                   std::vector<float>(601 * 1000, 0.1f));
    // The result is kept because a libsndfile that cannot write this format leaves no file behind,
    // and the reason to expect is then "no such file".
    const bool haveUlaw = writeSoundFile(dir.file("ulaw.wav"), SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000,
                                         std::vector<float>(800, 0.1f));
    {
        std::ofstream ogg(dir.file("notvorbis.ogg"), std::ios::binary);
        ogg << "OggS and then nothing an Ogg Vorbis decoder could use";
    }

    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.file("missing.wav"), "no such file"},
        {dir.file("garbage.wav"), "not a readable"},
        {dir.file("empty.wav"), "no samples"},
        {dir.file("folder.wav"), "not a file"},
        {dir.file("long.wav"), "longer than"},
        {dir.file("notvorbis.ogg"), "not a readable WAV or Ogg Vorbis file"},
        {dir.file("ulaw.wav"), haveUlaw ? "not PCM or float" : "no such file"},
    };
    for (const Case& c : cases) {
        ClipData clip;
        // A value that none of the files would give, so that a decoder writing to its output
        // before it fails is caught.
        clip.channels = 7;
        std::string error;
        EXPECT_FALSE(decodeClipFile(c.path, clip, error)) << c.path;
        // The message has to name the file, give the reason and stay on one line.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(clip.channels, 7) << "a failed decode must leave the output alone";
        // A silent run, reading headers only, refuses the same files for the same reasons.
        ClipInfo info;
        info.channels = 7;
        std::string probeError;
        EXPECT_FALSE(probeClipFile(c.path, info, probeError)) << c.path;
        EXPECT_EQ(probeError, error);
        EXPECT_EQ(info.channels, 7);
    }
}

// A file cut short (a copy that stopped half-way) keeps the whole frames that are there, and its
// headers tell the same length.
TEST(ClipDecode, ATruncatedWavKeepsWhatIsThere) {
    TempDir dir;
    const std::string path = dir.file("cut.wav");
    ASSERT_TRUE(
        writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, tone(440, 1000, 2, 8000, 0.5f)));
    // The 1000 stereo frames of 16 bits take 4000 bytes. Taking off 1998 leaves 2002, which is 500
    // whole frames of 4 bytes and an incomplete one that must be dropped.
    fs::resize_file(path, fs::file_size(path) - 1000 * 2 + 2);  // 500 frames and one byte left
    ClipData clip;
    ClipInfo info;
    std::string error;
    ASSERT_TRUE(decodeClipFile(path, clip, error)) << error;
    ASSERT_TRUE(probeClipFile(path, info, error)) << error;
    EXPECT_EQ(clip.samples.size(), 500u * 2);
    EXPECT_EQ(info.frames, 500u);
}

// An Ogg Vorbis file cut short has no last page to tell its length: the headers-only read counts
// what decodes, so both agree on a length shorter than the whole.
TEST(ClipDecode, ATruncatedOggKeepsWhatDecodesAndItsLengthAgrees) {
    TempDir dir;
    const std::string path = dir.file("cut.ogg");
    // Ten seconds, so that cutting the file to 60 percent falls well inside the sound and not in
    // the Vorbis headers.
    constexpr int kFrames = 22050 * 10;
    ASSERT_TRUE(
        writeSoundFile(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, tone(440, kFrames, 1, 22050, 0.5f)));
    fs::resize_file(path, fs::file_size(path) * 6 / 10);
    ClipData clip;
    ClipInfo info;
    std::string error;
    ASSERT_TRUE(decodeClipFile(path, clip, error)) << error;
    ASSERT_TRUE(probeClipFile(path, info, error)) << error;
    // Compressed bytes do not translate into an exact number of frames, so the length is only
    // bounded here. The file is mono, which lets frames and samples be compared directly below.
    EXPECT_GT(clip.samples.size(), 0u);
    EXPECT_LT(clip.samples.size(), std::size_t(kFrames));
    EXPECT_EQ(info.frames, clip.samples.size());
}

// Every shipped sound decodes, and its headers alone give the length the decoded samples have.
TEST(ClipDecode, ShippedSoundsDecodeToTheLengthTheirHeadersGive) {
    // Counts the files so that an empty directory fails the test instead of passing with nothing
    // checked. Whatever lies in the directory is decoded, so a file that is not a sound fails it
    // too.
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(BARRAGE_SOURCE_DIR) / "assets" / "sounds")) {
        const std::string path = entry.path().string();
        ClipData clip;
        ClipInfo info;
        std::string error;
        ASSERT_TRUE(decodeClipFile(path, clip, error)) << error;
        ASSERT_TRUE(probeClipFile(path, info, error)) << error;
        EXPECT_EQ(info.frames * std::uint64_t(info.channels), clip.samples.size()) << path;
        EXPECT_EQ(info.channels, clip.channels) << path;
        EXPECT_FLOAT_EQ(info.length(), clip.length()) << path;
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

// ---- the silent device ----

TEST(NullAudioDevice, KeepsWhatTheGameCanSee) {
    auto device = makeNullAudioDevice();
    const std::uint32_t clip = device->createClip(ClipData{tone(440, 100, 1, 22050, 0.5f), 1, 22050});
    const std::uint32_t a = device->createVoice();
    const std::uint32_t b = device->createVoice();
    EXPECT_NE(clip, 0u);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Even a clip without samples gets an id of its own.
    EXPECT_NE(device->createClip(ClipData{}), clip);

    EXPECT_FLOAT_EQ(device->voiceVolume(a), 1.0f);
    device->setVoiceVolume(a, 0.25f);
    EXPECT_FLOAT_EQ(device->voiceVolume(a), 0.25f);
    EXPECT_FLOAT_EQ(device->voiceVolume(b), 1.0f);

    EXPECT_FALSE(device->paused());
    device->setPaused(true);
    EXPECT_TRUE(device->paused());
    device->setPaused(false);
    EXPECT_FALSE(device->paused());

    device->play(a, clip, true);
    device->playOneShot(a, clip, 1);
    device->update();
    // A looping play goes on until it is stopped, also on a device that makes no sound, so game
    // code that asks sees the same state.
    EXPECT_TRUE(device->isPlaying(a));
    EXPECT_FALSE(device->isPlaying(b));
    device->stop(a);
    EXPECT_FALSE(device->isPlaying(a));

    device->play(b, clip, true);
    device->destroyVoice(b);
    EXPECT_FALSE(device->isPlaying(b));
    // A voice that is gone (or never was) is ignored, never a crash.
    device->setVoiceVolume(b, 0.5f);
    device->play(b, clip, true);
    device->playOneShot(9999, clip, 1);
    EXPECT_FALSE(device->isPlaying(b));
    // An unknown voice reads as volume 0, unlike a new one, which starts at 1. The 0.5 set above
    // must have been dropped.
    EXPECT_FLOAT_EQ(device->voiceVolume(b), 0.0f);
}

// Passes on machines with and without sound hardware. When opening fails, the reason has to start
// with the fixed prefix, which is what rfind from position 0 tests.
TEST(OpenAlAudioDevice, OpensOrSaysWhyNot) {
    std::string why;
    auto device = makeOpenAlAudioDevice(why);
    if (device) {
        EXPECT_NE(device->createVoice(), 0u);
    } else {
        EXPECT_EQ(why.rfind("no audio device: ", 0), 0u) << why;
    }
}

// ---- what is really played ----

constexpr int kRate = 48000;
constexpr double kToneHz = 480;  // a whole number of periods in every window below

// Root mean square of interleaved stereo: channel 0 is left, 1 is right, and a negative number
// takes both. Over whole periods a sine of amplitude 0.5 gives about 0.35, and no samples give 0.
double rms(const std::vector<float>& stereo, int channel = -1) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        if (channel >= 0 && int(i % 2) != channel) continue;
        sum += double(stereo[i]) * stereo[i];
        ++n;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Used for the silence checks, since one stray click shows in the peak but would be averaged away
// in the level.
double peak(const std::vector<float>& stereo) {
    double m = 0;
    for (float s : stereo) m = std::max(m, double(std::abs(s)));
    return m;
}

// The loopback device moves on as it renders, so these calls are the tests' clock and nothing has
// to sleep. A tenth of a second is 4800 frames.
std::vector<float> renderFor(LoopbackAudioDevice& device, double seconds) {
    std::vector<float> out;
    device.render(std::size_t(seconds * kRate), out);
    return out;
}

class LoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        device_ = makeLoopbackAudioDevice(kRate, why);
        // Skipping in SetUp keeps the test body from running, so the tests can use device_ and
        // voice_ without checking them.
        if (!device_) GTEST_SKIP() << why;
        voice_ = device_->createVoice();
    }

    // Mono, because OpenAL places only mono sounds in space. Lengths used with looping hold whole
    // periods, such as 0.1 * 480 = 48, so the loop joins without a click.
    std::uint32_t toneClip(double seconds, double hz = kToneHz) {
        return device_->createClip(ClipData{tone(hz, int(seconds * kRate), 1, kRate, 0.5f), 1, kRate});
    }
    std::vector<float> render(double seconds) { return renderFor(*device_, seconds); }
    // The level once a gain change has finished ramping.
    double settledLevel() {
        // The first 0.05 seconds are thrown away and the next 0.1 measured. A call therefore uses
        // up 0.15 seconds of whatever is playing, and a one-shot has to last longer than that.
        render(0.05);
        return rms(render(0.1));
    }

    std::unique_ptr<LoopbackAudioDevice> device_;
    std::uint32_t voice_ = 0;
};

// Two half-second shots start a quarter of a second apart, so the four windows hold the first
// alone, both, the second alone, and silence.
TEST_F(LoopbackTest, OneShotsOverlap) {
    const std::uint32_t clip = toneClip(0.5);
    device_->playOneShot(voice_, clip, 1);
    const std::vector<float> first = render(0.25);
    device_->playOneShot(voice_, clip, 1);
    const std::vector<float> both = render(0.25);
    const std::vector<float> second = render(0.25);
    const std::vector<float> after = render(0.05);

    const double single = rms(first);
    EXPECT_GT(single, 0.05);
    // The second shot starts 0.25 * 480 = 120 whole periods after the first, so the two are in
    // phase and add up to about twice the level. Cutting the first off would leave it at one.
    EXPECT_GT(rms(both), 1.5 * single);
    EXPECT_NEAR(rms(second), single, 0.1 * single);
    EXPECT_LT(peak(after), 1e-4);
    device_->update();
    EXPECT_FALSE(device_->isPlaying(voice_)) << "one-shots are not the voice's own play";
}

TEST_F(LoopbackTest, GlobalPauseSilencesEverythingUntilResumed) {
    // Three pitches, so their levels add up whatever their phases.
    const std::uint32_t loop = toneClip(0.1);
    const std::uint32_t shot = toneClip(1.0, 2 * kToneHz);
    const std::uint32_t otherLoop = toneClip(0.1, 3 * kToneHz);
    device_->play(voice_, loop, true);
    const double playing = rms(render(0.1));
    ASSERT_GT(playing, 0.05);

    device_->setPaused(true);
    EXPECT_TRUE(device_->paused());
    device_->playOneShot(voice_, shot, 1);  // started during the pause: waits for its end
    const std::uint32_t other = device_->createVoice();
    device_->play(other, otherLoop, true);
    // An update during the pause must not take the silent voices for finished ones and clear them
    // away.
    device_->update();
    EXPECT_LT(peak(render(0.2)), 1e-4);
    EXPECT_TRUE(device_->isPlaying(voice_)) << "a paused loop still counts as playing";

    device_->setPaused(false);
    EXPECT_FALSE(device_->paused());
    // The loop, the held one-shot and the other voice all sound again.
    render(0.05);
    // Levels of different pitches add as squares: three equal tones give about 1.73 times one, two
    // give about 1.41. The limit of 1.6 is therefore met only when all three sound.
    EXPECT_GT(rms(render(0.1)), 1.6 * playing);
}

TEST_F(LoopbackTest, StopEndsTheVoiceAndItsOneShots) {
    const std::uint32_t clip = toneClip(1.0);
    const std::uint32_t brief = toneClip(0.1);
    device_->play(voice_, clip, true);
    device_->playOneShot(voice_, clip, 1);
    render(0.1);
    EXPECT_TRUE(device_->isPlaying(voice_));
    // Both sounds have about 0.9 seconds left here, so the silence measured below comes from the
    // stop and not from the clip's end.
    device_->stop(voice_);
    EXPECT_FALSE(device_->isPlaying(voice_));
    render(0.05);
    EXPECT_LT(peak(render(0.1)), 1e-4);

    device_->play(voice_, brief, false);
    EXPECT_TRUE(device_->isPlaying(voice_));
    render(0.2);
    EXPECT_FALSE(device_->isPlaying(voice_)) << "a play that ran out is over";
}

struct LevelCase {
    const char* name;
    // Starts the sound on a voice that has not been used before; the test measures the level
    // afterwards.
    std::function<void(LoopbackAudioDevice&, std::uint32_t voice, std::uint32_t clip)> start;
    double ratio;  // to a one-shot at full volume
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

// LoopbackTest is already a GoogleTest fixture, so only the parameter part is added; TestWithParam
// would bring in a second testing::Test base.
class LoopbackLevelTest : public LoopbackTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(LoopbackLevelTest, FollowsVolumes) {
    const std::uint32_t clip = toneClip(1.0);
    device_->playOneShot(voice_, clip, 1);
    // Levels are judged as a ratio to this full one-shot, which cancels out whatever fixed gain
    // the device applies to the tone.
    const double full = settledLevel();
    device_->stop(voice_);
    // Lets the stopped sound fade out, so that none of it is counted in the next measurement.
    render(0.05);

    GetParam().start(*device_, device_->createVoice(), clip);
    EXPECT_NEAR(settledLevel() / full, GetParam().ratio, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, LoopbackLevelTest,
    testing::Values(LevelCase{"LoopAtHalfVolume",
                              [](LoopbackAudioDevice& d, std::uint32_t v, std::uint32_t c) {
                                  d.setVoiceVolume(v, 0.5f);
                                  d.play(v, c, true);
                              },
                              0.5},
                    LevelCase{"OneShotAtHalfScale",
                              [](LoopbackAudioDevice& d, std::uint32_t v, std::uint32_t c) {
                                  d.playOneShot(v, c, 0.5f);
                              },
                              0.5},
                    LevelCase{"ScaleTimesVoiceVolume",
                              [](LoopbackAudioDevice& d, std::uint32_t v, std::uint32_t c) {
                                  // The two factors multiply: 0.5 * 0.5 = 0.25 of the full level.
                                  d.setVoiceVolume(v, 0.5f);
                                  d.playOneShot(v, c, 0.5f);
                              },
                              0.25},
                    LevelCase{"VolumeLoweredDuringOneShot",
                              [](LoopbackAudioDevice& d, std::uint32_t v, std::uint32_t c) {
                                  d.playOneShot(v, c, 1);
                                  // The shot is already sounding when the volume drops, so the
                                  // change must reach sources in play and not just later ones.
                                  // With the measurement this uses 0.25 seconds of the one-second
                                  // clip.
                                  renderFor(d, 0.1);
                                  d.setVoiceVolume(v, 0.5f);
                              },
                              0.5}),
    [](const testing::TestParamInfo<LevelCase>& instance) { return std::string(instance.param.name); });

TEST_F(LoopbackTest, ListenerHearsDistanceAndSide) {
    const std::uint32_t clip = toneClip(0.1);
    device_->play(voice_, clip, true);

    // Full level within the reference distance of 10, then falling as 10 / distance.
    device_->setListener({0, 0, -5}, {0, 0, 1}, {0, 1, 0});
    const double near = settledLevel();
    // At distance 20 the level should be 10 / 20 = 0.5 of the one measured at distance 5, which
    // lies inside the reference distance. No position was set for the voice, and the distances
    // take it to be at the origin.
    device_->setListener({0, 0, -20}, {0, 0, 1}, {0, 1, 0});
    EXPECT_NEAR(settledLevel() / near, 0.5, 0.05);

    struct Side {
        Vec3 forward;
        int louder;  // channel: 0 left, 1 right
    };
    // Five units away is within the reference distance, so distance does not lower the level and
    // only the side matters.
    device_->setVoicePosition(voice_, {5, 0, 0});
    // Facing +z with +y up, +x is on the right, and turning round puts it on the left. OpenAL's
    // own axes are right-handed and would have it the other way, so a lost conversion swaps the
    // louder channel.
    for (Side side : {Side{{0, 0, 1}, 1}, Side{{0, 0, -1}, 0}}) {
        device_->setListener({0, 0, 0}, side.forward, {0, 1, 0});
        render(0.05);
        const std::vector<float> out = render(0.1);
        EXPECT_GT(rms(out, side.louder), 1.5 * rms(out, 1 - side.louder)) << "forward z " << side.forward.z;
    }
}

}  // namespace
}  // namespace barrage
