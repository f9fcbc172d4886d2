// The character capsule's move: out of anything it was pushed into, up by the rising part of the
// move and the step offset, along the ground with collide-and-slide, then down again by the step,
// the falling part, and a snap onto a step below while it walks on the ground.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

using namespace physics_detail;

namespace {

constexpr int kSlides = 4;
constexpr int kDepenetrations = 4;
constexpr float kTiny = 1e-5f;
constexpr Vec3 kUpAxis{0, 1, 0};

class Mover {
public:
    Mover(PhysicsWorld& w, CharacterCapsule& cap, const btConvexShape& shape)
        : world_(w), cap_(cap), shape_(shape) {
        rules_.excludeOwner = w.ownerOf(cap);
        float r = std::fabs(cap.radius);
        halfSegment_ = std::max(0.0f, 0.5f * std::fabs(cap.height) - r);
        skin_ = std::clamp(cap.skinWidth, 0.001f, 0.5f * std::max(r, 0.002f));
        cosSlope_ = std::cos(radians(std::clamp(cap.slopeLimit, 0.0f, 90.0f)));
    }

    struct Result {
        Vec3 pos{0};
        CollisionSides sides;
        std::vector<CapsuleHit> hits;
        bool steepLanding = false;
    };

    // One try at the whole move from `start`.
    Result run(Vec3 start, Vec3 motion, bool wasGrounded, bool useStep) {
        result_ = Result{};
        travelled_ = 0;
        feet_ = start.y - halfSegment_ - std::fabs(cap_.radius);
        moveDir_ = normalizeOrZero(motion);
        Vec3 pos = start;
        float vert = dot(motion, kUpAxis);
        Vec3 horiz = motion - vert * kUpAxis;
        bool walking = length(horiz) > kTiny;
        float stepOffset = std::max(0.0f, cap_.stepOffset);
        float stepUp = useStep && walking && wasGrounded ? stepOffset : 0.0f;

        // Up: the rising part of the move, then room for the step.
        float rising = std::max(vert, 0.0f);
        float stepUsed = 0;
        if (rising + stepUp > kTiny) {
            float want = rising + stepUp;
            RawHit h;
            float raised = want;
            if (sweep(pos, pos + kUpAxis * (want + skin_), h)) {
                raised = std::clamp(h.fraction * (want + skin_) - skin_, 0.0f, want);
                // A ceiling counts when the move itself rose into it, not when only the step did.
                if (raised < rising + 1e-4f) note(h, pos + kUpAxis * raised);
            }
            pos += kUpAxis * raised;
            travelled_ += std::min(raised, rising);
            stepUsed = std::max(0.0f, raised - rising);
        }

        if (walking) pos = slide(pos, horiz, false);

        // Down: the step taken back, the falling part, and a snap onto the ground below.
        float fall = std::max(-vert, 0.0f) + stepUsed;
        float snap = wasGrounded && vert <= 0 ? stepOffset : 0.0f;
        float reach = fall;
        if (snap > 0) {
            RawHit h;
            if (sweep(pos, pos - kUpAxis * (fall + snap + skin_), h)) {
                float d = h.fraction * (fall + snap + skin_) - skin_;
                if (d > fall && walkable(h.normal)) reach = d;
            }
        }
        if (reach > kTiny) pos = slide(pos, -kUpAxis * reach, true);
        result_.pos = pos;
        return result_;
    }

    // Pushes the capsule out of what it overlaps (something moved into it).
    Vec3 depenetrate(Vec3 pos) {
        std::vector<RawHit> pens;
        for (int i = 0; i < kDepenetrations; ++i) {
            world_.place(cap_, pos, identityQuat());
            pens.clear();
            world_.penetrations(cap_, pens);
            const RawHit* deepest = nullptr;
            for (const RawHit& p : pens)
                if (p.fraction > 1e-4f && (!deepest || p.fraction > deepest->fraction)) deepest = &p;
            if (!deepest) break;
            pos += deepest->normal * (deepest->fraction + 0.5f * skin_);
        }
        return pos;
    }

private:
    bool sweep(Vec3 from, Vec3 to, RawHit& hit) {
        hits_.clear();
        world_.sweepTest(shape_, toBt(from, identityQuat()), toBt(to, identityQuat()), rules_, false, hits_);
        if (hits_.empty()) return false;
        hit = hits_[0];
        return true;
    }

    bool walkable(Vec3 n) const { return n.y >= cosSlope_ - 1e-4f; }

    // The lower cap resting on the edge of a floor or a step (low enough to step on) stands on
    // it, as it would on the floor itself; only a slope too steep lets it slide.
    bool edgeOfGround(const RawHit& h) {
        if (h.point.y > feet_ + cap_.stepOffset + 1e-3f) return false;
        Vec3 in = normalizeOrZero(Vec3{-h.normal.x, 0, -h.normal.z});
        if (in == Vec3(0)) return false;
        Vec3 from = h.point + in * 0.02f + kUpAxis * 0.05f;
        hits_.clear();
        world_.rayTest(from, from - kUpAxis * 0.1f, rules_, false, hits_);
        return !hits_.empty() && walkable(hits_[0].normal);
    }

    // Which part of the capsule, standing at `pos`, touched.
    void note(const RawHit& h, Vec3 pos) {
        float bottom = pos.y - halfSegment_;
        float top = pos.y + halfSegment_;
        if (h.normal.y > 1e-3f && h.point.y <= bottom + 1e-3f)
            result_.sides.below = true;
        else if (h.normal.y < -1e-3f && h.point.y >= top - 1e-3f)
            result_.sides.above = true;
        else
            result_.sides.sides = true;
        for (auto& x : result_.hits)
            if (x.collider == h.collider) return;
        CapsuleHit c;
        c.capsule = &cap_;
        c.point = h.point;
        c.normal = h.normal;
        c.collider = h.collider;
        c.body = h.collider->body();
        c.moveDirection = moveDir_;
        c.moveLength = travelled_;
        result_.hits.push_back(c);
    }

