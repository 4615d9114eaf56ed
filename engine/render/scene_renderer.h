#pragma once
// Draws a RenderFrame: the sky gradient, then every item lit by the sun and the sky, one
// instanced draw call per mesh kind. Needs a current GL ES 3.0 context for its whole life.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "engine/render/mesh_builder.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_math.h"
#include "engine/render/sphere_light.h"

namespace barrage {

class SceneRenderer {
public:
    // Null, with the reason, when the shaders do not build.
    static std::unique_ptr<SceneRenderer> create(std::string& error);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Into the bound framebuffer, `width` x `height` pixels. Returns the draw calls it made.
    int draw(const RenderFrame& frame, int width, int height);

private:
    SceneRenderer() = default;
    bool init(std::string& error);

    static constexpr std::size_t kMeshKinds = 6;  // indexed by ShapeKind
    // One per mesh kind and detail level (only round kinds use more than the full one).
    static constexpr std::size_t kSlots = kMeshKinds * kMeshDetails;
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
    };
    bool uploadMesh(GpuMesh& mesh, const MeshData& data);
    bool initImpostors(std::string& error);
    bool wantsImpostor(const DrawItem& item, Vec3 eye, const Mat4& viewProjection, float pixelsPerUnit,
                       float mostRadiusPx) const;
    // Returns the draw calls it made.
    int drawImpostors(const Mat4& view, const Mat4& projection, Vec3 toSun, const RenderFrame& frame,
                      int width, int height, float pixelsPerUnit);
    bool initTrails(std::string& error);
    void drawTrails(const Mat4& viewProjection, Vec3 eye, const RenderFrame& frame);
    bool initShadows(std::string& error);
    void drawShadows(const Mat4& viewProjection, const RenderFrame& frame);
    std::array<GpuMesh, kSlots> meshes_{};
    std::array<std::vector<float>, kSlots> batches_;  // per-instance data, reused each frame
    // Small spheres: centre, radius and colour each, drawn as one point each; those that write
    // their exact depth per pixel first, then those that lie whole at their nearest point's depth.
    std::vector<float> impostorBatch_, smallImpostorBatch_;
    struct ImpostorProgram {
        GLuint program = 0;
        GLint view = -1, projection = -1, pixelsPerUnit = -1, pixelToRay = -1, depth = -1, toSun = -1,
              up = -1, skyTop = -1, skyBottom = -1, tiles = -1, tileSize = -1, light = -1;
    };
    std::array<ImpostorProgram, 2> impostorPrograms_{};  // ray-cast, looked up
    GLuint impostorVao_ = 0, impostorPoints_ = 0;
    // The small spheres' pictures, rebuilt when what they show changes.
    GLuint sphereLight_ = 0;
    SphereLightKey sphereLightKey_{};
    bool sphereLightBuilt_ = false;
    std::vector<std::uint8_t> sphereLightPixels_;
    float maxPointPx_ = 1;
    // Trails: three corners of position and colour each.
    std::vector<float> trailBatch_;
    GLuint trailProgram_ = 0, trailVao_ = 0, trailVertices_ = 0;
    GLint trailViewProjection_ = -1;
    // Blob shadows: centre, radius and strength each.
    std::vector<float> shadowBatch_;
    GLuint shadowProgram_ = 0, shadowVao_ = 0, shadowInstances_ = 0;
    GLint shadowViewProjection_ = -1;
    // Lit per pixel (round shapes) and per vertex (flat-faced ones), with the same uniforms.
    struct LitProgram {
        GLuint program = 0;
        GLint viewProjection = -1, toSun = -1, skyTop = -1, skyBottom = -1;
    };
    LitProgram lit_, facet_;
    GLuint skyProgram_ = 0, skyVao_ = 0;
    GLint skyTop_ = -1, skyBottom_ = -1;
};

}  // namespace barrage
