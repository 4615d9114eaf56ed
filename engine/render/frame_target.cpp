/*
 * Holds the colour and depth renderbuffers a frame is drawn into. A frame calls begin, draws, then
 * calls copyToWindow; readRgb may follow at any later time, since the target keeps its pixels
 * until it is drawn into again or resized. A framebuffer name of 0 means there is no target, and
 * that is how begin and readRgb recognise one that was released or failed. All calls, the
 * destructor included, need the GL context current.
 */
#include "engine/render/frame_target.h"

namespace barrage {

FrameTarget::~FrameTarget() { release(); }

// Zeroing the names and sizes lets this run repeatedly, and makes the next begin allocate afresh.
void FrameTarget::release() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (color_ != 0) glDeleteRenderbuffers(1, &color_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = color_ = depth_ = 0;
    width_ = height_ = 0;
    drawn_ = false;
}

bool FrameTarget::begin(int width, int height, std::string& error) {
    // A window without area still gets a 1 x 1 target, because a framebuffer with zero-sized
    // attachments is not complete.
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    if (framebuffer_ == 0 || width != width_ || height != height_) {
        release();
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            error = "the frame buffer is incomplete (status " + std::to_string(status) + ")";
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Dropping the half-made target leaves framebuffer_ at 0, so the next begin tries
            // again instead of binding it.
            release();
            return false;
        }
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    drawn_ = true;
    return true;
}

void FrameTarget::copyToWindow() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination have the same size, so this is a pixel for pixel copy.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool FrameTarget::readRgb(std::vector<std::uint8_t>& pixels, int& width, int& height) const {
    if (!drawn_ || framebuffer_ == 0) return false;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    width = width_;
    height = height_;
    pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    // GL's rows run bottom up.
    for (int y = 0; y < height_; ++y) {
        // With a height of 3, output row 0 is read from GL row 2 and output row 2 from GL row 0.
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(height_ - 1 - y) * width_ * 4;
        std::uint8_t* dst = pixels.data() + static_cast<std::size_t>(y) * width_ * 3;
        for (int x = 0; x < width_; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return true;
}

}  // namespace barrage
