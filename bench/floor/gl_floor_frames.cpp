/*
 * Draws benchmark frames with bare OpenGL ES into an off-screen target, then copies the colour to
 * the default frame buffer. Programs and vertex arrays are made once, at creation; the target is
 * made on the first frame and again when the size changes. A frame runs begin, its own draw if it
 * has one, then blit, and is skipped when begin finds the target incomplete. Swapping the window
 * is left to the caller.
 */
#include "bench/floor/gl_floor_frames.h"

#include <cmath>

namespace barrage::bench {

namespace {

// The game's sphere points: the same square about the centre's image, so both shade the same pixels.
constexpr const char* kPointVertex = R"(#version 300 es
layout(location = 0) in vec4 aSphere;
uniform mat4 uView;
uniform mat4 uProjection;
uniform float uPixelsPerUnit;
void main() {
    vec3 center = (uView * vec4(aSphere.xyz, 1.0)).xyz;
    float r = aSphere.w;
    float d2 = dot(center, center);
    float z = -center.z;
    float reach = r * d2 / (z * max(z * sqrt(max(d2 - r * r, 0.0)) - length(center.xy) * r, 1e-6));
    gl_PointSize = 2.0 * reach * uPixelsPerUnit + 1.0;
    gl_Position = uProjection * vec4(center, 1.0);
}
)";

constexpr const char* kPointFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() {
    vec2 c = gl_PointCoord - 0.5;
    if (dot(c, c) > 0.25) discard;
    fragColor = vec4(1.0, 0.9, 0.1, 1.0);
}
)";

// Needs no vertex buffer: IDs 0, 1, 2 give corners (0,0), (2,0), (0,2), so positions (-1,-1),
// (3,-1), (-1,3), one triangle that covers the whole viewport. Its depth is 1.0, the far plane.
constexpr const char* kQuadVertex = R"(#version 300 es
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

constexpr const char* kQuadFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(0.6, 0.8, 1.0, 1.0); }
)";

// Returns 0 on failure, with the shader already deleted, so link() has only successes to clean up.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != 0) return shader;
    glDeleteShader(shader);
    return 0;
}

GLuint link(const char* vertex, const char* fragment) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    GLuint program = 0;
    if (vs != 0 && fs != 0) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok == 0) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Shaders still attached to a program are only marked here; GL frees them when the program
    // goes.
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return program;
}

}  // namespace

// When init() fails, the half-built object is destroyed on return; that works because GL's delete
// calls ignore the name 0 its unset members hold.
std::unique_ptr<GlFloor> GlFloor::create(std::string& error) {
    std::unique_ptr<GlFloor> floor(new GlFloor());
    if (!floor->init(error)) return nullptr;
    return floor;
}

bool GlFloor::init(std::string& error) {
    pointProgram_ = link(kPointVertex, kPointFragment);
    quadProgram_ = link(kQuadVertex, kQuadFragment);
    if (pointProgram_ == 0 || quadProgram_ == 0) {
        error = "the floor's shaders do not build";
        return false;
    }
    pointView_ = glGetUniformLocation(pointProgram_, "uView");
    pointProjection_ = glGetUniformLocation(pointProgram_, "uProjection");
    pointPixelsPerUnit_ = glGetUniformLocation(pointProgram_, "uPixelsPerUnit");
    glGenVertexArrays(1, &pointVao_);
    glGenBuffers(1, &pointBuffer_);
    glBindVertexArray(pointVao_);
    glBindBuffer(GL_ARRAY_BUFFER, pointBuffer_);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment along with the layout, so points()
    // can refill that buffer each frame without setting the attribute again.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Has no attributes, as the quad's shader works from gl_VertexID alone.
    glGenVertexArrays(1, &quadVao_);
    return true;
}

GlFloor::~GlFloor() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    const GLuint buffers[2] = {color_, depth_};
    glDeleteRenderbuffers(2, buffers);
    glDeleteBuffers(1, &pointBuffer_);
    glDeleteVertexArrays(1, &pointVao_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteProgram(pointProgram_);
    glDeleteProgram(quadProgram_);
}

// Leaves the target bound and cleared, and returns false when it cannot be drawn to. The depth
// test is not set here, so each draw must leave it off for the next.
bool GlFloor::begin(int width, int height) {
    if (framebuffer_ == 0 || width != width_ || height != height_) {
        if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
        const GLuint old[2] = {color_, depth_};
        glDeleteRenderbuffers(2, old);
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    // glClear obeys the scissor box and the depth mask, so both are reset before it.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glClearColor(0.85f, 0.92f, 1.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlFloor::blit() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlFloor::clearAndBlit(int width, int height) {
    if (begin(width, height)) blit();
}

void GlFloor::points(const std::vector<float>& spheres, const FloorCamera& camera, int width, int height) {
    if (!begin(width, height)) return;
    // Column-major; the view mirrors z, as GL looks along -z.
    const float view[16] = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -camera.eye[0], -camera.eye[1], camera.eye[2], 1};
    // The cotangent of half the vertical angle: 60 degrees gives 1 / tan(30°), about 1.732.
    const float f = 1.0f / std::tan(camera.fovDegrees * 0.5f * 3.14159265f / 180.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height > 0 ? height : 1);
    const float zNear = 0.1f, zFar = 1000.0f;
    const float projection[16] = {f / aspect,
                                  0,
                                  0,
                                  0,
                                  0,
                                  f,
                                  0,
                                  0,
                                  0,
                                  0,
                                  (zFar + zNear) / (zNear - zFar),
                                  -1,
                                  0,
                                  0,
                                  2 * zFar * zNear / (zNear - zFar),
                                  0};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glUseProgram(pointProgram_);
    // With the default eye z of -28, a sphere at z = 5 lands at -5 - 28 = -33, in front of the
    // camera.
    glUniformMatrix4fv(pointView_, 1, GL_FALSE, view);
    glUniformMatrix4fv(pointProjection_, 1, GL_FALSE, projection);
    // Turns a size at unit distance into pixels: at 60 degrees and 720 lines, 1.732 * 360 is about
    // 624. The width gives the same scale, since the projection divides x by the aspect.
    glUniform1f(pointPixelsPerUnit_, f * static_cast<float>(height) * 0.5f);
    glBindBuffer(GL_ARRAY_BUFFER, pointBuffer_);
    // Replacing the whole store each frame lets the driver supply fresh memory instead of waiting
    // for draws that still read the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spheres.size() * sizeof(float)), spheres.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(pointVao_);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(spheres.size() / 4));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // fullScreenQuad() relies on this: its depth of 1.0 equals the cleared depth and would fail
    // GL_LESS everywhere.
    glDisable(GL_DEPTH_TEST);
    blit();
}

void GlFloor::fullScreenQuad(int width, int height) {
    if (!begin(width, height)) return;
    glUseProgram(quadProgram_);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    blit();
}

}  // namespace barrage::bench
