// What the renderer is told to draw, without a window: which cameras draw and how they see the
// world, mesh renderers read from scene files, the primitive meshes and the floor textures.
#include "engine/core/runtime.h"
#include "engine/render/renderer.h"
#include "engine/scene/loader.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct RendererScene : ::testing::Test {
    Runtime rt;
    void load(const std::string& objects) {
        rt.scenes().clear();
        rt.scenes().add({"Render", [objects](Scene& s, std::vector<std::string>& errs) {
                             std::vector<LoadError> le;
                             bool ok =
                                 loadSceneText(s, "{\"objects\": [" + objects + "]}", "render.json", le);
                             for (auto& e : le) errs.push_back(e.format());
                             return ok;
                         }});
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
    }
    Scene& scene() { return *rt.scene(); }
    std::string nameOf(Camera* c) { return c ? c->object().name() : "none"; }
};

TEST_F(RendererScene, TheMainCameraIsTaggedOrHasTheLowestDepth) {
    struct Case {
        const char* objects;
        const char* main;
        const char* order;
    };
    const Case cases[] = {
        // The tag wins over depth.
        {R"({"name": "A", "components": [{"type": "Camera", "depth": -5}]},
            {"name": "B", "tag": "MainCamera", "components": [{"type": "Camera", "depth": 3}]},
            {"name": "C", "components": [{"type": "Camera", "depth": 1}]})",
         "B", "B A C"},
        // A tagged object whose camera is off, or that is hidden, does not count.
        {R"({"name": "A", "components": [{"type": "Camera", "depth": 2}]},
            {"name": "B", "tag": "MainCamera", "components": [{"type": "Camera", "enabled": false}]},
            {"name": "H", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]},
            {"name": "C", "components": [{"type": "Camera", "depth": 1}]},
            {"name": "D", "components": [{"type": "Camera", "depth": 1}]})",
         "C", "C D A"},
        // A tag alone makes no camera.
        {R"({"name": "Main Camera", "tag": "MainCamera"})", "none", ""},
    };
    for (const Case& c : cases) {
        load(c.objects);
        EXPECT_EQ(nameOf(mainCamera(scene())), c.main) << c.objects;
        std::string order;
        for (Camera* cam : camerasInDrawOrder(scene()))
            order += (order.empty() ? "" : " ") + cam->object().name();
        EXPECT_EQ(order, c.order) << c.objects;
    }
}

TEST_F(RendererScene, CamerasSeeTheWorldWithYUpAndZForward) {
    load(R"({"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 90}]})");
    Camera& cam = *mainCamera(scene());
    const Vec2 screen(1280, 720);
    auto at = [&](Vec3 p) { return cam.worldToViewportPoint(p, screen); };
    ASSERT_TRUE(at({0, 0, 5}));
    EXPECT_NEAR(at({0, 0, 5})->x, 0.5f, 1e-5);
    EXPECT_NEAR(at({0, 0, 5})->y, 0.5f, 1e-5);
    EXPECT_NEAR(at({0, 0, 5})->z, 5.0f, 1e-4);
    EXPECT_GT(at({1, 0, 5})->x, 0.5f) << "+x is to the right";
    EXPECT_GT(at({0, 1, 5})->y, 0.5f) << "+y is up";
    // A 90 degree vertical field of view: 45 degrees up is the top edge.
    EXPECT_NEAR(at({0, 5, 5})->y, 1.0f, 1e-4);
    EXPECT_FALSE(at({0, 0, -1})) << "behind the camera";

    // Turned right by 90 degrees it looks along +x; pitched down it looks below the horizon.
    cam.transform().setEulerAngles({0, 90, 0});
    EXPECT_NEAR(at({5, 0, 0})->x, 0.5f, 1e-5);
    EXPECT_GT(at({0, 0, -5})->x, 0.5f) << "-z is on its right";
    cam.transform().setEulerAngles({30, 0, 0});
    Vec3 below = *at({0, -std::tan(radians(30)) * 5, 5});
    EXPECT_NEAR(below.y, 0.5f, 1e-4);

    // A viewport in the top right quarter.
    cam.transform().setEulerAngles({0, 0, 0});
    cam.viewportPosition = {0.75f, 0.5f};
    cam.viewportSize = {0.25f, 0.5f};
    EXPECT_EQ(cam.pixelRect(screen), (Rect{960, 360, 320, 360}));
    EXPECT_NEAR(at({0, 0, 5})->x, 0.5f, 1e-5) << "viewport fractions are of the camera's own rectangle";
}

