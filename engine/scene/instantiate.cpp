/*
 * Copies a tree of game objects in two passes. copyTree clones the objects and components and
 * records in a map which copy stands for which original; instantiate then runs the remap functions
 * of the registered fields, which need that map complete. Position and rotation are set next, and
 * scene.place joins the finished tree to the hierarchy last.
 */
#include "engine/scene/instantiate.h"

#include "engine/core/log.h"

#include <unordered_map>

namespace gorvo {

namespace {

// With no parent the copy is made detached, as for the top object; the recursion passes dst down,
// so children hang under their copied parent.
GameObject& copyTree(Scene& scene, const GameObject& src, GameObject* parent,
                     std::unordered_map<const GameObject*, GameObject*>& map) {
    GameObject& dst = parent ? scene.create(src.name(), parent) : scene.createDetached(src.name());
    map[&src] = &dst;
    dst.initTag(src.tag());
    dst.setActive(src.activeSelf());
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    for (auto& c : src.components()) {
        if (!c->alive()) continue;
        const ClassInfo* info = c->classInfo();
        if (!info || !info->clone) {
            logOnce("copy-unregistered|" + c->className(), LogLevel::Warning,
                    "copying " + src.path() + ": " + c->className() +
                        " is not a registered class and is left out");
            continue;
        }
        dst.attach(info->clone(*c));
    }
    for (GameObject* child : src.transform().children())
        if (child->alive()) copyTree(scene, *child, &dst, map);
    return dst;
}

} // namespace

GameObject& instantiate(Scene& scene, const GameObject& original, std::optional<Vec3> position,
                        std::optional<Quat> rotation, GameObject* parent) {
    // Built outside the hierarchy first, so that nothing is created before every reference
    // points into the copy.
    std::unordered_map<const GameObject*, GameObject*> map;
    GameObject& root = copyTree(scene, original, nullptr, map);
    // An object outside the copied tree, or nullptr, has no entry and gives nullptr.
    RemapFn remap = [&map](GameObject* o) -> GameObject* {
        auto it = map.find(o);
        return it == map.end() ? nullptr : it->second;
    };
    for (auto& [src, dst] : map)
        for (auto& c : dst->components())
            if (const ClassInfo* info = c->classInfo())
                for (const FieldInfo* f : info->allFields())
                    if (f->remap) f->remap(*c, remap);
    // Placed before it joins the scene, so that its creation callbacks see where it is.
    Transform& t = root.transform();
    // The position is in world space and the transform stores local values: under an unrotated,
    // unscaled parent at (10, 0, 0), a wanted (12, 0, 0) becomes (2, 0, 0).
    if (position)
        t.setLocalPosition(parent ? parent->transform().inverseTransformPoint(*position) : *position);
    // Likewise, under a parent turned 90 degrees about y, a wanted 120 degrees about y is stored
    // as 30.
    if (rotation)
        t.setLocalRotation(parent ? glm::inverse(parent->transform().rotation()) * *rotation : *rotation);
    scene.place(root, parent);
    return root;
}

GameObject* instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
    GameObject* o = t.get();
    if (!o) {
        logWarning("a template to copy is not set");
        return nullptr;
    }
    return &instantiate(o->scene(), *o, position, rotation, parent);
}

} // namespace gorvo
