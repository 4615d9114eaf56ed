/*
 * Uploads each ImGui draw list and splits its commands into runs of triangles, switching between a
 * textured and a solid program. create builds both programs and the one vertex array they share;
 * draw sets viewport, blending, scissor and projection, walks the lists in order and unbinds what
 * it bound. Order matters throughout, since ImGui paints back to front with blending and no depth
 * test.
 */
#include "engine/window/ui_painter.h"

#include <cstddef>
#include <cstdint>

#include <imgui.h>

#include "engine/render/gl_program.h"
#include "engine/render/scene_shaders.h"

namespace barrage {

namespace {

constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

constexpr const char* kTexturedFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// Colour stays at location 2 although no uv is read, so both programs use the same attribute
// pointers and a switch of program needs no new vertex setup.
constexpr const char* kSolidVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// ImDrawIdx is 16 bits by default but can be configured as 32, and the GL type has to match its
// size.
constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;

// Points the three attributes into the vertex buffer, starting at firstVertex. The vertex array
// and GL_ARRAY_BUFFER must be bound first, since glVertexAttribPointer records into the one and
// from the other.
void pointAttributes(std::size_t firstVertex) {
    const auto base = static_cast<std::uintptr_t>(firstVertex * sizeof(ImDrawVert));
    constexpr GLsizei stride = sizeof(ImDrawVert);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(ImDrawVert, uv)));
    // The colour is four packed bytes; GL_TRUE scales them so that 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(base + offsetof(ImDrawVert, col)));
}

}  // namespace

std::unique_ptr<UiPainter> UiPainter::create(std::string& error) {
    std::unique_ptr<UiPainter> painter(new UiPainter());
    painter->textured_.program = buildProgram("ui", kVertex, kTexturedFragment, error);
    if (painter->textured_.program == 0) return nullptr;
    painter->solid_.program = buildProgram("ui solid", kSolidVertex, shaders::kVertexColorFragment, error);
    if (painter->solid_.program == 0) return nullptr;
    for (Program* p : {&painter->textured_, &painter->solid_}) {
        p->projection = glGetUniformLocation(p->program, "uProjection");
        // A program with no active uTexture gets -1 here, which draw takes to mean that there is
        // no sampler to set.
        p->texture = glGetUniformLocation(p->program, "uTexture");
    }
    glGenVertexArrays(1, &painter->vao_);
    glGenBuffers(1, &painter->vertices_);
    glGenBuffers(1, &painter->indices_);
    glBindVertexArray(painter->vao_);
    glBindBuffer(GL_ARRAY_BUFFER, painter->vertices_);
    // The element buffer binding is stored in the vertex array, so draw gets it back by binding
    // vao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, painter->indices_);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    pointAttributes(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() == GL_NO_ERROR) return painter;
    error = "the UI's buffers could not be set up in OpenGL";
    return nullptr;
}

UiPainter::~UiPainter() {
    // Names still zero, left by a create that stopped early, are ignored by glDeleteBuffers.
    const GLuint buffers[2] = {vertices_, indices_};
    glDeleteBuffers(2, buffers);
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (textured_.program != 0) glDeleteProgram(textured_.program);
    if (solid_.program != 0) glDeleteProgram(solid_.program);
}

void UiPainter::draw(const ImDrawData& data) {
    const float scaleX = data.FramebufferScale.x, scaleY = data.FramebufferScale.y;
    const int width = static_cast<int>(data.DisplaySize.x * scaleX);
    const int height = static_cast<int>(data.DisplaySize.y * scaleY);
    // A minimised window has no size, and going on would divide by zero in the projection.
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour blends by source alpha, while the target's alpha gathers coverage: alpha 0.5 drawn
    // over 0.5 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    const float l = data.DisplayPos.x, r = l + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = t + data.DisplaySize.y;
    // Written column by column, it maps ImGui's top left origin to clip space: on an 800 by 600
    // display at origin 0, (0, 0) goes to (-1, 1) and (800, 600) to (1, -1).
    const float projection[16] = {
        2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
    for (const Program* p : {&textured_, &solid_}) {
        glUseProgram(p->program);
        glUniformMatrix4fv(p->projection, 1, GL_FALSE, projection);
        if (p->texture >= 0) glUniform1i(p->texture, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    // An exact comparison is enough, because ImGui copies this same uv into the vertices of its
    // solid shapes.
    const auto plain = [&](const ImDrawVert& v) { return v.uv.x == white.x && v.uv.y == white.y; };
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size * sizeof(ImDrawVert)),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.IdxBuffer.Size * sizeof(ImDrawIdx)), list.IdxBuffer.Data,
                     GL_STREAM_DRAW);
        std::size_t pointedAt = 0;
        pointAttributes(0);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback != nullptr) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - data.DisplayPos.x) * scaleX;
            const float y0 = (cmd.ClipRect.y - data.DisplayPos.y) * scaleY;
            const float x1 = (cmd.ClipRect.z - data.DisplayPos.x) * scaleX;
            const float y1 = (cmd.ClipRect.w - data.DisplayPos.y) * scaleY;
            if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
            // GL measures the scissor box from the bottom edge: at height 600, a clip from y 100
            // to 150 becomes y 450 with height 50.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(height - y1), static_cast<GLsizei>(x1 - x0),
                      static_cast<GLsizei>(y1 - y0));
            // ES 3.0 has no draw call that takes a base vertex, so the attribute pointers are
            // moved instead, and only when the offset changes.
            if (cmd.VtxOffset != pointedAt) {
                pointAttributes(cmd.VtxOffset);
                pointedAt = cmd.VtxOffset;
            }
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // Runs of whole triangles, each drawn by the program its kind needs, in their order.
            const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
            // Indices count from the command's VtxOffset, so reading vertices here needs the same
            // base as the attribute pointers.
            const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
            std::size_t start = 0;
            bool runPlain = false;
            const auto flush = [&](std::size_t end) {
                if (end <= start) return;
                glUseProgram(runPlain ? solid_.program : textured_.program);
                // start counts within the command, while GL wants a byte offset from the beginning
                // of the index buffer.
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - start), kIndexType,
                               reinterpret_cast<const void*>((cmd.IdxOffset + start) * sizeof(ImDrawIdx)));
            };
            // Triangles that are textured, solid, solid, textured flush at 3 and 9, and the last
            // run goes out after the loop: three draws in painting order. One corner off the white
            // pixel makes the whole triangle textured.
            for (std::size_t i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const bool p = plain(vtx[idx[i]]) && plain(vtx[idx[i + 1]]) && plain(vtx[idx[i + 2]]);
                if (i == 0) {
                    runPlain = p;
                } else if (p != runPlain) {
                    flush(i);
                    start = i;
                    runPlain = p;
                }
            }
            flush(cmd.ElemCount);
        }
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace barrage
