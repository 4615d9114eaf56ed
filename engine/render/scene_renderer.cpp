#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/gl_program.h"
#include "engine/render/render_math.h"
#include "engine/render/scene_shaders.h"

namespace barrage {

namespace {

constexpr float kNear = 0.1f;
constexpr float kFar = 1000.0f;
constexpr int kInstanceFloats = 20;  // model matrix, colour
constexpr GLuint kModelAttribute = 2;
constexpr GLuint kColorAttribute = 6;

// Round shapes whose curve spans fewer pixels than these get the coarser meshes.
constexpr float kTinyRadiusPx = 6;
constexpr float kSmallRadiusPx = 24;

void setColorUniform(GLint location, const Color& c) {
    glUniform3f(location, c.r, c.g, c.b);
}

std::size_t slot(std::size_t kind, MeshDetail detail) {
    return kind * kMeshDetails + static_cast<std::size_t>(detail);
}

// `eye`: the item's position in eye space; `pixelsPerUnit`: screen pixels of one unit at depth 1.
MeshDetail detailFor(const DrawItem& item, Vec3 eye, float pixelsPerUnit) {
    if (!isRound(item.mesh)) return MeshDetail::Full;
    const float sx = std::fabs(item.scale.x), sy = std::fabs(item.scale.y), sz = std::fabs(item.scale.z);
    const float radius = 0.5f * std::max(sx, item.mesh == ShapeKind::Sphere ? std::max(sy, sz) : sz);
    const float depth = -eye.z;
    if (depth <= radius) return MeshDetail::Full;
    const float px = radius * pixelsPerUnit / depth;
    return px < kTinyRadiusPx ? MeshDetail::Tiny
                              : (px < kSmallRadiusPx ? MeshDetail::Small : MeshDetail::Full);
}

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::create(std::string& error) {
    std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
    if (!renderer->init(error)) return nullptr;
    return renderer;
}

bool SceneRenderer::init(std::string& error) {
    while (glGetError() != GL_NO_ERROR) {
    }
    litProgram_ = buildProgram("lit", shaders::kLitVertex, shaders::kLitFragment, error);
    if (litProgram_ == 0) return false;
    skyProgram_ = buildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, error);
    if (skyProgram_ == 0) return false;
    viewProjection_ = glGetUniformLocation(litProgram_, "uViewProjection");
    toSun_ = glGetUniformLocation(litProgram_, "uToSun");
    litSkyTop_ = glGetUniformLocation(litProgram_, "uSkyTop");
    litSkyBottom_ = glGetUniformLocation(litProgram_, "uSkyBottom");
    skyTop_ = glGetUniformLocation(skyProgram_, "uSkyTop");
    skyBottom_ = glGetUniformLocation(skyProgram_, "uSkyBottom");
    glGenVertexArrays(1, &skyVao_);

    for (std::size_t kind = 1; kind < kMeshKinds; ++kind) {
        const auto shape = static_cast<ShapeKind>(kind);
        for (int detail = 0; detail < kMeshDetails; ++detail) {
            const auto level = static_cast<MeshDetail>(detail);
            if (level != MeshDetail::Full && !isRound(shape)) continue;
            if (!uploadMesh(meshes_[slot(kind, level)], buildMesh(shape, level))) {
                error = "a mesh could not be loaded into OpenGL";
                return false;
            }
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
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

    glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
    constexpr GLsizei stride = kInstanceFloats * sizeof(float);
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
        if (mesh.vao == 0) continue;
        const GLuint buffers[3] = {mesh.vertices, mesh.indices, mesh.instances};
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &mesh.vao);
    }
    if (skyVao_ != 0) glDeleteVertexArrays(1, &skyVao_);
    if (skyProgram_ != 0) glDeleteProgram(skyProgram_);
    if (litProgram_ != 0) glDeleteProgram(litProgram_);
}

int SceneRenderer::draw(const RenderFrame& frame, int width, int height) {
    int calls = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(frame.skyBottom.r, frame.skyBottom.g, frame.skyBottom.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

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
    const float pixelsPerUnit = projection.at(1, 1) * static_cast<float>(height) * 0.5f;

    for (auto& batch : batches_) batch.clear();
    for (const DrawItem& item : frame.items) {
        const auto kind = static_cast<std::size_t>(item.mesh);
        if (kind == 0 || kind >= kMeshKinds) continue;
        const Mat4 model = modelMatrix(item.position, item.rotation, item.scale);
        auto& batch =
            batches_[slot(kind, detailFor(item, view.transformPoint(item.position), pixelsPerUnit))];
        batch.insert(batch.end(), model.m.begin(), model.m.end());
        batch.insert(batch.end(), {item.color.r, item.color.g, item.color.b, item.color.a});
    }
    const Vec3 toSun = normalized(-frame.sunDirection);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view mirrors z (left-handed world, right-handed GL), which turns outward faces clockwise.
    glFrontFace(GL_CW);
    glUseProgram(litProgram_);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, viewProjection.m.data());
    glUniform3f(toSun_, toSun.x, toSun.y, toSun.z);
    setColorUniform(litSkyTop_, frame.skyTop);
    setColorUniform(litSkyBottom_, frame.skyBottom);
    for (std::size_t i = 0; i < kSlots; ++i) {
        const auto& batch = batches_[i];
        if (batch.empty()) continue;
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
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    return calls;
}

}  // namespace barrage
