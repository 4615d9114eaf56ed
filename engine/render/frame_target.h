#pragma once
// The frame is drawn into an off-screen colour + depth target and copied to the window, so the
// last frame can still be read back (screenshots) after it has been presented.
#include <cstdint>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

namespace barrage {

class FrameTarget {
public:
    FrameTarget() = default;
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // Makes the target `width` x `height` (reallocating only on a change) and binds it for drawing.
    bool begin(int width, int height, std::string& error);
    // Copies the target to the window's framebuffer and leaves that bound.
    void copyToWindow();
    // Top row first, RGB; false before anything was drawn.
    bool readRgb(std::vector<std::uint8_t>& pixels, int& width, int& height) const;
    bool drawn() const { return drawn_; }

private:
    void release();
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool drawn_ = false;
};

}  // namespace barrage
