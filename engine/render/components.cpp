/*
 * Keeps a scene's enabled mesh renderers and cameras in lists and turns their fields into what
 * drawing needs: surface kinds, matrices, pixel rectangles and a camera order. Components add
 * themselves in onEnable and take themselves out in onDisable. The free functions read the same
 * lists through the scene's RenderLists module, and give an empty or null result when the scene
 * has none. The registrations at the end tie field names to members, using the enum tables near
 * the top.
 */
#include "engine/core/module.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace gorvo {

// What draws now, kept as components switch, so the renderer never walks the scene for it.
class RenderLists : public SceneModule {
public:
    // Both lists hold plain pointers they do not own, in the order the components were enabled.
    // Camera choice depends on that order when tags or depths tie.
    std::vector<MeshRenderer*> meshes;
    std::vector<Camera*> cameras;
};

namespace {

// Initialising this constant is what registers the module, before any scene asks for it; nothing
// reads the value itself.
[[maybe_unused]] const bool moduleRegistered =
    registerSceneModule({"render lists", 820, [](Scene&) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<RenderLists>();
                         }});

// Removes by shifting the rest down, so the others keep their enabling order. An item that is not
// in the list changes nothing.
template <class T>
void drop(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

const EnumInfo kPrimitives = enumNames<MeshPrimitive>({{"box", MeshPrimitive::Box},
                                                       {"sphere", MeshPrimitive::Sphere},
                                                       {"capsule", MeshPrimitive::Capsule},
                                                       {"cylinder", MeshPrimitive::Cylinder},
                                                       {"plane", MeshPrimitive::Plane},
                                                       {"quad", MeshPrimitive::Quad}});
const EnumInfo kSurfaces =
    enumNames<MeshRenderer::Surface>({{"FromTag", MeshRenderer::Surface::FromTag},
                                      {"Plain", MeshRenderer::Surface::Plain},
                                      {"WoodFloor", MeshRenderer::Surface::WoodFloor},
                                      {"GrassFloor", MeshRenderer::Surface::GrassFloor},
                                      {"StoneFloor", MeshRenderer::Surface::StoneFloor},
                                      {"GroundFloor", MeshRenderer::Surface::GroundFloor}});
const EnumInfo kClearFlags = enumNames<Camera::ClearFlags>({{"Skybox", Camera::ClearFlags::Skybox},
                                                            {"SolidColor", Camera::ClearFlags::SolidColor},
                                                            {"Depth", Camera::ClearFlags::Depth},
                                                            {"Nothing", Camera::ClearFlags::Nothing}});

} // namespace

// ---------------------------------------------------------------- MeshRenderer

SurfaceKind MeshRenderer::surfaceKind() const {
    switch (surface) {
    case Surface::Plain:
        return SurfaceKind::Plain;
    case Surface::WoodFloor:
        return SurfaceKind::WoodFloor;
    case Surface::GrassFloor:
        return SurfaceKind::GrassFloor;
    case Surface::StoneFloor:
        return SurfaceKind::StoneFloor;
    case Surface::GroundFloor:
        return SurfaceKind::GroundFloor;
    // Leaves the switch, so that the object's tag decides below.
    case Surface::FromTag:
        break;
    }
    const std::string& tag = object().tag();
    if (tag == "WoodFloor") return SurfaceKind::WoodFloor;
    if (tag == "GrassFloor") return SurfaceKind::GrassFloor;
    if (tag == "StoneFloor") return SurfaceKind::StoneFloor;
    if (tag == "GroundFloor") return SurfaceKind::GroundFloor;
    // A tag that names no floor, or an empty one, counts as plain.
    return SurfaceKind::Plain;
}

Mat4 MeshRenderer::meshToWorld() const {
    Mat4 m = glm::translate(transform().localToWorld(), offset);
    return glm::scale(m, size);
}

void MeshRenderer::onEnable() {
    if (auto* l = scene().module<RenderLists>()) l->meshes.push_back(this);
}

void MeshRenderer::onDisable() {
    if (auto* l = scene().module<RenderLists>()) drop(l->meshes, this);
}

// Hands out the live list, not a copy: enabling or disabling a renderer while walking it
// invalidates the walk.
const std::vector<MeshRenderer*>& meshRenderersOf(const Scene& scene) {
    static const std::vector<MeshRenderer*> none;
    auto* l = scene.module<RenderLists>();
    return l ? l->meshes : none;
}

