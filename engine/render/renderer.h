#pragma once
// What the game looks like: meshes, cameras and the OpenGL 3.3 renderer that draws a scene
// (lit per pixel by the scene's ambient colour, one directional light, point and spot lights,
// in its fog) with its UI on top. docs/rendering.md is the guide for scene designers.
//
// World conventions as everywhere: y up, +z forward, +x right (left-handed), metres, degrees.
// The renderer alone turns that into OpenGL's clip space.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/meshes.h"
#include "engine/render/surfaces.h"
#include "engine/ui/ui.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gorvo {

class Scene;

// A primitive shape drawn at its object: the box `size` around `offset` (both in the object's
// own space, before its transform) holds the shape, so a box of any size needs no scaled object.
class MeshRenderer : public Component {
public:
    using Primitive = MeshPrimitive;
    // FromTag: the floor texture named by the object's tag ("WoodFloor", "GrassFloor",
    // "StoneFloor", "GroundFloor"), plain colour for other tags.
    enum class Surface { FromTag, Plain, WoodFloor, GrassFloor, StoneFloor, GroundFloor };

    Primitive primitive = Primitive::Box;
    // Multiplies the surface's texture; alpha below 1 blends (drawn after the solid meshes).
    Color color{1, 1, 1, 1};
    Surface surface = Surface::FromTag;
    Vec3 offset{0, 0, 0};
    Vec3 size{1, 1, 1};

    SurfaceKind surfaceKind() const;
    // The object's transform times the offset and size: unit-cube space to world space.
    Mat4 meshToWorld() const;

protected:
    void onEnable() override;
    void onDisable() override;
};

// A point of view. The main camera (mainCamera) fills its viewport first; every other enabled
// camera then draws into its own viewport over it, in order of depth (the album's item viewer).
class Camera : public Component {
public:
    enum class ClearFlags {
        Skybox,     // the fog colour when the scene has fog, else backgroundColor
        SolidColor, // backgroundColor
        Depth,      // keeps what is drawn, clears depth only (a camera drawing over another)
        Nothing
    };

    // Vertical, degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.1f;
    float farClipPlane = 500;
    // The rectangle drawn into, fractions of the screen from its bottom left corner.
    Vec2 viewportPosition{0, 0};
    Vec2 viewportSize{1, 1};
    float depth = 0;
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.01f, 0.01f, 0.015f, 1};

    // World to the camera's own space (its position and rotation; scale ignored).
    Mat4 viewMatrix() const;
    // The camera's space to OpenGL clip space for a viewport of this width / height.
    Mat4 projectionMatrix(float aspect) const;
    // The viewport in pixels on a screen of this size.
    Rect pixelRect(Vec2 screen) const;
    // Where a world point lands: x, y in 0..1 across the viewport (0, 0 bottom left) and z its
    // distance in front of the camera, metres; nothing when it is behind the camera.
    std::optional<Vec3> worldToViewportPoint(Vec3 world, Vec2 screen) const;

protected:
    void onEnable() override;
    void onDisable() override;
};

// The enabled Camera on the active object tagged "MainCamera"; else the enabled camera with the
// lowest depth (the first of equal ones); nullptr when the scene has none.
Camera* mainCamera(const Scene& scene);
// The cameras in the order they draw: the main camera first, then the others by depth (equal
// depths in the order they were enabled).
std::vector<Camera*> camerasInDrawOrder(const Scene& scene);
// Mesh renderers that draw now (enabled, on active objects), in the order they were enabled.
const std::vector<MeshRenderer*>& meshRenderersOf(const Scene& scene);

// Shadows from the moon (the one directional light) and from the spot light that matters most
// to the main camera (the torch): none, or shadow maps of two sizes. Low is the default and keeps
// within a phone's frame budget.
enum class ShadowQuality { Off, Low, High };

// How the picture is finished: shadows, and the player's brightness. Lit colours go through a
// tone curve (straight up to 0.7, then easing towards white, so a torch close to a wall keeps its
// colour instead of burning out), fog is laid over that in the sky's colour, and brightness
// raises the result to 1 / brightness (1 leaves it; 1.5 lifts the dark half of the picture).
struct LookSettings {
    ShadowQuality shadows = ShadowQuality::Low;
    float brightness = 1; // 0.5..2
};

struct RenderStats {
    int cameras = 0;
    int meshesDrawn = 0; // instances after culling
    int meshesCulled = 0;
    int drawCalls = 0;
    int pointLights = 0, spotLights = 0;
    int uiItems = 0;
    int glyphs = 0;
    int shadowMaps = 0;         // drawn this frame
    int shadowCasters = 0;      // instances drawn into them
    long long triangles = 0;    // in every draw: meshes (all passes) and the UI
    int passes = 0;             // the shadow maps and the cameras drawn
    long long textureBytes = 0; // texture memory in use at the end of the frame
    double shadedPixels = 0;    // covered by meshes in the cameras' passes, overlaps counted (an estimate)
};

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // rows top first
};

// Draws with the OpenGL 3.3 core or OpenGL ES 3.0 context current on this thread (GameWindow
// makes one); it uses only what both offer. One
// frame is beginFrame, then drawScene, drawUI and the 2D calls in the order they should cover
// each other, then endFrame.
class Renderer {
public:
    // Nullptr with a message when the context is neither 3.3 core nor ES 3.0, or a shader does
    // not build.
    static std::unique_ptr<Renderer> create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void setLook(const LookSettings& look);
    const LookSettings& look() const;
    // Whether the context is OpenGL ES (3.0) rather than desktop OpenGL 3.3 core.
    bool isGles() const;

    // Draw into an offscreen image shown by endFrame, so that readPixels can read the last frame
    // after it was presented (screenshots).
    void setKeepLastFrame(bool keep);

    // The drawable size in pixels; clears the frame to black.
    void beginFrame(int width, int height);
    // The scene through its cameras. A scene without a camera draws nothing here.
    void drawScene(const Scene& scene);
    // The UI's draw list (buildDrawList), bottom first; fully transparent items are skipped.
    void drawUI(const std::vector<UIDrawItem>& items);
    // A rectangle of colour, pixels from the bottom left.
    void drawRect(const Rect& rect, Color color);
    // UTF-8 text laid out in `rect` as a Label is (see layoutText in font.h).
    void drawText(std::string_view text, const Rect& rect, float pixels, Color color, Label::HAlign h,
                  Label::VAlign v, bool wrap = true);
    void endFrame();

    // Waits until the GPU has drawn everything asked of it (benchmarks keep the GPU's time out of
    // the CPU's this way).
    void finish();

    // The last frame's pixels (after endFrame). False with a message when there is none.
    bool readPixels(RgbaImage& out, std::string& error);
    const RenderStats& stats() const;
    // Whether text can be drawn (the font loaded); the message says why not.
    bool hasFont(std::string* why = nullptr) const;

private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gorvo
