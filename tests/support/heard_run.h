#pragma once
// Frames of a scripted run with what they played rendered through OpenAL's loopback device, so a
// test can tell silence from sound frame by frame.
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/input/script_player.h"
#include "tests/support/test_support.h"

namespace barrage::test {

inline constexpr int kHeardRate = 44100;
inline constexpr float kHeardFrameTime = 1.0f / 60.0f;

// The root mean square of interleaved samples.
inline double rmsOf(const std::vector<float>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples) sum += double(s) * double(s);
    return std::sqrt(sum / double(samples.size()));
}

inline double peakOf(const std::vector<float>& samples) {
    double m = 0;
    for (float s : samples) m = std::fmax(m, std::fabs(double(s)));
    return m;
}

// An engine playing into a loopback device it can render from. `device` is null (with the reason
// in `why`) when OpenAL has no loopback; tests skip then.
struct HeardEngine {
    std::unique_ptr<TestEngine> engine;
    LoopbackAudioDevice* device = nullptr;
    std::string why;

    HeardEngine() {
        auto loopback = makeLoopbackAudioDevice(kHeardRate, why);
        device = loopback.get();
        if (loopback) engine = std::make_unique<TestEngine>(nullptr, nullptr, std::move(loopback));
    }
    // Runs `frames` frames, feeding `script` (input-script text, frames counted from the run's
    // start); what each frame played, as stereo samples of one frame time.
    // `afterFrame` (when given) looks at the engine after each frame.
    std::vector<std::vector<float>> run(const std::string& script, int frames,
                                        const std::function<void(int)>& afterFrame = {}) {
        ScriptPlayer player(InputScript::parse(script, "test script"));
        Engine& e = engine->engine();
        std::vector<std::vector<float>> heard;
        for (int i = 0; i < frames; ++i) {
            FrameInput in;
            in.dt = kHeardFrameTime;
            player.feed(in, e.frame());
            e.runFrame(in);
            heard.emplace_back();
            device->render(std::size_t(kHeardRate * kHeardFrameTime), heard.back());
            if (afterFrame) afterFrame(i);
        }
        return heard;
    }
};

// The loudest frame of frames [from, to).
inline double loudest(const std::vector<std::vector<float>>& heard, std::size_t from, std::size_t to) {
    double m = 0;
    for (std::size_t i = from; i < to && i < heard.size(); ++i) m = std::fmax(m, peakOf(heard[i]));
    return m;
}

}  // namespace barrage::test