    // Collide and slide: moves as far as it can, then along the surface met, a few times.
    Vec3 slide(Vec3 pos, Vec3 motion, bool down) {
        Vec3 remaining = motion;
        Vec3 first = normalizeOrZero(motion);
        for (int i = 0; i < kSlides; ++i) {
            float len = length(remaining);
            if (len < kTiny) break;
            Vec3 dir = remaining / len;
            // Sliding never turns the capsule back against its move (it would rattle in corners).
            if (dot(dir, first) <= 1e-4f) break;
            RawHit h;
            // Whatever comes within the skin of where the move ends is touched.
            float reach = len + skin_;
            if (!sweep(pos, pos + dir * reach, h)) {
                pos += remaining;
                travelled_ += len;
                break;
            }
            float travel = std::clamp(h.fraction * reach - skin_, 0.0f, len);
            pos += dir * travel;
            travelled_ += travel;
            note(h, pos);
            Vec3 n = h.normal;
            if (down) {
                if (walkable(n) || edgeOfGround(h)) {
                    result_.steepLanding = false;
                    break;
                }
                result_.steepLanding = true;
            } else if (!walkable(n)) {
                // A wall or a slope too steep to walk: it blocks sideways only, it never lifts.
                Vec3 flat{n.x, 0, n.z};
                if (length(flat) > 1e-4f) n = glm::normalize(flat);
                // A capsule already within the skin of an edge (a thin door leaf's end) and
                // moving along it, not into it, is met again at once by every sweep, and the
                // normal of such a touch may point either way: it stood still there. It steps
                // back off the edge, away from the point touched, and goes on.
                Vec3 away{pos.x - h.point.x, 0, pos.z - h.point.z};
                if (travel < 1e-4f && length(away) > 1e-4f && length(flat) > 1e-4f) {
                    if (dot(n, away) < 0) n = -n;
                    if (dot(dir, n) > -0.05f) {
                        pos += n * (0.5f * skin_);
                        continue;
                    }
                }
            }
            Vec3 rest = dir * (len - travel);
            remaining = rest - dot(rest, n) * n;
        }
        return pos;
    }

    PhysicsWorld& world_;
    CharacterCapsule& cap_;
    const btConvexShape& shape_;
    QueryRules rules_;
    float halfSegment_ = 0, skin_ = 0.02f, cosSlope_ = 0.7f;
    Vec3 moveDir_{0};
    float travelled_ = 0;
    float feet_ = 0; // the bottom of the capsule where the move started
    Result result_;
    std::vector<RawHit> hits_;
};

} // namespace

CollisionSides CharacterCapsule::move(Vec3 displacement) {
    if (!inWorld()) {
        logOnce("capsule-inactive|" + object().path(), LogLevel::Warning,
                "CharacterCapsule on " + object().path() +
                    " moves only while it is enabled and its object active");
        return {};
    }
    if (inMove_) {
        logOnce("capsule-reentrant|" + object().path(), LogLevel::Warning,
                "CharacterCapsule on " + object().path() +
                    ": a move from inside its own capsule-hit callback is refused");
        return sides_;
    }
    if (!std::isfinite(displacement.x) || !std::isfinite(displacement.y) || !std::isfinite(displacement.z)) {
        logOnce("capsule-nan|" + object().path(), LogLevel::Warning,
                "CharacterCapsule on " + object().path() +
                    " was asked to move by a displacement that is not a number");
        return sides_;
    }
    PhysicsWorld& w = *scene().module<PhysicsWorld>();
    w.refresh(*this);
    const btConvexShape* shape = w.convexShape(*this);
    if (!shape) return {};

    Transform& t = transform();
    Quat rot = t.rotation();
    Vec3 start = t.position() + rot * center;
    Mover mover(w, *this, *shape);
    Vec3 pos = mover.depenetrate(start);
    auto result = mover.run(pos, displacement, grounded_, true);
    // A step onto ground too steep to stand on would let the capsule climb it: walk it again flat.
    if (result.steepLanding && result.pos.y > pos.y + 1e-3f)
        result = mover.run(pos, displacement, grounded_, false);

    t.setPosition(result.pos - rot * center);
    w.place(*this, result.pos, identityQuat());

    // The hits are heard while the capsule still tells of its previous move (its sides, its
    // velocity), as the player's controller expects when it decides whether to push.
    inMove_ = true;
    std::vector<Ref<Behaviour>> targets;
    if (!result.hits.empty())
        for (auto& c : object().components())
            if (c->isBehaviour() && c->isActiveAndEnabled())
                targets.push_back(refTo(*static_cast<Behaviour*>(c.get())));
    for (const CapsuleHit& h : result.hits)
        for (auto& r : targets) {
            Behaviour* b = r.get();
            if (!b || !b->isActiveAndEnabled() || !h.collider->alive()) continue;
            scene().invoke(b, "onCapsuleHit", [&] { b->onCapsuleHit(h); });
        }
    inMove_ = false;
    float dt = runtime().time().deltaTime();
    velocity_ = dt > 0 ? (result.pos - start) / dt : Vec3(0);
    sides_ = result.sides;
    grounded_ = result.sides.below;
    return sides_;
}

} // namespace gorvo
