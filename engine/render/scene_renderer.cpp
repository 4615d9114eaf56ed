/*
 * Draws one RenderFrame with OpenGL ES in a fixed order: sky, instanced meshes, sphere impostors,
 * trails, shadows. create runs init, which builds the programs, meshes and buffers once; draw then
 * sorts the frame's items into CPU batches and uploads each batch just before its draw call.
 * Opaque things come first and write depth, so the blended trails and shadows can be tested
 * against them. The batch vectors are members that are cleared and refilled, which keeps their
 * memory from frame to frame. The float counts per record at the top must agree with the attribute
 * layouts set up in init and with the order in which the batches are filled.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/render/gl_program.h"
#include "engine/render/render_math.h"
#include "engine/render/scene_shaders.h"

namespace barrage {

namespace {

constexpr float kNear = 0.1f;
constexpr float kFar = 1000.0f;
constexpr int kInstanceFloats = 20;  // model matrix, colour
// A matrix attribute takes four locations in a row, so the model matrix fills 2 to 5 and the
// colour follows at 6. Locations 0 and 1 are the mesh's position and normal.
constexpr GLuint kModelAttribute = 2;
constexpr GLuint kColorAttribute = 6;
constexpr int kImpostorFloats = 8;     // centre, radius, colour
constexpr int kShadowFloats = 5;       // centre, radius, strength
constexpr int kTrailVertexFloats = 7;  // position, colour
// A trail's base: its half width against the body's radius, and how opaque it starts.
constexpr float kTrailWidth = 0.8f;
constexpr float kTrailAlpha = 0.6f;

// Round shapes whose curve spans fewer pixels than these get the coarser meshes.
constexpr float kTinyRadiusPx = 6;
constexpr float kSmallRadiusPx = 24;

void setColorUniform(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

// Index into meshes_ and batches_, with the detail levels of one kind side by side: kind 2 at
// Small (1) is 2 * 3 + 1 = 7. draw divides by kMeshDetails to get the kind back, so the two must
// change together.
std::size_t slot(std::size_t kind, MeshDetail detail) {
    return kind * kMeshDetails + static_cast<std::size_t>(detail);
}

// `eye`: the item's position in eye space; `pixelsPerUnit`: screen pixels of one unit at depth 1.
MeshDetail detailFor(const DrawItem& item, Vec3 eye, float pixelsPerUnit) {
    // init uploads other shapes at Full only; a coarser level would pick a slot that has no mesh.
    if (!isRound(item.mesh)) return MeshDetail::Full;
    const float sx = std::fabs(item.scale.x), sy = std::fabs(item.scale.y), sz = std::fabs(item.scale.z);
    // The unit shapes have radius 0.5. For the round shapes other than spheres only x and z widen
    // the curve, while y just stretches them along their axis.
    const float radius = 0.5f * std::max(sx, item.mesh == ShapeKind::Sphere ? std::max(sy, sz) : sz);
    const float depth = -eye.z;
    // The eye is inside or beside the shape, or the shape is behind it. Leaving here also keeps
    // the division below away from zero and negative depths.
    if (depth <= radius) return MeshDetail::Full;
    // A radius of 0.5 at depth 50 with 1000 pixels per unit gives 10 pixels, which lies between
    // the two limits and picks Small.
    const float px = radius * pixelsPerUnit / depth;
    return px < kTinyRadiusPx ? MeshDetail::Tiny
                              : (px < kSmallRadiusPx ? MeshDetail::Small : MeshDetail::Full);
}

// The sphere's on-screen radius in pixels when `item` may stand in as an impostor, or -1: only
// spheres of one scale on all axes (rotation does not show on them), with the eye well outside.
float impostorRadiusPx(const DrawItem& item, Vec3 eye, float pixelsPerUnit) {
    if (item.mesh != ShapeKind::Sphere) return -1;
    const float sx = std::fabs(item.scale.x), sy = std::fabs(item.scale.y), sz = std::fabs(item.scale.z);
    const float most = std::max(sx, std::max(sy, sz));
    // The tolerance is relative to the size, so rounding in the scale does not disqualify large
    // spheres.
    if (most - std::min(sx, std::min(sy, sz)) > 1e-4f * most) return -1;
    const float radius = 0.5f * most, depth = -eye.z;
    // Within one diameter of the eye plane the sphere stays a mesh.
    if (depth <= 2 * radius) return -1;
    return radius * pixelsPerUnit / depth;
}

// The impostor vertex shader's point size for a sphere of `radius` at `eye`.
float impostorPointPx(Vec3 eye, float radius, float pixelsPerUnit) {
    // The outline of an off-centre sphere reaches further on the side away from the screen's
    // middle. With t the angle of the centre from the view axis and a the sphere's angular radius,
    // reach is tan(t + a) - tan(t), written out without trigonometry. On the axis at depth 5 with
    // radius 3 it is 3 * 25 / (5 * (5 * 4)) = 0.75, where radius / depth would give only 0.6 and
    // cut the rim off.
    const float d2 = dot(eye, eye), z = -eye.z;
    const float xy = std::sqrt(eye.x * eye.x + eye.y * eye.y);
    // The inner floor keeps the divisor positive when the outer edge swings to 90 degrees or more
    // from the axis; the result is then a very large size instead of a negative one.
    const float reach =
        radius * d2 /
        (z * std::max(z * std::sqrt(std::max(d2 - radius * radius, 0.0f)) - xy * radius, 1e-6f));
    // Doubled because a point is a square around its centre and must cover the farther side.
    return 2 * reach * pixelsPerUnit;
}

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::create(std::string& error) {
    std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
    // On failure the renderer is destroyed here, and its destructor frees what init had already
    // made.
    if (!renderer->init(error)) return nullptr;
    return renderer;
}

bool SceneRenderer::init(std::string& error) {
    // GL keeps errors until they are read. Draining old ones first means the glGetError checks
    // during setup report only what setup did.
    while (glGetError() != GL_NO_ERROR) {
    }
    lit_.program = buildProgram("lit", shaders::kLitVertex, shaders::kLitFragment, error);
    if (lit_.program == 0) return false;
    // draw uses this program for the shapes that are not round and lit_ for the round ones.
    facet_.program = buildProgram("facet", shaders::kFacetVertex, shaders::kVertexColorFragment, error);
    if (facet_.program == 0) return false;
    for (LitProgram* p : {&lit_, &facet_}) {
        p->viewProjection = glGetUniformLocation(p->program, "uViewProjection");
        p->toSun = glGetUniformLocation(p->program, "uToSun");
        p->skyTop = glGetUniformLocation(p->program, "uSkyTop");
        p->skyBottom = glGetUniformLocation(p->program, "uSkyBottom");
    }
    skyProgram_ = buildProgram("sky", shaders::kSkyVertex, shaders::kVertexColorFragment, error);
    if (skyProgram_ == 0) return false;
    skyTop_ = glGetUniformLocation(skyProgram_, "uSkyTop");
    skyBottom_ = glGetUniformLocation(skyProgram_, "uSkyBottom");
    // Has no attributes enabled: the sky is drawn as three vertices that no buffer feeds, yet the
    // draw still gets a vertex array of its own.
    glGenVertexArrays(1, &skyVao_);

    // Kind 0 has no mesh, and draw skips items of that kind.
    for (std::size_t kind = 1; kind < kMeshKinds; ++kind) {
        const auto shape = static_cast<ShapeKind>(kind);
        for (int detail = 0; detail < kMeshDetails; ++detail) {
            const auto level = static_cast<MeshDetail>(detail);
            // Shapes that look the same at every level are stored once, under Full, which is the
            // level detailFor returns for them.
            if (level != MeshDetail::Full && !isRound(shape)) continue;
            if (!uploadMesh(meshes_[slot(kind, level)], buildMesh(shape, level))) {
                error = "a mesh could not be loaded into OpenGL";
                return false;
            }
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stops at the first step that fails, so `error` keeps that step's reason.
    return initImpostors(error) && initTrails(error) && initShadows(error);
}

bool SceneRenderer::initTrails(std::string& error) {
    trailProgram_ = buildProgram("trail", shaders::kTrailVertex, shaders::kVertexColorFragment, error);
    if (trailProgram_ == 0) return false;
    trailViewProjection_ = glGetUniformLocation(trailProgram_, "uViewProjection");
    glGenVertexArrays(1, &trailVao_);
    glGenBuffers(1, &trailVertices_);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailVertices_);
    constexpr GLsizei stride = kTrailVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    // The colour starts 12 bytes into each 28-byte vertex and carries its own alpha, so opacity
    // can run from the base to the tip.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // One check at the end is enough, since an error raised by any call above stays set until it
    // is read.
    if (glGetError() == GL_NO_ERROR) return true;
    error = "the trails could not be set up in OpenGL";
    return false;
}

// A triangle a trail: its base across the body, facing the eye, mostly hidden by the body; its tip
// where the body was. Behind what stands in front of it, and blended over what lies behind.
void SceneRenderer::drawTrails(const Mat4& viewProjection, Vec3 eye, const RenderFrame& frame) {
    trailBatch_.clear();
    for (const Trail& t : frame.trails) {
        const Vec3 along = t.head - t.end;
        // Perpendicular both to the trail and to the line towards the eye, so the base is seen at
        // its full width from wherever the camera is.
        const Vec3 side = cross(along, eye - t.head);
        const float length = side.length();
        // Zero when the head and the end coincide or when the eye looks exactly along the trail.
        // There is no width direction then, and the division below would fail.
        if (length <= 0) continue;
        // Gives the offset from the middle to each end of the base: a body of radius 0.5 gets 0.4
        // on either side.
        const Vec3 s = side * (kTrailWidth * t.radius / length);
        const Vec3 a = t.head + s, b = t.head - s;
        const Color& c = t.color;
        // Three vertices of seven floats. The tip has the same colour with alpha 0, so
        // interpolation fades the tail out along its length.
        trailBatch_.insert(trailBatch_.end(),
                           {a.x, a.y, a.z,         c.r,     c.g,     c.b,     kTrailAlpha, b.x, b.y, b.z, c.r,
                            c.g, c.b, kTrailAlpha, t.end.x, t.end.y, t.end.z, c.r,         c.g, c.b, 0});
    }
    // Every trail may have been skipped above even though the frame had some.
    if (trailBatch_.empty()) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test is still on from draw, but nothing is written, so crossing trails blend and
    // the shadows drawn afterwards are not hidden by them.
    glDepthMask(GL_FALSE);
    glUseProgram(trailProgram_);
    glUniformMatrix4fv(trailViewProjection_, 1, GL_FALSE, viewProjection.m.data());
    glBindBuffer(GL_ARRAY_BUFFER, trailVertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(trailBatch_.size() * sizeof(float)),
                 trailBatch_.data(), GL_STREAM_DRAW);
    glBindVertexArray(trailVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trailBatch_.size() / kTrailVertexFloats));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

bool SceneRenderer::initShadows(std::string& error) {
    shadowProgram_ = buildProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error);
    if (shadowProgram_ == 0) return false;
    shadowViewProjection_ = glGetUniformLocation(shadowProgram_, "uViewProjection");
    glGenVertexArrays(1, &shadowVao_);
    glGenBuffers(1, &shadowInstances_);
    glBindVertexArray(shadowVao_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
    constexpr GLsizei stride = kShadowFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    // A divisor of 1 advances the record once per instance, so all four corners of a quad read the
    // same shadow and no corner buffer is needed.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() == GL_NO_ERROR) return true;
    error = "the drop shadows could not be set up in OpenGL";
    return false;
}

// Over everything drawn so far, so the depth test hides a shadow behind what stands in front of
// it; blended, and writing no depth, so shadows that overlap both show.
void SceneRenderer::drawShadows(const Mat4& viewProjection, const RenderFrame& frame) {
    shadowBatch_.clear();
    for (const BlobShadow& s : frame.shadows)
        shadowBatch_.insert(shadowBatch_.end(), {s.position.x, s.position.y, s.position.z, s.radius,
                                                 std::clamp(s.strength, 0.0f, 1.0f)});
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Pulls the blobs slightly towards the viewer in depth. At a distance the small lift above the
    // ground can fall below the depth buffer's precision, and disc and ground would flicker
    // through each other.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, viewProjection.m.data());
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowBatch_.size() * sizeof(float)),
                 shadowBatch_.data(), GL_STREAM_DRAW);
    glBindVertexArray(shadowVao_);
    // Every shadow adds exactly one record to the batch, so the frame's count is also the instance
    // count.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(frame.shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

bool SceneRenderer::initImpostors(std::string& error) {
    const char* sources[2][2] = {{shaders::kImpostorVertex, shaders::kImpostorFragment},
                                 {shaders::kSmallImpostorVertex, shaders::kSmallImpostorFragment}};
    // The order matters: drawImpostors pairs program 0 with the exact batch and program 1 with the
    // small one.
    for (std::size_t i = 0; i < impostorPrograms_.size(); ++i) {
        ImpostorProgram& p = impostorPrograms_[i];
        p.program = buildProgram("impostor", sources[i][0], sources[i][1], error);
        if (p.program == 0) return false;
        // A uniform that a program does not use gets location -1, which GL ignores when it is set.
        // That lets both programs share this list, and drawImpostors tells them apart by `light`.
        p.view = glGetUniformLocation(p.program, "uView");
        p.projection = glGetUniformLocation(p.program, "uProjection");
        p.pixelsPerUnit = glGetUniformLocation(p.program, "uPixelsPerUnit");
        p.pixelToRay = glGetUniformLocation(p.program, "uPixelToRay");
        p.depth = glGetUniformLocation(p.program, "uDepth");
        p.toSun = glGetUniformLocation(p.program, "uToSun");
        p.up = glGetUniformLocation(p.program, "uUp");
        p.skyTop = glGetUniformLocation(p.program, "uSkyTop");
        p.skyBottom = glGetUniformLocation(p.program, "uSkyBottom");
        p.tiles = glGetUniformLocation(p.program, "uTiles");
        p.tileSize = glGetUniformLocation(p.program, "uTileSize");
        p.light = glGetUniformLocation(p.program, "uLight");
    }
    glGenTextures(1, &sphereLight_);
    glBindTexture(GL_TEXTURE_2D, sphereLight_);
    // Only reserves the storage; drawImpostors fills it when the first small impostors appear.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSphereLightWidth, kSphereLightHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. This texture has none and would count as
    // incomplete without a filter set here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLfloat pointSizes[2] = {1, 1};
    // The upper end of the range is the largest point the driver will draw; wantsImpostor leaves
    // bigger spheres to the meshes.
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
    maxPointPx_ = pointSizes[1];
    glGenVertexArrays(1, &impostorVao_);
    glGenBuffers(1, &impostorPoints_);
    glBindVertexArray(impostorVao_);
    glBindBuffer(GL_ARRAY_BUFFER, impostorPoints_);
    constexpr GLsizei stride = kImpostorFloats * sizeof(float);
    // Each record is two groups of four floats: centre with radius, then colour. There is no
    // divisor, as each record is one point.
    for (GLuint attribute = 0; attribute < 2; ++attribute) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(attribute * 4 * sizeof(float)));
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (glGetError() == GL_NO_ERROR) return true;
    error = "the sphere impostors could not be set up in OpenGL";
    return false;
}

bool SceneRenderer::wantsImpostor(const DrawItem& item, Vec3 eye, const Mat4& viewProjection,
                                  float pixelsPerUnit, float mostRadiusPx) const {
    const float px = impostorRadiusPx(item, eye, pixelsPerUnit);
    // A limit of 0 turns impostors off, because no radius in pixels is below it.
    if (px < 0 || px >= mostRadiusPx) return false;
    // A point whose centre leaves the screen is dropped whole (GL clips points by their centre),
    // so spheres across the edge stay meshes.
    const Vec3 clip = viewProjection.transformPoint(item.position);
    // For a perspective projection clip w is the depth in front of the eye. transformPoint does
    // not return w, so it is taken from the eye position, and |x| <= w and |y| <= w mean the
    // centre is on screen.
    const float w = -eye.z;
    if (std::fabs(clip.x) > w || std::fabs(clip.y) > w) return false;
    // A point larger than the driver's maximum would be clamped and show a cropped sphere.
    return impostorPointPx(eye, 0.5f * std::fabs(item.scale.x), pixelsPerUnit) <= maxPointPx_;
}

int SceneRenderer::drawImpostors(const Mat4& view, const Mat4& projection, Vec3 toSun,
                                 const RenderFrame& frame, int width, int height, float pixelsPerUnit) {
    // The view's 3 x 3 part is a rotation with z mirrored, so directions keep their length.
    const Vec3 toSunEye{view.at(0, 0) * toSun.x + view.at(0, 1) * toSun.y + view.at(0, 2) * toSun.z,
                        view.at(1, 0) * toSun.x + view.at(1, 1) * toSun.y + view.at(1, 2) * toSun.z,
                        view.at(2, 0) * toSun.x + view.at(2, 1) * toSun.y + view.at(2, 2) * toSun.z};
    // The world's up is (0, 1, 0), so turning it into eye space just picks the view matrix's
    // second column.
    const Vec3 upEye{view.at(0, 1), view.at(1, 1), view.at(2, 1)};
    // Half the extent of the view at depth 1, across and upwards.
    const float invX = 1 / projection.at(0, 0), invY = 1 / projection.at(1, 1);
    int calls = 0;
    glDisable(GL_CULL_FACE);
    // Both counts are taken before the small batch is appended below; afterwards impostorBatch_
    // holds the two together.
    const std::size_t exact = impostorBatch_.size() / kImpostorFloats;
    const std::size_t small = smallImpostorBatch_.size() / kImpostorFloats;
    if (small > 0) {
        // The key gathers the inputs of the light texture: sun and up in eye space, sky colours
        // and field of view. While the camera does not turn and these stay the same, the pixels
        // from an earlier frame are reused.
        const SphereLightKey key{toSunEye, upEye, frame.skyTop, frame.skyBottom, invX, invY};
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sphereLight_);
        if (!sphereLightBuilt_ || !(key == sphereLightKey_)) {
            buildSphereLight(key, sphereLightPixels_);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSphereLightWidth, kSphereLightHeight, GL_RGBA,
                            GL_UNSIGNED_BYTE, sphereLightPixels_.data());
            sphereLightKey_ = key;
            sphereLightBuilt_ = true;
        }
    }
    // One upload serves both programs, with the exact spheres in front. With 3 exact and 2 small
    // ones the first draw takes points 0 to 2 and the second starts at 3.
    impostorBatch_.insert(impostorBatch_.end(), smallImpostorBatch_.begin(), smallImpostorBatch_.end());
    glBindBuffer(GL_ARRAY_BUFFER, impostorPoints_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(impostorBatch_.size() * sizeof(float)),
                 impostorBatch_.data(), GL_STREAM_DRAW);
    glBindVertexArray(impostorVao_);
    const std::size_t counts[2] = {exact, small};
    GLint first = 0;
    for (std::size_t i = 0; i < impostorPrograms_.size(); ++i) {
        if (counts[i] == 0) continue;
        const ImpostorProgram& p = impostorPrograms_[i];
        glUseProgram(p.program);
        glUniformMatrix4fv(p.view, 1, GL_FALSE, view.m.data());
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, projection.m.data());
        glUniform1f(p.pixelsPerUnit, pixelsPerUnit);
        // The program with a light texture reads its shading from there, so it gets the tile
        // layout; the other one gets the sun, sky and depth terms to work with.
        if (p.light >= 0) {
            glUniform2f(p.tiles, kSphereLightTilesX, kSphereLightTilesY);
            glUniform2f(p.tileSize, 1.0f / kSphereLightTilesX, 1.0f / kSphereLightTilesY);
            glUniform1i(p.light, 0);
        } else {
            // For a pixel position x from 0 to width, x * 2 * invX / width - invX runs from -invX
            // at the left edge through 0 in the middle to invX at the right; y works the same way.
            glUniform4f(p.pixelToRay, 2 * invX / static_cast<float>(width),
                        2 * invY / static_cast<float>(height), invX, invY);
            // At distance d in front of the eye the projection gives a depth of -P22 + P23 / d in
            // -1..1. Mapped to 0..1 that is the first value here plus the second divided by d.
            glUniform2f(p.depth, 0.5f - 0.5f * projection.at(2, 2), 0.5f * projection.at(2, 3));
            glUniform3f(p.toSun, toSunEye.x, toSunEye.y, toSunEye.z);
            glUniform3f(p.up, upEye.x, upEye.y, upEye.z);
            setColorUniform(p.skyTop, frame.skyTop);
            setColorUniform(p.skyBottom, frame.skyBottom);
        }
        glDrawArrays(GL_POINTS, first, static_cast<GLsizei>(counts[i]));
        // Moves on by the points just drawn, so the next program starts where its own records
        // begin.
        first += static_cast<GLint>(counts[i]);
        ++calls;
    }
    if (small > 0) glBindTexture(GL_TEXTURE_2D, 0);
    return calls;
}

bool SceneRenderer::uploadMesh(GpuMesh& mesh, const MeshData& data) {
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vertices);
    glGenBuffers(1, &mesh.indices);
    glGenBuffers(1, &mesh.instances);
    glBindVertexArray(mesh.vao);

    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));

    // The vertex array remembers this buffer for the instance attributes now, although it has no
    // storage yet; draw gives it new contents without setting the pointers again.
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
    // The matrix goes in as four columns of four floats, the order in which Mat4 stores them and
    // draw copies them.
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(kModelAttribute + column);
        glVertexAttribPointer(kModelAttribute + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(column * 4 * sizeof(float)));
        glVertexAttribDivisor(kModelAttribute + column, 1);
    }
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(16 * sizeof(float)));
    glVertexAttribDivisor(kColorAttribute, 1);

    // The index buffer binding belongs to the bound vertex array, so this must happen before the
    // array is unbound, and the index buffer must not be unbound ahead of it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

SceneRenderer::~SceneRenderer() {
    for (GpuMesh& mesh : meshes_) {
        // Slots init never filled, such as coarse levels of flat shapes, or never reached because
        // it failed, have nothing to free.
        if (mesh.vao == 0) continue;
        const GLuint buffers[3] = {mesh.vertices, mesh.indices, mesh.instances};
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &mesh.vao);
    }
    if (trailVertices_ != 0) glDeleteBuffers(1, &trailVertices_);
    if (trailVao_ != 0) glDeleteVertexArrays(1, &trailVao_);
    if (trailProgram_ != 0) glDeleteProgram(trailProgram_);
    if (shadowInstances_ != 0) glDeleteBuffers(1, &shadowInstances_);
    if (shadowVao_ != 0) glDeleteVertexArrays(1, &shadowVao_);
    if (shadowProgram_ != 0) glDeleteProgram(shadowProgram_);
    if (sphereLight_ != 0) glDeleteTextures(1, &sphereLight_);
    if (impostorPoints_ != 0) glDeleteBuffers(1, &impostorPoints_);
    if (impostorVao_ != 0) glDeleteVertexArrays(1, &impostorVao_);
    for (const ImpostorProgram& p : impostorPrograms_)
        if (p.program != 0) glDeleteProgram(p.program);
    if (skyVao_ != 0) glDeleteVertexArrays(1, &skyVao_);
    if (skyProgram_ != 0) glDeleteProgram(skyProgram_);
    for (const LitProgram* p : {&lit_, &facet_})
        if (p->program != 0) glDeleteProgram(p->program);
}

// Returns the number of draw calls counted for the frame. State that matters is set here and not
// assumed, so whatever drew before may leave its own behind.
int SceneRenderer::draw(const RenderFrame& frame, int width, int height) {
    int calls = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    // glClear obeys both the scissor box and the depth mask, so these are reset before clearing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(frame.skyBottom.r, frame.skyBottom.g, frame.skyBottom.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // With the depth test off no depth is written either, so everything drawn later covers the
    // sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    setColorUniform(skyTop_, frame.skyTop);
    setColorUniform(skyBottom_, frame.skyBottom);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++calls;

    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const Mat4 view = viewMatrix(frame.camera.position, frame.camera.rotation);
    const Mat4 projection = perspective(frame.camera.fovDegrees, aspect, kNear, kFar);
    const Mat4 viewProjection = projection * view;
    // Pixels covered by one unit at depth 1. At 60 degrees and a height of 1080 the projection
    // term is about 1.732, which gives about 935.
    const float pixelsPerUnit = projection.at(1, 1) * static_cast<float>(height) * 0.5f;

    for (auto& batch : batches_) batch.clear();
    impostorBatch_.clear();
    smallImpostorBatch_.clear();
    for (const DrawItem& item : frame.items) {
        const auto kind = static_cast<std::size_t>(item.mesh);
        // Keeps kinds without a mesh, or outside the table, from indexing past the batches.
        if (kind == 0 || kind >= kMeshKinds) continue;
        const Vec3 eye = view.transformPoint(item.position);
        if (wantsImpostor(item, eye, viewProjection, pixelsPerUnit, frame.impostorRadiusPx)) {
            // Below the limit for tiny meshes a sphere goes to the cheaper program that reads its
            // light from a texture; larger ones are shaded exactly.
            auto& batch = impostorRadiusPx(item, eye, pixelsPerUnit) < kTinyRadiusPx ? smallImpostorBatch_
                                                                                     : impostorBatch_;
            batch.insert(batch.end(),
                         {item.position.x, item.position.y, item.position.z, 0.5f * std::fabs(item.scale.x),
                          item.color.r, item.color.g, item.color.b, item.color.a});
            continue;
        }
        const Mat4 model = modelMatrix(item.position, item.rotation, item.scale);
        auto& batch = batches_[slot(kind, detailFor(item, eye, pixelsPerUnit))];
        // The matrix and then the colour, in the order of the instance attributes from uploadMesh.
        batch.insert(batch.end(), model.m.begin(), model.m.end());
        batch.insert(batch.end(), {item.color.r, item.color.g, item.color.b, item.color.a});
    }
    // sunDirection is the way the light travels, while shading needs the direction towards the
    // sun.
    const Vec3 toSun = normalized(-frame.sunDirection);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view mirrors z (left-handed world, right-handed GL), which turns outward faces clockwise.
    glFrontFace(GL_CW);
    // Uniform values stay with their program, so setting them once here covers every batch below,
    // however often the loop switches programs.
    for (const LitProgram* p : {&lit_, &facet_}) {
        glUseProgram(p->program);
        glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, viewProjection.m.data());
        glUniform3f(p->toSun, toSun.x, toSun.y, toSun.z);
        setColorUniform(p->skyTop, frame.skyTop);
        setColorUniform(p->skyBottom, frame.skyBottom);
    }
    for (std::size_t i = 0; i < kSlots; ++i) {
        const auto& batch = batches_[i];
        if (batch.empty()) continue;
        glUseProgram(isRound(static_cast<ShapeKind>(i / kMeshDetails)) ? lit_.program : facet_.program);
        const GpuMesh& mesh = meshes_[i];
        const auto bytes = static_cast<GLsizeiptr>(batch.size() * sizeof(float));
        glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
        // A fresh store each frame, so the driver need not wait for last frame's draw.
        glBufferData(GL_ARRAY_BUFFER, bytes, batch.data(), GL_STREAM_DRAW);
        glBindVertexArray(mesh.vao);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(batch.size() / kInstanceFloats));
        ++calls;
    }
    // Impostors are opaque and write depth, so they must come before the blended passes that test
    // against it.
    if (!impostorBatch_.empty() || !smallImpostorBatch_.empty())
        calls += drawImpostors(view, projection, toSun, frame, width, height, pixelsPerUnit);
    if (!frame.trails.empty()) {
        drawTrails(viewProjection, frame.camera.position, frame);
        ++calls;
    }
    if (!frame.shadows.empty()) {
        drawShadows(viewProjection, frame);
        ++calls;
    }
    // Puts back GL's default state for whatever draws next. Culling and the clockwise front face
    // in particular would make ordinary counter-clockwise geometry vanish.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    return calls;
}

}  // namespace barrage
