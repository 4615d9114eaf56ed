#pragma once
// The engine: owns the running scene and everything under it, and runs one frame at a time in
// the fixed order of docs/time.md (input, UI, start, clock, physics, update, routines, late, service
// notifications, end of frame). The game has no loop of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ads/ad_service.h"
#include "engine/core/live_engines.h"
#include "engine/core/scheduler.h"
#include "engine/core/world.h"
#include "engine/input/frame_input.h"
#include "engine/input/input_state.h"
#include "engine/prefs/pending_saves.h"
#include "engine/render/render_frame.h"
#include "engine/scene/scene_def.h"
#include "engine/ui/ui_system.h"
#include "platform/errors.h"
#include "platform/registry.h"

namespace barrage {

class AudioDevice;
class LogSystem;
class PhysicsWorld;

// A spawn past the scene's limit. Only the first of each template and spawning class is told:
// a cannon refused every frame would otherwise fill the log.
class SpawnRefused : public GameError {
public:
    SpawnRefused(const std::string& why, bool told) : GameError(why), told_(told) {}
    bool told() const { return told_; }

private:
    bool told_;
};
class PrefsStore;
enum class LogLevel;

struct EngineOptions {
    std::string assetsDir = "assets";
};

struct DumpOptions {
    bool withRects = false;  // window mode: UI rectangles in window pixels
    int windowWidth = 0, windowHeight = 0;
    float minButtonPx = 0;  // buttons are drawn at least this large
};

class Engine : private UiHost, private AdHost {
public:
    Engine(const Registry& registry, LogSystem& log, std::unique_ptr<PrefsStore> prefs,
           std::unique_ptr<AudioDevice> audio, EngineOptions options = {});
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine behaviours' services act on: the one whose frame, start or spawn is running, else
    // the most recently constructed one still alive, or null.
    static Engine* current() { return currentEngine(); }
    // The serial in every handle this engine's world makes.
    std::uint32_t serial() const { return live_.serial(); }

    // The scene list from `<assetsDir>/scenes/scenes.json`, or given directly (tests).
    bool loadSceneList(std::string& error);
    void setSceneList(SceneListDef list);
    int sceneCount() const { return static_cast<int>(sceneList_.scenes.size()); }
    // `<assetsDir>/settings.json`. Bad settings log one error and leave the game identifier
    // empty, so the game runs with every advert failing.
    bool loadSettings();
    // Read on first use: a run that never asks for an advert never reports missing settings.
    const std::string& adsGameIdSetting() {
        if (!settingsRead_) loadSettings();
        return adsGameId_;
    }
    void setAdsGameIdSetting(std::string id) {
        adsGameId_ = std::move(id);
        settingsRead_ = true;
    }
    // Replaces the scene now (start of a run, tests). False with a reason when it cannot.
    bool startScene(int buildIndex, std::string& error);
    // Builds a scene straight from a definition (tests), as build index `buildIndex`.
    void startSceneDef(std::shared_ptr<const SceneDef> def, int buildIndex);

    // One frame of `in.dt` real seconds with that frame's input: the only way a frame runs
    // (headless runs, the window, benchmarks and tests all come through here).
    void runFrame(const FrameInput& in);

    const InputState& input() const { return input_; }
    // The first action of an input script that named no object, if any: the run did not play
    // what the script says.
    const std::optional<std::string>& scriptFault() const { return scriptFault_; }
    // Service notifications delivered in their step of the frame.
    void queueNotification(std::function<void()> fn) { notifications_.push_back(std::move(fn)); }
    AdService& ads() { return ads_; }
    const AdService& ads() const { return ads_; }

    World& world() { return world_; }
    const World& world() const { return world_; }
    const Registry& registry() const { return registry_; }
    PhysicsWorld* physics() { return physics_.get(); }
    PrefsStore& prefs() { return *prefs_; }
    // The game's writes go through here: a failed one waits and is tried again (see PendingSaves).
    PendingSaves& saves() { return saves_; }
    const PendingSaves& saves() const { return saves_; }
    // One more try at what waits, as at the end of a run; true when nothing is left unsaved.
    bool settleSaves();
    AudioDevice& audio() { return *audio_; }
    LogSystem& log() { return log_; }
    Scheduler& scheduler() { return scheduler_; }
    const EngineOptions& options() const { return options_; }

