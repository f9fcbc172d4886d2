// --dump-physics: what the physics and navigation of a scene are made of.
#include "app/physics_dump.h"

#include "engine/core/scene.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace gorvo {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later; until it is named here it prints as "?".
const char* kindName(ColliderKind k) {
    switch (k) {
    case ColliderKind::Box:
        return "box";
    case ColliderKind::Sphere:
        return "sphere";
    case ColliderKind::Capsule:
        return "capsule";
    case ColliderKind::Mesh:
        return "mesh";
    case ColliderKind::Character:
        return "character";
    }
    return "?";
}

// The carried case is the only one that looks beyond the collider: it follows carrier() without a
// check, so it relies on motion() giving Carried only while there is a carrier.
std::string motionText(const Collider& c) {
    switch (c.motion()) {
    case ColliderMotion::Static:
        return "static";
    case ColliderMotion::Moving:
        return "moving";
    case ColliderMotion::Carried:
        return "carried by " + c.carrier()->object().path();
    case ColliderMotion::KinematicBody:
        return "kinematic body";
    case ColliderMotion::DynamicBody:
        return "dynamic body";
    case ColliderMotion::Character:
        return "character";
    }
    return "?";
}

// Two decimals each: 1, 2.5 and -3 give "[1.00, 2.50, -3.00]". Text too long for the buffer is cut
// off, not written past its end.
std::string vecText(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "[%.2f, %.2f, %.2f]", v.x, v.y, v.z);
    return buf;
}

} // namespace

std::string dumpPhysics(const Scene& scene) {
    std::ostringstream out;
    struct Row {
        std::string path;
        std::string text;
    };
    // Rows are gathered before anything is printed because their number heads the list. An object
    // with several colliders gets one row for each, in the order the scene is walked.
    std::vector<Row> rows;
    scene.forEach([&](GameObject& o) {
        for (Collider* c : o.getAll<Collider>()) {
            // The mask keeps the index within 0 to 31.
            std::string layer = layerNames()[static_cast<std::size_t>(c->layerIndex() & 31)];
            std::string moves = motionText(*c);
            // A character collider is never marked as a trigger, even with isTrigger set. A static
            // trigger box on a layer named Walls reads: box layer "Walls" trigger, static.
            std::string text = std::string(kindName(c->kind())) + " layer \"" + layer + "\"" +
                               (c->isTrigger && c->kind() != ColliderKind::Character ? " trigger" : "") +
                               ", " + moves;
            // Colliders out of the physics world are still listed and counted, only marked.
            if (!c->inWorld()) text += ", off";
            rows.push_back({o.path(), text});
        }
        return true;
    });
    out << "colliders: " << rows.size() << "\n";
    for (auto& r : rows) out << "  " << r.path << ": " << r.text << "\n";
    NavMeshInfo nav = navMeshInfo(scene);
    if (!nav.built) {
        out << "navigation mesh: none\n";
    } else {
        char ms[32];
        // Formatted apart from the stream, so one decimal here needs no change to the stream's own
        // settings.
        std::snprintf(ms, sizeof(ms), "%.1f", nav.buildMilliseconds);
        out << "navigation mesh: " << nav.polygons << " polygons in " << nav.tiles << " tiles, bounds "
            << vecText(nav.boundsMin) << " to " << vecText(nav.boundsMax) << ", built in " << ms << " ms\n";
    }
    return out.str();
}

} // namespace gorvo
