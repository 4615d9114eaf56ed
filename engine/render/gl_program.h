#pragma once
// Compiling and linking GLSL ES 3.00 programs, with the driver's log on failure.
#include <string>

#include <GLES3/gl3.h>

namespace barrage {

// The linked program, or 0 with the reason in `error`.
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string& error);

}  // namespace barrage
