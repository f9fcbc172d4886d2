/*
 * Works out world placement on demand by walking parent links: a transform stores just local
 * values and a version counter, and world setters convert into the parent's space before going
 * through the local ones. Changes of parent, activity and component lists are passed to the scene,
 * which does the linking and delivers callbacks. Activation spreads from parent to child, each
 * object being reported before its children are visited. Components reach their scene and runtime
 * through the owning object, so those accessors need an attached component.
 */
#include "engine/core/object.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

#include <algorithm>

namespace gorvo {

// ---------------------------------------------------------------- Transform

GameObject* Transform::find(std::string_view path) const {
    // Each turn consumes one segment: "a/b" first finds child a and leaves "b", which has no slash
    // and is returned when found. Just the first live child of a name is followed, with no return
    // to a later namesake. An empty path or a trailing slash gives nullptr.
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        for (GameObject* c : t->children_)
            if (c->alive() && c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        if (slash == std::string_view::npos) return next;
        t = &next->transform();
        path.remove_prefix(slash + 1);
    }
    return nullptr;
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(Quat q) {
    // Repeated products, as in rotate(), drift from unit length through rounding; normalising on
    // each write stops that building up.
    localRotation_ = glm::normalize(q);
    touch();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
}

Vec3 Transform::position() const {
    // Recurses to the root, since the parent's transformPoint asks for its own world position,
    // rotation and scale. Nothing is cached, so deep hierarchies cost more per call.
    return parent_ ? parent_->transform().transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->transform().rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->transform().lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    // Scale, then rotate, then move. With scale 2, heading 90 and position (5,0,0), local (1,0,0)
    // becomes (2,0,0), then (0,0,-2), then (5,0,-2).
    return position() + rotation() * (lossyScale() * local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 v = glm::inverse(rotation()) * (world - position());
    // A flattened axis cannot be undone, so it reads 0 instead of dividing by zero.
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

void Transform::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->transform().inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
    setLocalRotation(parent_ ? glm::inverse(parent_->transform().rotation()) * q : q);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

Mat4 Transform::localToWorld() const {
    Mat4 m = glm::mat4_cast(rotation());
    Vec3 s = lossyScale();
    // Scaling the columns of the rotation matrix applies scale before rotation, matching
    // transformPoint.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(position(), 1);
    return m;
}

Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

std::uint64_t Transform::worldVersion() const {
    std::uint64_t v = 0;
    // While the chain of parents stays the same, touching any link raises the sum: versions 3 and
    // 2 give 5, and one more change to either gives 6.
    for (const Transform* t = this; t; t = t->parent_ ? &t->parent_->transform() : nullptr) v += t->version_;
    return v;
}

bool Transform::isChildOf(const GameObject& ancestor) const {
    for (GameObject* p = parent_; p; p = p->transform().parent_)
        if (p == &ancestor) return true;
    return false;
}

void Transform::setParent(GameObject* parent, bool keepWorld) {
    GameObject& self = *owner_;
    if (parent == parent_) return;
    // A cycle would make the walks up the parent links endless, so it is refused before anything
    // changes.
    if (parent && (parent == &self || parent->transform().isChildOf(self))) {
        logWarning("cannot put " + self.path() + " under its own child " + parent->path());
        return;
    }
    if (parent && parent->placed_ != self.placed_) {
        logWarning("cannot mix a template and a scene object: " + self.path() + " under " + parent->path());
        return;
    }
    // World values are read while the old parent is still linked; after the detach they could no
    // longer be recovered.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    Scene& scene = self.scene();
    scene.detachFromParent(self);
    scene.adopt(self, parent);
    if (keepWorld) {
        // These setters convert through the current parent, so they must follow the adoption.
        setPosition(pos);
        setRotation(rot);
        Vec3 ps = parent ? parent->transform().lossyScale() : Vec3(1);
        // Dividing by the new parent's scale keeps the world scale: 6 under a parent of 2 becomes
        // 3. On an axis where the parent has 0, the old world scale is stored as it is.
        localScale_ = {ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z};
    }
    touch();
    if (self.placed_) self.refreshActive(parent ? parent->activeInHierarchy() : true);
}

// ---------------------------------------------------------------- Component

Transform& Component::transform() const {
    return object_->transform();
}
Scene& Component::scene() const {
    return object_->scene();
}
Runtime& Component::runtime() const {
    return object_->scene().runtime();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // An unattached component just records the flag, having no scene to notify.
    if (object_) object_->scene().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return life_->alive && enabled_ && object_ && object_->activeInHierarchy();
}

std::string Component::className() const {
    return className_ ? className_ : shortTypeName(typeid(*this));
}

void throwMissingComponent(const std::type_info& type, const char* label, const GameObject& on) {
    throw MissingReference(on.path() + " has no " + shortTypeName(type), label);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    // Handles share this Life and may outlive the object; clearing the flag makes them read as
    // empty.
    life_->alive = false;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (placed_ && alive()) refreshActive(transform_.parent_ ? transform_.parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && alive();
    // Children depend on this object's result alone, so an unchanged state ends the descent here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    scene_->activationChanged(*this, now);
    // A callback above may have changed this object's own state again.
    bool mine = activeInHierarchy_;
    // Iterates over a copy because callbacks may reparent children and alter the list; the check
    // below skips those that have died or moved elsewhere.
    std::vector<GameObject*> kids = transform_.children_;
    for (GameObject* c : kids)
        if (c->alive() && c->transform_.parent_ == this) c->refreshActive(mine);
}

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    Trace& trace = scene_->runtime().trace();
    if (trace.enabled()) trace.emit("tag_changed", {{"object", path()}, {"tag", tag_}});
}

std::string GameObject::path() const {
    std::string p = name_;
    for (GameObject* o = transform_.parent_; o; o = o->transform_.parent_) p = o->name_ + "/" + p;
    return p;
}

namespace {
ComponentClassifier gClassifier = nullptr;
}

void setComponentClassifier(ComponentClassifier classify) {
    gClassifier = classify;
}

Component& GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Runs before the scene hears of the component, so its class, owner and place in the list are
    // all set by then. A component that already has class info keeps it.
    if (!ref.classInfo() && gClassifier) gClassifier(ref);
    c->object_ = this;
    components_.push_back(std::move(c));
    scene_->componentAdded(ref);
    return ref;
}

void GameObject::remove(Component& c) {
    scene_->removeComponent(c);
}

} // namespace gorvo