// ---------------------------------------------------------------- Camera

Mat4 Camera::viewMatrix() const {
    // Built from rotation and position alone, so a scale on the object does not distort the view.
    Mat4 world = glm::mat4_cast(transform().rotation());
    world[3] = Vec4(transform().position(), 1);
    return glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // The limits keep the projection finite: near stays above zero, far stays beyond near, and the
    // angle stays short of 0 and 180 degrees. Near 0.1 with far 0.05 gives a far plane of 0.1001.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n * 1.001f);
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    // Left-handed: the camera looks along +z, which OpenGL's clip space takes as into the screen.
    return glm::perspectiveLH_NO(radians(fov), aspect > 0 ? aspect : 1.0f, n, f);
}

// Rounds the two edges rather than the size, so neighbouring viewports meet without a gap. On a
// screen 101 wide, a split at 0.3 falls on pixel 30, giving widths of 30 and 71.
Rect Camera::pixelRect(Vec2 screen) const {
    Vec2 lo = glm::clamp(viewportPosition, Vec2(0), Vec2(1));
    Vec2 hi = glm::clamp(viewportPosition + viewportSize, Vec2(0), Vec2(1));
    Vec2 a = glm::round(lo * screen), b = glm::round(hi * screen);
    return {a.x, a.y, std::max(0.0f, b.x - a.x), std::max(0.0f, b.y - a.y)};
}

std::optional<Vec3> Camera::worldToViewportPoint(Vec3 world, Vec2 screen) const {
    Rect r = pixelRect(screen);
    Vec4 view = viewMatrix() * Vec4(world, 1);
    // A point level with the camera or behind it has no image; leaving here also keeps the
    // division by clip.w away from zero.
    if (view.z <= 0) return std::nullopt;
    Vec4 clip = projectionMatrix(r.height > 0 ? r.width / r.height : 1.0f) * view;
    Vec3 ndc = Vec3(clip) / clip.w;
    // Maps x and y from -1..1 to 0..1 of the viewport; points outside the view fall outside that
    // range. The third value is the distance along the camera's axis, not a depth buffer value.
    return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z);
}

void Camera::onEnable() {
    if (auto* l = scene().module<RenderLists>()) l->cameras.push_back(this);
}

void Camera::onDisable() {
    if (auto* l = scene().module<RenderLists>()) drop(l->cameras, this);
}

// The first enabled camera tagged MainCamera wins. Without one it is the lowest depth, and the
// strict comparison gives a tie to the camera enabled earlier.
Camera* mainCamera(const Scene& scene) {
    auto* l = scene.module<RenderLists>();
    if (!l || l->cameras.empty()) return nullptr;
    for (Camera* c : l->cameras)
        if (c->object().compareTag("MainCamera")) return c;
    Camera* best = nullptr;
    for (Camera* c : l->cameras)
        if (!best || c->depth < best->depth) best = c;
    return best;
}

std::vector<Camera*> camerasInDrawOrder(const Scene& scene) {
    std::vector<Camera*> out;
    auto* l = scene.module<RenderLists>();
    if (!l) return out;
    Camera* main = mainCamera(scene);
    if (!main) return out;
    out.push_back(main);
    for (Camera* c : l->cameras)
        if (c != main) out.push_back(c);
    // The main camera stays first whatever its depth; only those after it are sorted, ties in
    // enabling order. A main camera of depth 5 with others at 2 and -1 draws as 5, -1, 2.
    std::stable_sort(out.begin() + 1, out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

GORVO_REGISTER(MeshRenderer) {
    c.field("primitive", &MeshRenderer::primitive, &kPrimitives);
    c.field("color", &MeshRenderer::color);
    c.field("surface", &MeshRenderer::surface, &kSurfaces);
    c.field("offset", &MeshRenderer::offset);
    c.field("size", &MeshRenderer::size);
}

GORVO_REGISTER(Camera) {
    c.field("fieldOfView", &Camera::fieldOfView);
    c.field("nearClipPlane", &Camera::nearClipPlane);
    c.field("farClipPlane", &Camera::farClipPlane);
    c.field("viewportPosition", &Camera::viewportPosition);
    c.field("viewportSize", &Camera::viewportSize);
    c.field("depth", &Camera::depth);
    c.field("clearFlags", &Camera::clearFlags, &kClearFlags);
    c.field("backgroundColor", &Camera::backgroundColor);
}

} // namespace gorvo
