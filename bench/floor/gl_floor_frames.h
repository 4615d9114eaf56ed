#pragma once
// The floor under every render figure: frames drawn with bare OpenGL ES 3 and no engine, into the
// same kind of target the game draws into (an RGBA8 colour and 24-bit depth frame buffer) and
// copied to the window the same way, so a ratio against it says what the engine adds. Needs a
// current GL ES 3.0 context for its whole life.
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

namespace barrage::bench {

// A camera at `eye` looking along +z, as the render benchmark's scene is seen.
struct FloorCamera {
    float eye[3] = {0, 8, -28};
    float fovDegrees = 60;
};

class GlFloor {
public:
    // Null, with the reason, when its shaders or target cannot be made.
    static std::unique_ptr<GlFloor> create(std::string& error);
    ~GlFloor();
    GlFloor(const GlFloor&) = delete;
    GlFloor& operator=(const GlFloor&) = delete;

    // The fixed cost of a frame: the target cleared and copied to the window.
    void clearAndBlit(int width, int height);
    // Clear, then spheres (centre and radius each, 4 floats) drawn as one call of points covering
    // the squares the game's sphere points cover, in one flat colour with fixed-function depth,
    // then the copy.
    void points(const std::vector<float>& spheres, const FloorCamera& camera, int width, int height);
    // Clear, one full-screen triangle of a one-line shader, the copy: what a full-screen pass costs.
    void fullScreenQuad(int width, int height);

private:
    GlFloor() = default;
    bool init(std::string& error);
    bool begin(int width, int height);
    void blit();

    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    GLuint pointProgram_ = 0, pointVao_ = 0, pointBuffer_ = 0;
    GLint pointView_ = -1, pointProjection_ = -1, pointPixelsPerUnit_ = -1;
    GLuint quadProgram_ = 0, quadVao_ = 0;
};

}  // namespace barrage::bench