    // Game time.
    float timeScale() const { return timeScale_; }
    // NaN, infinities and negatives are refused with a logged error; the scale stays as it was.
    bool setTimeScale(float s);
    float deltaTime() const { return dt_ * timeScale_; }
    float unscaledDeltaTime() const { return dt_; }
    double gameTime() const { return gameTime_; }
    std::uint64_t frame() const { return frame_; }
    float lastPhysicsMs() const { return physicsMs_; }

    int activeBuildIndex() const { return activeIndex_; }
    void requestLoad(int buildIndex) { pendingLoad_ = buildIndex; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // The application is ending: every active behaviour's application-quit hook runs once.
    void notifyApplicationQuit();

    // Runs `fn` as hook `hook` of `b`: a game error (a missing reference, an unimplemented
    // operation, any other GameError) is logged with the class, the hook and the field, and the
    // hook stops there. Any other exception is an engine fault and leaves runFrame.
    // `b` is null for class-wide operations; `hook` then names them ("Class.operation").
    void guarded(Behaviour* b, std::string_view hook, const std::function<void()>& fn);
    void callBinding(const UiBinding& binding, const char* control);
    // The name of the field of `b` (or the class-wide field) kept at `address`; empty when none is.
    std::string fieldName(const Behaviour* b, const void* address) const;
    // The behaviour whose hook is running, or null between hooks.
    const Behaviour* runningBehaviour() const { return running_; }
    void logLine(LogLevel level, std::string_view text);

    // Objects beyond those the scene was built with (spawned copies and their parts).
    std::size_t spawnedObjects() const;

    // A none template throws the missing-reference error for the handle kept at `handleAddress`;
    // past kMaxSpawnedObjects, SpawnRefused.
    RawHandle spawn(PoolKind kind, RawHandle templatePart, const void* handleAddress, Vec3 position,
                    Quat rotation);
    void destroyLater(PoolKind kind, RawHandle thing, float delaySeconds);
    Handle<AudioClip> loadClip(const std::string& name);
    // One play of `clip` on the engine's own voice (button sounds): stereo clips sound the same
    // wherever the listener is.
    void playUiSound(Handle<AudioClip> clip);
    void setAudioPaused(bool paused);
    bool audioPaused() const;

    void fillRenderFrame(RenderFrame& frame) const;
    // Visible UI elements; events the window reports for them come back in the next frame input.
    void fillUiFrame(UiFrame& frame);
    // The object path behind a widget id of the last UI frame (empty when there is none).
    std::string uiWidgetPath(std::uint32_t id) const { return ui_.widgetPath(id); }
    // What the UI is laid out for: the window's screen, or 1280 x 720 headless.
    const UiScreen& uiScreen() const { return ui_.screen(); }
    void noteSteeringRead() { ui_.noteSteeringRead(); }
    Handle<GameObject> uiFocus() const { return ui_.focus(); }
    UiSystem& ui() { return ui_; }
    // Removed during the scene, the object bursts where it stood (drawn only: fillRenderFrame).
    void watchBurst(Handle<GameObject> object, Vec3 at) { burstWatch_.emplace_back(object, at); }
    const UiSystem& ui() const { return ui_; }
    std::string dump(const DumpOptions& options) const;

private:
    // The game went to the background (FrameInput::background): every held key lets go, and each
    // hidden panel with a background key has that key tapped (a pause panel opens behind it).
    void enterBackground();
    // The UI system's host (engine/core/ui_bridge.cpp).
    GameObject* uiObject(Handle<GameObject> h) const override;
    UiPart uiPart(const GameObject& o) const override;
    void forEachUiObject(const std::function<void(const GameObject&)>& f) const override;
    std::uint64_t uiRevision() const override;
    const std::vector<Handle<GameObject>>& uiRoots() const override;
    std::string uiPath(const GameObject& o) const override;
    Handle<GameObject> uiFindPath(std::string_view path) const override;
    bool uiKeyDown(Key k) const override;
    bool uiKeyUp(Key k) const override;
    bool uiKeyHeld(Key k) const override;
    bool uiSoundPaused() const override;
    void uiTapKey(Key k) override;
    void uiCall(const UiBinding& binding, const char* control) override;
    void uiSound(Handle<AudioClip> clip) override;
    void uiLog(LogLevel level, std::string_view text) override;
    void uiScriptFault(const std::string& what) override;
    bool uiOwnEvent(const UiEvent& e) override;
    // The ad service's host (engine/core/ads_bridge.cpp).
    Behaviour* adListener(RawHandle behaviour) const override;
    void adQueue(std::function<void()> notification) override;
    void adGuarded(Behaviour* listener, std::string_view hook, const std::function<void()>& fn) override;
    void adLog(LogLevel level, std::string_view text) override;
    void pushMovedToPhysics();
    void pullFromPhysics();
    template <class F>
    void forEachActiveBehaviour(F&& f);
    void runStarts();
    void advanceClock();
    void stepPhysics();
    void deliverPhysicsEvents();
    void runUpdates(bool late);
    void endOfFrame();
    void replaceScene(int index, std::shared_ptr<const SceneDef> def);
    void dropPhysics();
    std::shared_ptr<const SceneDef> sceneDef(int index, std::string& error);

    static constexpr std::uint64_t kSaveRetryFrames = 60;

    LiveEngine live_{*this};  // first in, last out: the world's handles name this engine throughout
    const Registry& registry_;
    LogSystem& log_;
    std::unique_ptr<PrefsStore> prefs_;
    std::optional<std::string> scriptFault_;
    PendingSaves saves_{*prefs_};
    std::unique_ptr<AudioDevice> audio_;
    EngineOptions options_;
    World world_{live_.serial()};
    std::unique_ptr<PhysicsWorld> physics_;
    Scheduler scheduler_;
    InputState input_;
    SceneListDef sceneList_;
    std::vector<std::shared_ptr<const SceneDef>> sceneDefs_;
    std::shared_ptr<const SceneDef> activeDef_;
    UiSystem ui_{*this};
    double runSeconds_ = 0;  // the frames' own time since the run began
    // Objects that burst when removed, each with where it was at the end of the last frame; and
    // the bursts under way, drawn by the frames' own time so they play on while a level is frozen.
    struct Burst {
        Vec3 at;
        double start = 0;
    };
    std::vector<std::pair<Handle<GameObject>, Vec3>> burstWatch_;
    std::vector<Burst> bursts_;
    std::vector<std::function<void()>> notifications_;
    std::vector<std::function<void()>> notificationsDue_;  // this frame's, while they go out
    std::vector<Handle<GameObject>> changedScratch_;       // taken from the world each frame
    AdService ads_{*this};
    std::string adsGameId_;
    bool settingsRead_ = false;

    float timeScale_ = 1;
    float dt_ = 0;
    double gameTime_ = 0;
    double frameGameTime_ = 0;  // what the clock advanced by this frame
    double physicsAccumulator_ = 0;
    float fixedStep_ = 0.02f;
    int maxSteps_ = 5;
    float physicsMs_ = 0;
    std::uint64_t frame_ = 0;
    int activeIndex_ = -1;
    std::optional<int> pendingLoad_;
    bool quitRequested_ = false;
    Behaviour* running_ = nullptr;
    std::set<std::string, std::less<>> missingClips_;
    std::size_t builtObjects_ = 0;         // the scene's own, templates included
    std::set<std::string> refusedSpawns_;  // template and spawning class, told once a scene
    std::uint32_t uiVoice_ = 0;
};

}  // namespace barrage
