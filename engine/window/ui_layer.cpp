#include "engine/window/ui_layer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <GLES3/gl3.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/ui/ui_placement.h"
#include "engine/window/stats_overlay.h"
#include "engine/window/ui_painter.h"
#include "engine/window/ui_theme.h"
#include "engine/window/ui_widgets.h"

namespace barrage {

namespace {

// Whole file into ImGui's allocator (the atlas takes ownership); null unless it looks like a font,
// because ImGui asserts on data it cannot parse.
void* readFontFile(const std::string& path, int& size) {
    if (path.empty()) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    void* data = nullptr;
    // ftell gives -1 on failure, which this test drops along with short files, so the length is
    // never negative when converted and the four-byte comparisons below stay inside the buffer.
    if (length >= 12) {
        data = ImGui::MemAlloc(static_cast<std::size_t>(length));
        if (std::fread(data, 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length)) {
            ImGui::MemFree(data);
            data = nullptr;
        }
    }
    std::fclose(file);
    if (data == nullptr) return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // memcmp rather than a string comparison, because the first signature contains zero bytes.
    const bool known = std::memcmp(bytes, "\x00\x01\x00\x00", 4) == 0 || std::memcmp(bytes, "true", 4) == 0 ||
                       std::memcmp(bytes, "OTTO", 4) == 0;
    if (!known) {
        ImGui::MemFree(data);
        return nullptr;
    }
    size = static_cast<int>(length);
    return data;
}

void applyStyle() {
    ImGuiStyle& style = ImGui::GetStyle();
    style.FrameRounding = theme::kCornerRadius;
    style.GrabRounding = theme::kCornerRadius;
    style.WindowRounding = 6;
    style.FrameBorderSize = 0;
    style.ButtonTextAlign = ImVec2(0.5f, 0.5f);
    style.DisabledAlpha = 0.9f;  // disabled controls carry their own grey colours
}

}  // namespace

std::unique_ptr<UiLayer> UiLayer::create(SDL_Window* window, void* glContext, const std::string& fontPath,
                                         const std::function<void(const std::string&)>& notice,
                                         std::string& error) {
    std::unique_ptr<UiLayer> layer(new UiLayer());
    IMGUI_CHECKVERSION();
    layer->context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(layer->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    applyStyle();
    if (!layer->loadFont(fontPath) && notice)
        notice("no usable UI font at \"" + fontPath + "\"; the UI uses the built-in font");
    layer->platformReady_ = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    if (!layer->platformReady_) {
        error = "the UI could not attach to the window";
        return nullptr;
    }
    layer->rendererReady_ = ImGui_ImplOpenGL3_Init("#version 300 es");
    if (!layer->rendererReady_) {
        error = "the UI could not start drawing with OpenGL ES 3.0";
        return nullptr;
    }
    layer->painter_ = UiPainter::create(error);
    if (!layer->painter_) return nullptr;
    return layer;
}

bool UiLayer::loadFont(const std::string& path) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    int size = 0;
    if (void* data = readFontFile(path, size)) {
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        // Latin-1 and the star a medal is drawn with; the atlas reads the ranges when it is built.
        static const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2605, 0x2605, 0};
        font_ = atlas.AddFontFromMemoryTTF(data, size, theme::kFontRasterPx, &config, kRanges);
        if (font_ != nullptr && atlas.Build()) return true;
        atlas.Clear();
    }
    // The built-in font: small and blurry when scaled up, but always there.
    font_ = atlas.AddFontDefault();
    atlas.Build();
    return false;
}

