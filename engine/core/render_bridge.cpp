// The scene as drawing sees it: the plain frame handed to the window each frame.
#include "engine/core/engine.h"
#include "engine/render/blob_shadows.h"

namespace barrage {

namespace {
template <class F>
void visitActive(const World& w, const std::vector<Handle<GameObject>>& list, F&& f) {
    for (const auto& h : list) {
        const GameObject* o = w.object(h);
        if (!o || !o->activeSelf()) continue;
        f(*o);
        visitActive(w, o->children(), f);
    }
}
}  // namespace

void Engine::fillRenderFrame(RenderFrame& frame) const {
    frame.items.clear();
    frame.shadows.clear();
    bool haveCamera = false;
    if (activeDef_) {
        frame.skyTop = activeDef_->skyTop;
        frame.skyBottom = activeDef_->skyBottom;
    }
    visitActive(world_, world_.roots(), [&](const GameObject& o) {
        if (!haveCamera)
            if (const Camera* c = world_.part<Camera>(o)) {
                frame.camera.position = o.position();
                frame.camera.rotation = o.rotation().usable();
                frame.camera.fovDegrees = c->fieldOfViewDegrees();
                haveCamera = true;
            }
        if (const Renderer* r = world_.part<Renderer>(o)) {
            frame.items.push_back({r->mesh(), o.position(), o.rotation().usable(), world_.worldScale(o), r->color()});
            const std::uint32_t body = world_.part<RigidBody>(o) ? world_.physicsId(o) : 0;
            BlobShadow shadow;
            if (body && physics_ && frame.shadows.size() < kMostShadows &&
                blobShadowBelow(*physics_, body, o.position(), frame.items.back().scale, shadow))
                frame.shadows.push_back(shadow);
        }
    });
}

}  // namespace barrage
