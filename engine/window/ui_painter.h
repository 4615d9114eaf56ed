#pragma once
// Draws ImGui's draw lists as its OpenGL back end does, except that runs of triangles that only
// take the font atlas's white pixel (every panel, button and frame) are drawn by a shader that
// passes the vertex colour on, with no texture lookup: llvmpipe shades such pixels several times
// cheaper, and menus are mostly such pixels. Text still samples the atlas. Needs a current GL ES
// 3.0 context for its whole life.
#include <memory>
#include <string>

#include <GLES3/gl3.h>

struct ImDrawData;

namespace barrage {

class UiPainter {
public:
    static std::unique_ptr<UiPainter> create(std::string& error);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    void draw(const ImDrawData& data);

private:
    UiPainter() = default;
    struct Program {
        GLuint program = 0;
        GLint projection = -1, texture = -1;
    };
    Program textured_, solid_;
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0;
};

}  // namespace barrage