UiLayer::~UiLayer() {
    if (context_ == nullptr) return;
    ImGui::SetCurrentContext(context_);
    painter_.reset();
    if (rendererReady_) ImGui_ImplOpenGL3_Shutdown();
    if (platformReady_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
}

void UiLayer::showNotice(std::string text, double nowSeconds) {
    constexpr double kNoticeSeconds = 3;
    // A new notice replaces the one showing and restarts the time: called at 10.0, it shows until
    // 13.0. draw compares with its own nowSeconds, so both have to come from the same clock.
    notice_ = std::move(text);
    noticeUntil_ = nowSeconds + kNoticeSeconds;
}

// The wheel over a grid that scrolls moves it; so does the pointer pressed in it and dragged
// further than a tap would wander, and from then until it lets go no button it lifts over is clicked.
void UiLayer::scrollGrids(const UiFrame& ui, float dpScale, std::vector<UiEvent>& events) {
    const ImGuiIO& io = ImGui::GetIO();
    const float dp = std::max(dpScale, 1.0f);
    auto over = [&](const UiWidget& w) {
        const PixelRect r = w.clipped ? intersect(w.rect, w.clip) : w.rect;
        return io.MousePos.x >= r.x && io.MousePos.y >= r.y && io.MousePos.x < r.x + r.w &&
               io.MousePos.y < r.y + r.h;
    };
    const UiWidget* under = nullptr;
    scrollAreas_.clear();
    for (const UiWidget& w : ui.widgets)
        if (w.kind == UiWidget::Kind::Panel && w.scrolls && ui.modal.empty()) {
            scrollAreas_.push_back(
                {UiTarget::Kind::Button, w.id, w.clipped ? intersect(w.rect, w.clip) : w.rect});
            if (over(w)) under = &w;  // the innermost
        }
    if (under != nullptr && io.MouseWheel != 0 && ui.modal.empty())
        events.push_back({UiEvent::Kind::Scroll, under->id, -io.MouseWheel * 64 * dp});
    if (!io.MouseDown[0]) {
        dragGrid_ = 0;
        dragging_ = false;
        return;
    }
    if (io.MouseClicked[0]) {
        dragGrid_ = under != nullptr && ui.modal.empty() ? under->id : 0;
        dragStartY_ = io.MousePos.y;
        dragLastY_ = io.MousePos.y;
        return;
    }
    if (dragGrid_ == 0) return;
    if (!dragging_ && std::fabs(io.MousePos.y - dragStartY_) > 12 * dp) dragging_ = true;
    if (dragging_ && io.MousePos.y != dragLastY_) {
        events.push_back({UiEvent::Kind::Scroll, dragGrid_, dragLastY_ - io.MousePos.y});
        dragLastY_ = io.MousePos.y;
    }
}

void UiLayer::processEvent(const SDL_Event& event) {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplSDL2_ProcessEvent(&event);
}

int UiLayer::draw(const UiFrame& ui, const FrameStats& stats, bool overlay, const PointerState& pointer,
                  const std::vector<std::uint32_t>& held, float dpScale, double nowSeconds,
                  std::vector<UiEvent>& events) {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The back end reads the mouse from SDL's global state, which misses injected pointers; the
    // window tracks the pointer from events and has the last word.
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(pointer.x, pointer.y);
    io.MouseDown[0] = pointer.down;
    ImGui::NewFrame();

    const int width = static_cast<int>(io.DisplaySize.x);
    const int height = static_cast<int>(io.DisplaySize.y);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // Behind every other window and never focused, so it takes no clicks from them.
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("##ui", nullptr, flags);
    ImGui::PopStyleVar(2);
    targets_.clear();
    UiDrawContext context{font_, width,    height, uiScale(width, height), kMinButtonDp * dpScale,
                          &held, &targets_};
    scrollGrids(ui, dpScale, events);
    context.dragging = dragging_;
    auto place = [&](UiWidget widget) {
        if (!widget.placed)
            widget.rect =
                layoutRect(widget.layout, width, height,
                           widget.kind == UiWidget::Kind::Panel || widget.kind == UiWidget::Kind::Label
                               ? 0
                               : context.minButtonPx);
        return widget;
    };
    drawn_.clear();
    for (const auto* list : {&ui.widgets, &ui.modal})
        for (const UiWidget& w : *list) {
            const UiWidget widget = place(w);
            drawn_.push_back(widget.clipped ? intersect(widget.rect, widget.clip) : widget.rect);
        }
    // Under a modal layer the scene's controls take no presses or clicks; releases still come,
    // so a control held when the layer opened is let go.
    const bool modal = !ui.modal.empty();
    std::vector<UiEvent> underModal;
    for (const UiWidget& widget : ui.widgets) drawWidget(place(widget), context, modal ? underModal : events);
    for (const UiEvent& e : underModal)
        if (e.kind == UiEvent::Kind::Release) events.push_back(e);
    ImGui::SetWindowFontScale(1);
    ImGui::End();
    if (modal) {
        targets_.clear();  // fingers reach only the modal layer's controls
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        // In front of the scene's window, which never comes forward: it takes every pointer.
        constexpr ImGuiWindowFlags modalFlags =
            ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;
        ImGui::Begin("##modal", nullptr, modalFlags);
        ImGui::PopStyleVar(2);
        for (const UiWidget& widget : ui.modal) drawWidget(place(widget), context, events);
        ImGui::SetWindowFontScale(1);
        ImGui::End();
    }

    if (overlay) drawStatsOverlay(stats, font_, dpScale, drawn_, insets_);
    if (nowSeconds < noticeUntil_) drawNotice(notice_, font_, dpScale, insets_);
    if (!ui.notice.empty()) drawNoticeLine(ui.notice, font_, dpScale, insets_);

    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    painter_->draw(*data);
    int calls = 0;
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer)
            if (cmd.UserCallback == nullptr && cmd.ElemCount > 0) ++calls;
    return calls;
}

}  // namespace barrage
