// OpenAL Soft mixing into memory on demand (ALC_SOFT_loopback), so tests can hear what was played.
#include <exception>

#include "engine/audio/openal_common.h"

namespace barrage {
namespace {

// The shared context device plus one call that pulls mixed samples. Its mix moves on only when
// render is called, so a test decides how much time passes.
class OpenAlLoopbackDevice final : public OpenAlContextDevice<LoopbackAudioDevice> {
public:
    OpenAlLoopbackDevice(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT renderSamples,
                         int sampleRate)
        // Loopback devices refuse ALC_SOFT_pause_device, and rendering goes on regardless.
        : OpenAlContextDevice(device, context, false),
          renderSamples_(renderSamples),
          sampleRate_(sampleRate) {}

    // Replaces what `out` held with two floats a frame: 480 frames give 960 floats, 10 ms at 48000
    // Hz. Zero frames leave it empty and the mix where it was.
    void render(std::size_t frames, std::vector<float>& out) override {
        out.assign(frames * 2, 0.0f);
        if (frames == 0) return;
        makeCurrent();
        renderSamples_(alcDevice(), out.data(), ALCsizei(frames));
    }
    int sampleRate() const override { return sampleRate_; }

private:
    LPALCRENDERSAMPLESSOFT renderSamples_;
    int sampleRate_;
};

}  // namespace

// Each step that can fail fills `why` and returns null. Nothing owns the device until the last
// step hands it over, so the two failure branches after it has opened close it themselves.
std::unique_ptr<LoopbackAudioDevice> makeLoopbackAudioDevice(int sampleRate, std::string& why) {
    try {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            why = "no loopback audio: OpenAL lacks ALC_SOFT_loopback";
            return nullptr;
        }
        // Extension functions are fetched by name at run time; a missing one comes back null, so
        // all three are checked before the first is called.
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        auto renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !formatSupported || !renderSamples) {
            why = "no loopback audio: OpenAL does not export the ALC_SOFT_loopback functions";
            return nullptr;
        }
        ALCdevice* device = openLoopback(nullptr);
        if (!device) {
            // There is no device to ask, so the error is read from the null device.
            why = "no loopback audio: the loopback device did not open (" +
                  alcErrorText(nullptr, alcGetError(nullptr)) + ")";
            return nullptr;
        }
        if (sampleRate <= 0 || !formatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            why = "no loopback audio: stereo float output at " + std::to_string(sampleRate) +
                  " Hz is not supported";
            alcCloseDevice(device);
            return nullptr;
        }
        // Plain stereo panning: HRTF would make levels depend on the data set installed.
        const bool hrtfKnown = alcIsExtensionPresent(device, "ALC_SOFT_HRTF");
        // The list is key and value pairs ended by a 0 key. Without ALC_SOFT_HRTF the fourth key
        // becomes that 0, so the list ends early and what follows is not read.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     sampleRate,
                                     hrtfKnown ? ALC_HRTF_SOFT : 0,
                                     ALC_FALSE,
                                     0};
        ALCcontext* context = alcCreateContext(device, attributes);
        if (!context) {
            // The error text is read while the device is still open.
            why = "no loopback audio: no context (" + alcErrorText(device, alcGetError(device)) + ")";
            alcCloseDevice(device);
            return nullptr;
        }
        return std::make_unique<OpenAlLoopbackDevice>(device, context, renderSamples, sampleRate);
    } catch (const std::exception& e) {
        why = std::string("no loopback audio: ") + e.what();
        return nullptr;
    }
}

}  // namespace barrage
