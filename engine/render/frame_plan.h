#pragma once
// What a frame asks of the GPU, worked out without one: the shadow maps and the cameras' passes,
// the meshes each pass draws grouped into the instanced draws the renderer submits, the UI's
// batches, and the textures in use. The OpenGL renderer submits exactly this list; the null
// renderer of headless runs makes the same list and only counts it, so the budget's figures mean
// the same headless as in the window.
#include "engine/core/math.h"
#include "engine/render/light_picking.h"
#include "engine/render/renderer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gorvo {

class Font;
class GlyphAtlas;
class Light;
struct PlacedGlyph;

// One mesh as the shaders take it, per instance.
struct DrawInstance {
    float model[16];
    float color[4];
    float shape[4];
    float params[4]; // surface layer (-1 plain), shininess
};
static_assert(sizeof(DrawInstance) == 28 * sizeof(float));

struct PlanItem {
    DrawInstance instance;
    Vec3 centre;
    float radius;
    int primitive;
    bool transparent;
    bool textured; // drawn with the mesh program that reads the surface textures
};

// Consecutive entries of a pass's list with one primitive and one program: one instanced draw.
struct DrawRun {
    std::size_t first = 0, count = 0;
    int primitive = 0;
    bool textured = false;
};

struct PickedLights {
    struct Near {
        const Light* light;
        float score;
    };
    const Light* sun = nullptr;
    std::vector<Near> points, spots; // nearest reach first, at most 8 and 4
};

struct FramePass {
    enum class Kind { SunShadow, SpotShadow, Camera };
    Kind kind = Kind::Camera;
    const Camera* camera = nullptr; // camera passes
    Rect rect;                      // camera passes: the viewport, pixels
    int mapSize = 0;                // shadow passes
    Mat4 viewProj{1};
    Vec3 eye{0};
    float pixelAngle = 0; // radians a pixel spans at the middle of a camera's view
    // What the pass draws, in the order it is uploaded: the solid meshes [0, solid) grouped by
    // program and primitive, then the see-through ones from far to near (none in shadow maps).
    std::vector<const PlanItem*> list;
    std::size_t solid = 0;
    std::vector<DrawRun> runs;
    int culled = 0;
    PickedLights lights; // camera passes
    // Camera passes: the pixels the meshes in view cover, each by its bounding sphere's outline
    // and counted as often as they overlap: an upper estimate of the pixels shaded.
    double pixels = 0;
};

// The figures of one frame as the GPU is asked for them.
struct FrameCounts {
    int drawCalls = 0;
    long long triangles = 0;
    int passes = 0;    // the shadow maps and the cameras drawn
    double pixels = 0; // shaded in the cameras' passes, estimated (FramePass::pixels)
};

class FramePlan {
public:
    // The frame of `scene` on a screen of this size with these settings.
    void build(const Scene& scene, const LookSettings& look, int width, int height);

    std::vector<PlanItem> items;
    std::vector<FramePass> passes; // in the order they draw: shadow maps, then the cameras
    // This frame's shadows, made for the main camera and used by every camera.
    bool sunShadow = false;
    Mat4 sunShadowMatrix{1};
    float sunShadowTexel = 0;
    int sunMapSize = 0;
    const Light* shadowSpot = nullptr;
    Mat4 spotShadowMatrix{1};
    float spotShadowTexel = 0;
    int spotMapSize = 0;

    // The meshes' share of the frame: their draws, triangles and passes.
    FrameCounts counts() const;

private:
    void addShadowPass(FramePass::Kind kind, int size, const Mat4& lightViewProj);
    void addCameraPass(const Scene& scene, const Camera& camera, int width, int height);
    // pickLights on the scene's lights that shine now.
    void pickSceneLights(const Scene& scene, Vec3 eye, const std::array<Plane, 6>& planes, PickedLights& out);

    std::vector<LightCandidate> lightCandidates_;
    LightChoice lightChoice_;
};

// Triangles in one instance of a primitive mesh.
int meshTriangles(MeshPrimitive p);

// The UI as it is drawn: quads of colour, image and text, cut into batches where the image
// changes (one draw each). The OpenGL renderer uploads the batches; the null renderer counts them.
class UiBatcher {
public:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
        float kind; // 0 colour, 1 image, 2 text
    };
    struct Batch {
        std::size_t first = 0, count = 0; // vertices
        std::string image;                // "" for none
    };

    UiBatcher();
    ~UiBatcher();
    // `loads` says whether an image under assets/ can be drawn (else it is plain colour).
    void setImageCheck(std::function<bool(const std::string&)> loads);

    void beginFrame();
    void add(const std::vector<UIDrawItem>& items);
    void rect(const Rect& r, Color c);
    void text(std::string_view text, const Rect& rect, float pixels, Color color, Label::HAlign h,
              Label::VAlign v, bool wrap);
    // Ends the batch being filled (before the scene draws over the UI drawn so far, and at the
    // end of the frame).
    void cut();
    // Batches cut since the last take, and their vertices; cleared by take.
    const std::vector<Batch>& batches() const { return batches_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    void take();

    int items() const { return items_; }
    int glyphs() const { return glyphs_; }
    bool hasFont(std::string* why = nullptr) const;
    GlyphAtlas* atlas() const { return atlas_.get(); }

private:
    void quad(const Rect& r, Color c, float kind, Vec2 uv0, Vec2 uv1);

    std::function<bool(const std::string&)> loads_;
    std::unordered_map<std::string, bool> loadable_;
    std::unique_ptr<Font> font_;
    std::string fontError_;
    std::unique_ptr<GlyphAtlas> atlas_;
    std::vector<PlacedGlyph> placed_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::size_t batchStart_ = 0;
    std::string batchImage_;
    int items_ = 0, glyphs_ = 0;
};

// Bytes of texture memory: the floor textures, two shadow maps of these sizes (the renderer keeps
// 1x1 ones until shadows are drawn), the glyph atlas (0: not made yet) and the UI's images (width
// x height each), with their mip chains.
long long textureBytes(int sunMapSize, int spotMapSize, int atlasSize,
                       const std::vector<std::pair<int, int>>& images);

// The renderer of headless runs: makes the frame's draw list as the OpenGL renderer does and
// counts it, drawing nothing. Its stats() are the OpenGL renderer's for the same frame.
class NullRenderer {
public:
    NullRenderer();
    ~NullRenderer();
    void setLook(const LookSettings& look) { look_ = look; }
    void beginFrame(int width, int height);
    void drawScene(const Scene& scene);
    void drawUI(const std::vector<UIDrawItem>& items);
    void endFrame();
    const RenderStats& stats() const { return stats_; }

private:
    void countUi();

    LookSettings look_;
    FramePlan plan_;
    UiBatcher ui_;
    RenderStats stats_;
    int width_ = 1, height_ = 1;
    int sunMapSize_ = 1, spotMapSize_ = 1, atlasSize_ = 0;
    std::unordered_map<std::string, std::pair<int, int>> images_; // size, or 0x0 when it does not load
};

} // namespace gorvo
