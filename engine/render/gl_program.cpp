/*
 * Turns a pair of GLSL sources into a linked program, or into a one-line reason for the failure.
 * buildProgram() compiles the vertex stage, then the fragment stage, and links them. Each step
 * that fails deletes what was made before it, so a caller that gets 0 has nothing to free. The
 * caller owns a program that is returned and must delete it.
 */
#include "engine/render/gl_program.h"

#include <vector>

namespace barrage {

namespace {

// Driver logs run over several lines; a reason is one.
std::string oneLine(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\r') {
            // A run of line breaks becomes one space, and breaks at the start become none:
            // "a\r\nb" gives "a b".
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += *c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? "(no log)" : out;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so the text is terminated even when GL reports a length of 0 and
    // writes nothing.
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return oneLine(text.data());
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return oneLine(text.data());
}

GLuint compile(GLenum stage, const char* source, const std::string& what, std::string& error) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log belongs to the shader object, so it is read before the shader is deleted.
        error = what + " does not compile: " + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string& error) {
    const std::string base = std::string("the ") + name + " shader";
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, base + " (vertex)", error);
    if (vs == 0) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, base + " (fragment)", error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it. GL frees it when the program goes, so
    // buildProgram() has no shader names left to track whether or not the link succeeds.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = base + " does not link: " + programLog(program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace barrage