TEST_F(RendererScene, MeshRenderersReadFromTheFileAndPickTheirSurface) {
    load(R"({"name": "Floor", "tag": "WoodFloor", "position": [10, 0, 0], "scale": [2, 1, 1],
             "components": [{"type": "MeshRenderer", "primitive": "plane", "offset": [1, 0, 0], "size": [4, 1, 6]}]},
            {"name": "Grass", "tag": "GrassFloor", "components": [{"type": "MeshRenderer"}]},
            {"name": "Forced", "tag": "GrassFloor", "components": [{"type": "MeshRenderer", "surface": "StoneFloor"}]},
            {"name": "Plain", "tag": "GroundFloor", "components": [{"type": "MeshRenderer", "surface": "Plain"}]},
            {"name": "Crate", "components": [{"type": "MeshRenderer", "primitive": "capsule", "color": [1, 0, 0, 0.5]}]},
            {"name": "Off", "components": [{"type": "MeshRenderer", "enabled": false}]})");
    const auto& list = meshRenderersOf(scene());
    ASSERT_EQ(list.size(), 5u) << "the disabled one does not draw";
    std::vector<SurfaceKind> kinds;
    for (auto* m : list) kinds.push_back(m->surfaceKind());
    EXPECT_EQ(kinds,
              (std::vector<SurfaceKind>{SurfaceKind::WoodFloor, SurfaceKind::GrassFloor,
                                        SurfaceKind::StoneFloor, SurfaceKind::Plain, SurfaceKind::Plain}));
    EXPECT_EQ(list[0]->primitive, MeshPrimitive::Plane);
    EXPECT_EQ(list[4]->primitive, MeshPrimitive::Capsule);
    EXPECT_EQ(list[4]->color, (Color{1, 0, 0, 0.5f}));
    // The unit cube's corner lands at offset + size / 2, then through the object's transform.
    Vec3 corner = Vec3(list[0]->meshToWorld() * Vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_NEAR(corner.x, 10 + 2 * (1 + 2), 1e-5);
    EXPECT_NEAR(corner.y, 0.5f, 1e-5);
    EXPECT_NEAR(corner.z, 3, 1e-5);
    // Hiding an object takes its mesh out of the list.
    scene().findPath("Grass")->setActive(false);
    EXPECT_EQ(meshRenderersOf(scene()).size(), 4u);
}

TEST(RendererMeshes, EveryPrimitiveFitsTheUnitCubeAndWindsAboutItsOutwardNormal) {
    for (int p = 0; p < kMeshPrimitives; ++p) {
        auto prim = static_cast<MeshPrimitive>(p);
        MeshData m = makeMesh(prim);
        ASSERT_FALSE(m.indices.empty()) << p;
        ASSERT_EQ(m.indices.size() % 3, 0u);
        Vec4 shape = prim == MeshPrimitive::Capsule ? capsuleShape({0.6f, 2, 0.6f}) : Vec4(1, 1, 1, 0);
        auto place = [&](const MeshVertex& v) {
            return v.position * Vec3(shape) + Vec3(0, v.cap * shape.w, 0);
        };
        for (const MeshVertex& v : m.vertices) {
            Vec3 q = place(v);
            EXPECT_LE(std::max({std::abs(q.x), std::abs(q.y), std::abs(q.z)}), 0.5f + 1e-5f) << p;
            EXPECT_NEAR(glm::length(v.normal), 1, 1e-5) << p;
        }
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &c = m.vertices[m.indices[i + 2]];
            Vec3 face = glm::cross(place(b) - place(a), place(c) - place(a));
            Vec3 n = a.normal + b.normal + c.normal;
            EXPECT_GT(glm::dot(face, n), 0) << "primitive " << p << " triangle " << i / 3;
            // Closed shapes: the normal points away from the centre.
            if (prim != MeshPrimitive::Plane && prim != MeshPrimitive::Quad) {
                EXPECT_GT(glm::dot(n, place(a) + place(b) + place(c)), 0) << "primitive " << p;
            }
        }
    }
    // The quad faces a camera looking along +z, the plane faces up.
    EXPECT_EQ(makeMesh(MeshPrimitive::Quad).vertices[0].normal, Vec3(0, 0, -1));
    EXPECT_EQ(makeMesh(MeshPrimitive::Plane).vertices[0].normal, Vec3(0, 1, 0));
}

