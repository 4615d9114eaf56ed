// The scene as drawing sees it: the plain frame handed to the window each frame.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/blob_shadows.h"
#include "engine/render/piece_random.h"

namespace barrage {

namespace {
// Depth first, each parent before its children. An inactive object hides its whole subtree, and a
// handle that finds nothing is skipped.
template <class F>
void visitActive(const World& w, const std::vector<Handle<GameObject>>& list, F&& f) {
    for (const auto& h : list) {
        const GameObject* o = w.object(h);
        if (!o || !o->activeSelf()) continue;
        f(*o);
        visitActive(w, o->children(), f);
    }
}

// A burst: a flash that swells and fades, and pieces thrown out and falling, for under a second.
// Each piece's path is a function of its number and the seconds since the burst alone, so equal
// runs draw equal frames.
void addBurst(std::vector<DrawItem>& items, Vec3 at, float seconds) {
    constexpr float kSeconds = 0.9f;
    constexpr int kPieces = 18;
    // Written as a negated comparison so that NaN is turned away along with negative ages.
    if (!(seconds >= 0) || seconds >= kSeconds) return;
    const float left = 1 - seconds / kSeconds;
    if (seconds < 0.35f) {
        // Grows from 1.2 at the start to about 3.65 at 0.35 seconds, where the flash stops.
        const float r = 1.2f + 7 * seconds;
        items.push_back({ShapeKind::Sphere, at, {}, {r, r, r}, {1, 0.62f + 0.3f * left, 0.2f, 1}});
    }
    static const Color kColors[] = {{1, 0.55f, 0.1f, 1}, {0.98f, 0.85f, 0.25f, 1}, {0.25f, 0.25f, 0.28f, 1}};
    for (int i = 0; i < kPieces; ++i) {
        // Made afresh each frame from the piece's number, so the draws below repeat. Their order
        // matters: adding or moving one changes the later values of every piece.
        PieceRandom piece(i);
        const float yaw = 6.2831853f * piece.next(), rise = 0.2f + 0.9f * piece.next(),
                    speed = 5 + 6 * piece.next();
        const Vec3 out{std::cos(yaw) * (1 - rise * 0.5f), rise, std::sin(yaw) * (1 - rise * 0.5f)};
        // Straight flight less the fall of half gravity times time squared. With rise 1 and speed
        // 8, a piece is 4 - 1.225 = 2.775 above the start after half a second.
        const Vec3 p{at.x + out.x * speed * seconds,
                     at.y + out.y * speed * seconds - 4.9f * seconds * seconds,
                     at.z + out.z * speed * seconds};
        // Shrinks with age, from full size towards 0.4 of it.
        const float size = (0.25f + 0.3f * piece.next()) * (0.4f + 0.6f * left);
        items.push_back({ShapeKind::Box,
                         p,
                         Quat::fromEulerDegrees({seconds * 500 * piece.next(), yaw * 57.3f, 0}),
                         {size, size, size},
                         kColors[i % 3]});
    }
}

}  // namespace

void Engine::fillRenderFrame(RenderFrame& frame) const {
    frame.items.clear();
    frame.shadows.clear();
    frame.trails.clear();
    // Shadows are found once every catcher is known, which may come after the bodies over it.
    struct Caster {
        std::uint32_t body;
        Vec3 position, scale;
    };
    std::vector<Caster> casters;
    std::vector<ShadowCatcher> catchers;
    // The first active camera in tree order wins. With none, the frame keeps the camera it came
    // with, since only the lists are cleared above.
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
            frame.items.push_back(
                {r->mesh(), o.position(), o.rotation().usable(), world_.worldScale(o), r->color()});
            // Refers into frame.items, so nothing may be added to that list while this is in use.
            const DrawItem& item = frame.items.back();
            if (r->catchesShadows())
                catchers.push_back(shadowCatcherOf(item.position, item.rotation, item.scale));
            // 0 stands for no body: such an object is drawn but gets neither a shadow nor a trail.
            const std::uint32_t body = world_.part<RigidBody>(o) ? world_.physicsId(o) : 0;
            if (body) casters.push_back({body, item.position, item.scale});
            if (body && physics_ && r->trail() > 0 && frame.trails.size() < kMostTrails) {
                // The trail reaches back along the velocity: at 20 units a second, a trail value
                // of 0.1 draws 2 units. Speeds of about 0.001 or less leave none.
                const Vec3 v = physics_->velocity(body);
                if (dot(v, v) > 1e-6f)
                    frame.trails.push_back({o.position(), o.position() - v * r->trail(),
                                            0.5f * std::max(std::fabs(item.scale.x), std::fabs(item.scale.y)),
                                            r->color()});
            }
        }
    });
    // Subtracted as doubles before narrowing, so a burst's age stays exact enough late in a long
    // run.
    for (const Burst& b : bursts_) addBurst(frame.items, b.at, static_cast<float>(runSeconds_ - b.start));
    // Bursts are already in the list by now; only the shadow search needs physics.
    if (!physics_) return;
    for (const Caster& c : casters) {
        // At the limit, casters earlier in tree order keep their shadows. One that finds nothing
        // below it uses up no place.
        if (frame.shadows.size() >= kMostShadows) break;
        BlobShadow shadow;
        if (blobShadowBelow(*physics_, c.body, c.position, c.scale, catchers, shadow))
            frame.shadows.push_back(shadow);
    }
}

}  // namespace barrage
