#pragma once
// GLSL ES 3.00 sources of the scene renderer.

namespace barrage::shaders {

// Per vertex: position, normal. Per instance: model matrix (four columns) and colour.
inline constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 m = mat3(model);
    // Normals of a rotated, scaled shape: R * S^-1 * n equals M * S^-2 * n, and the squared scale
    // of each axis is the squared length of its column. Cheaper than an inverse per vertex.
    vec3 invScale2 = vec3(1.0 / max(dot(m[0], m[0]), 1e-12),
                          1.0 / max(dot(m[1], m[1]), 1e-12),
                          1.0 / max(dot(m[2], m[2]), 1e-12));
    vNormal = m * (aNormal * invScale2);
    vColor = aColor;
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToSun;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
out vec4 fragColor;
const float kSun = 0.8;
const float kAmbient = 0.45;
void main() {
    vec3 n = normalize(vNormal);
    float lambert = max(dot(n, uToSun), 0.0);
    vec3 sky = mix(uSkyBottom, uSkyTop, n.y * 0.5 + 0.5);
    fragColor = vec4(vColor.rgb * (kSun * lambert + kAmbient * sky), 1.0);
}
)";

// One triangle that covers the screen; no vertex data.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out float vHeight;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 clip = corner * 2.0 - 1.0;
    vHeight = corner.y;
    gl_Position = vec4(clip, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in float vHeight;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uSkyBottom, uSkyTop, clamp(vHeight, 0.0, 1.0)), 1.0);
}
)";

}  // namespace barrage::shaders
