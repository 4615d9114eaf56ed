#pragma once
// GLSL ES 3.00 sources of the scene renderer.

namespace barrage::shaders {

// What the lit and the facet vertex shaders share. Per vertex: position, normal. Per instance:
// model matrix (four columns) and colour.
#define BARRAGE_INSTANCE_INPUTS                 \
    "layout(location = 0) in vec3 aPosition;\n" \
    "layout(location = 1) in vec3 aNormal;\n"   \
    "layout(location = 2) in vec4 aModel0;\n"   \
    "layout(location = 3) in vec4 aModel1;\n"   \
    "layout(location = 4) in vec4 aModel2;\n"   \
    "layout(location = 5) in vec4 aModel3;\n"   \
    "layout(location = 6) in vec4 aColor;\n"    \
    "uniform mat4 uViewProjection;\n"
// The model matrix and, in `normal`, the normal of a rotated, scaled shape: R * S^-1 * n equals
// M * S^-2 * n, and the squared scale of each axis is the squared length of its column. Cheaper
// than an inverse per vertex.
#define BARRAGE_INSTANCE_NORMAL                                   \
    "mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);\n"    \
    "mat3 m = mat3(model);\n"                                     \
    "vec3 invScale2 = vec3(1.0 / max(dot(m[0], m[0]), 1e-12),\n"  \
    "                      1.0 / max(dot(m[1], m[1]), 1e-12),\n"  \
    "                      1.0 / max(dot(m[2], m[2]), 1e-12));\n" \
    "vec3 normal = m * (aNormal * invScale2);\n"

inline constexpr const char* kLitVertex = "#version 300 es\n" BARRAGE_INSTANCE_INPUTS R"(out vec3 vNormal;
out vec4 vColor;
void main() {
)" BARRAGE_INSTANCE_NORMAL R"(
    vNormal = normal;
    vColor = aColor;
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

// The light of the sun and the sky on a unit normal, per pixel (lit) or per vertex (facet).
#define BARRAGE_SUN_AND_SKY                                       \
    "uniform vec3 uToSun;\n"                                      \
    "uniform vec3 uSkyTop;\n"                                     \
    "uniform vec3 uSkyBottom;\n"                                  \
    "const float kSun = 0.8;\n"                                   \
    "const float kAmbient = 0.45;\n"                              \
    "vec3 sunAndSky(vec3 n) {\n"                                  \
    "    float lambert = max(dot(n, uToSun), 0.0);\n"             \
    "    vec3 sky = mix(uSkyBottom, uSkyTop, n.y * 0.5 + 0.5);\n" \
    "    return kSun * lambert + kAmbient * sky;\n"               \
    "}\n"

inline constexpr const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
)" BARRAGE_SUN_AND_SKY R"(void main() {
    fragColor = vec4(vColor.rgb * sunAndSky(normalize(vNormal)), 1.0);
}
)";

// Shapes with flat faces (boxes, planes): every vertex of a face has the face's normal, so the light
// is the same across it and is worked out per vertex; the pixels only take the colour on
// (kVertexColorFragment), which llvmpipe shades several times cheaper than the lit fragment.
inline constexpr const char* kFacetVertex =
    "#version 300 es\n" BARRAGE_INSTANCE_INPUTS BARRAGE_SUN_AND_SKY R"(out vec4 vColor;
void main() {
)" BARRAGE_INSTANCE_NORMAL R"(
    vColor = vec4(aColor.rgb * sunAndSky(normalize(normal)), 1.0);
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

// Spheres as impostors: one point per sphere, its centre and radius (world) and colour. A point
// costs llvmpipe one vertex and no triangle setup, where an instanced quad or mesh costs a draw of
// its own per instance. The point is the smallest square about the centre's image that holds the
// sphere's outline: seen at angle t off the axis with angular radius a, the outline reaches
// tan(t + a) - tan(t) = sin a / (cos t cos(t + a)) from it at depth 1, which in eye coordinates is
// r d^2 / (z (z sqrt(d^2 - r^2) - |xy| r)). impostorPointPx() in the renderer and the sphere light
// pictures use the same sum.
#define BARRAGE_IMPOSTOR_POINT                                                                          \
    "vec3 center = (uView * vec4(aSphere.xyz, 1.0)).xyz;\n"                                             \
    "float r = aSphere.w;\n"                                                                            \
    "float d2 = dot(center, center);\n"                                                                 \
    "float z = -center.z;\n"                                                                            \
    "float reach = r * d2 / (z * max(z * sqrt(max(d2 - r * r, 0.0)) - length(center.xy) * r, 1e-6));\n" \
    "gl_PointSize = 2.0 * reach * uPixelsPerUnit;\n"                                                    \
    "gl_Position = uProjection * vec4(center, 1.0);\n"

// Spheres large on screen: each pixel casts the eye's ray at the sphere, lights the point it meets
// as the lit shader does and writes that point's depth, so they cut boxes and each other as meshes do.
inline constexpr const char* kImpostorVertex =
    "#version 300 es\n"
    R"(layout(location = 0) in vec4 aSphere;
layout(location = 1) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
uniform float uPixelsPerUnit;
flat out vec3 vCenter;
flat out vec2 vRadius;  // r, 1 / r
flat out vec3 vColor;
void main() {
)" BARRAGE_IMPOSTOR_POINT R"(
    vCenter = center;
    vRadius = vec2(r, 1.0 / r);
    vColor = aColor.rgb;
}
)";

// Light and sky come in eye space, so the normal needs no turning back into the world.
inline constexpr const char* kImpostorFragment = R"(#version 300 es
precision highp float;
flat in vec3 vCenter;
flat in vec2 vRadius;
flat in vec3 vColor;
uniform vec4 uPixelToRay;  // eye ray (x, y, -1) of a pixel: xy * uPixelToRay.xy - uPixelToRay.zw
uniform vec2 uDepth;       // window depth at eye distance t along -z: uDepth.x + uDepth.y / t
uniform vec3 uToSun;       // eye space
uniform vec3 uUp;          // eye space
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
out vec4 fragColor;
const float kSun = 0.8;
const float kAmbient = 0.45;
void main() {
    vec3 ray = vec3(gl_FragCoord.xy * uPixelToRay.xy - uPixelToRay.zw, -1.0);
    float a = dot(ray, ray);
    float middle = dot(ray, vCenter) / a;
    // From the centre to the ray's nearest point: better conditioned than the quadratic's
    // b^2 - ac when the sphere is small and far.
    vec3 off = vCenter - ray * middle;
    float inside = vRadius.x * vRadius.x - dot(off, off);
    if (inside < 0.0) discard;
    float t = middle - sqrt(inside / a);
    vec3 n = (ray * t - vCenter) * vRadius.y;
    float lambert = max(dot(n, uToSun), 0.0);
    vec3 sky = mix(uSkyBottom, uSkyTop, dot(n, uUp) * 0.5 + 0.5);
    fragColor = vec4(vColor * (kSun * lambert + kAmbient * sky), 1.0);
    gl_FragDepth = clamp(uDepth.x + uDepth.y / t, 0.0, 1.0);
}
)";