TEST(RendererMeshes, CapsulesKeepRoundEndsWhateverTheirSize) {
    struct Case {
        Vec3 size;
        float radius, straight;
    };
    const Case cases[] = {
        {{0.6f, 2, 0.6f}, 0.3f, 0.7f}, // a person: 2 m tall, 0.3 m radius
        {{1, 1, 1}, 0.5f, 0},          // as wide as tall: a ball
        {{2, 1, 1}, 0.5f, 0},          // short: the smallest size sets the radius
    };
    for (const Case& c : cases) {
        Vec4 s = capsuleShape(c.size);
        EXPECT_NEAR(s.x * c.size.x, c.radius, 1e-5);
        EXPECT_NEAR(s.y * c.size.y, c.radius, 1e-5);
        EXPECT_NEAR(s.z * c.size.z, c.radius, 1e-5);
        EXPECT_NEAR(s.w * c.size.y, c.straight, 1e-5);
    }
}

TEST(RendererSurfaces, FloorTexturesDifferTileAndRepeat) {
    const SurfaceKind kinds[] = {SurfaceKind::WoodFloor, SurfaceKind::GrassFloor, SurfaceKind::StoneFloor,
                                 SurfaceKind::GroundFloor};
    const int n = 64;
    std::vector<Vec3> means;
    for (SurfaceKind k : kinds) {
        SurfaceImage img = makeSurfaceTexture(k, n);
        ASSERT_EQ(img.rgba.size(), static_cast<std::size_t>(n * n * 4));
        EXPECT_EQ(img.rgba, makeSurfaceTexture(k, n).rgba) << "the same on every run";
        auto px = [&](int x, int y) {
            const std::uint8_t* p = &img.rgba[static_cast<std::size_t>((y * n + x) * 4)];
            return Vec3(p[0], p[1], p[2]);
        };
        Vec3 mean(0);
        // Seamless: across the tile's edges colours change no more than between neighbours inside.
        float inside = 0, across = 0;
        for (int i = 0; i < n; ++i) {
            inside +=
                glm::length(px(n / 2, i) - px(n / 2 - 1, i)) + glm::length(px(i, n / 2) - px(i, n / 2 - 1));
            across += glm::length(px(0, i) - px(n - 1, i)) + glm::length(px(i, 0) - px(i, n - 1));
            for (int j = 0; j < n; ++j) mean += px(i, j);
        }
        EXPECT_LT(across, inside * 2.5f + 1) << static_cast<int>(k);
        means.push_back(mean / float(n * n));
    }
    for (std::size_t a = 0; a < means.size(); ++a)
        for (std::size_t b = a + 1; b < means.size(); ++b)
            EXPECT_GT(glm::length(means[a] - means[b]), 12.0f) << "floor kinds " << a + 1 << " and " << b + 1;
}

// The floor textures go to the GPU with mip chains made here: each level halves the last, a
// pixel the mean of the four it covers, down to one pixel.
TEST(RendererSurfaces, MipChainsHalveDownToOnePixel) {
    SurfaceImage img;
    img.size = 4;
    for (int i = 0; i < 16; ++i)
        img.rgba.insert(img.rgba.end(), {std::uint8_t(i * 16), 0, 255, std::uint8_t(i % 2 ? 0 : 255)});
    SurfaceImage half = halveSurface(img);
    ASSERT_EQ(half.size, 2);
    // The top-left 2x2 of the 4x4: pixels 0, 1, 4 and 5.
    EXPECT_EQ(half.rgba[0], (0 + 16 + 64 + 80 + 2) / 4);
    EXPECT_EQ(half.rgba[2], 255);
    EXPECT_EQ(half.rgba[3], (255 * 2 + 2) / 4);
    SurfaceImage one = halveSurface(half);
    EXPECT_EQ(one.size, 1);
    EXPECT_EQ(one.rgba.size(), 4u);
    const SurfaceSet& set = surfaceSet();
    ASSERT_EQ(set.kinds.size(), static_cast<std::size_t>(kFloorSurfaces));
    for (const auto& chain : set.kinds) {
        ASSERT_EQ(chain.size(), 9u); // 256 down to 1
        EXPECT_EQ(chain.front().size, kSurfaceSize);
        EXPECT_EQ(chain.back().size, 1);
    }
    EXPECT_EQ(set.kinds[0].front().rgba, makeSurfaceTexture(SurfaceKind::WoodFloor, kSurfaceSize).rgba);
}
} // namespace
} // namespace gorvo