// Spheres small on screen: the picture of a tiny sphere seen from the point's part of the screen
// (sphere_light.h) gives outline and light, and the sphere lies whole at the depth of its nearest
// point, writing none per pixel, so llvmpipe tests depth before shading. Where one cuts into
// something the two kinds differ by a pixel or two; elsewhere by a level or two of colour.
inline constexpr const char* kSmallImpostorVertex =
    "#version 300 es\n"
    R"(layout(location = 0) in vec4 aSphere;
layout(location = 1) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
uniform float uPixelsPerUnit;
uniform vec2 uTiles;
flat out vec2 vTile;   // the corner of the picture in the atlas
flat out vec3 vColor;  // doubled: the atlas holds half the light
void main() {
)" BARRAGE_IMPOSTOR_POINT R"(
    vec2 tile = clamp(floor((gl_Position.xy / gl_Position.w * 0.5 + 0.5) * uTiles), vec2(0.0), uTiles - 1.0);
    vTile = tile / uTiles;
    vColor = aColor.rgb * 2.0;
    vec4 nearest = uProjection * vec4(center * (1.0 - r * inversesqrt(d2)), 1.0);
    gl_Position.z = nearest.z / nearest.w * gl_Position.w;
}
)";

inline constexpr const char* kSmallImpostorFragment = R"(#version 300 es
precision mediump float;
flat in vec2 vTile;
flat in vec3 vColor;
uniform vec2 uTileSize;  // one picture's share of the atlas
uniform sampler2D uLight;
out vec4 fragColor;
void main() {
    vec4 light = texture(uLight, vTile + gl_PointCoord * uTileSize);
    if (light.a < 0.5) discard;
    fragColor = vec4(vColor * light.rgb, 1.0);
}
)";

#undef BARRAGE_IMPOSTOR_POINT

// One triangle that covers the screen; no vertex data. The gradient is linear in screen height, so
// the corners carry its colours (the off-screen one extrapolated) and the fragment shader only passes
// the interpolated colour on: llvmpipe draws such a shader on its fast path, several times cheaper
// than one that mixes per pixel.
inline constexpr const char* kSkyVertex = R"(#version 300 es
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
out vec4 vColor;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vec2 clip = corner * 2.0 - 1.0;
    vColor = vec4(mix(uSkyBottom, uSkyTop, corner.y), 1.0);
    gl_Position = vec4(clip, 1.0, 1.0);
}
)";

// Passes the interpolated colour on: the sky's and the trails' fragments, on llvmpipe's fast path.
inline constexpr const char* kVertexColorFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Trails: three corners each, colour and fade from the vertices (drawn with kVertexColorFragment).
inline constexpr const char* kTrailVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Blob shadows: one flat square per shadow (corners from the vertex id, no vertex data), lying
// on the ground about its centre, dark in the middle and fading to nothing at its rim.
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec4 aShadow;  // centre, radius
layout(location = 1) in float aStrength;
uniform mat4 uViewProjection;
out vec2 vCorner;
out float vStrength;
void main() {
    vCorner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vStrength = aStrength;
    vec3 p = aShadow.xyz + vec3(vCorner.x, 0.0, vCorner.y) * aShadow.w;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in float vStrength;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    if (d >= 1.0) discard;
    fragColor = vec4(0.04, 0.04, 0.08, vStrength * (1.0 - smoothstep(0.45, 1.0, d)));
}
)";

}  // namespace barrage::shaders
