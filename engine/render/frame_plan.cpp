/*
 * Works out what a frame draws, without calling OpenGL. FramePlan turns the scene's meshes into
 * items, then builds shadow passes and camera passes that point into those items, sorted and cut
 * into runs for instanced drawing. UiBatcher turns UI items and text into vertices, split into
 * batches where the image changes. NullRenderer drives both to count draws, triangles and texture
 * memory, flushing queued UI before each scene and at the end of the frame.
 */
#include "engine/render/frame_plan.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/font.h"
#include "engine/render/image_file.h"
#include "engine/render/light.h"
#include "engine/render/surfaces.h"
#include "engine/scene/loader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace gorvo {

namespace {

float shininess(SurfaceKind k) {
    switch (k) {
    case SurfaceKind::WoodFloor:
        return 0.25f;
    case SurfaceKind::StoneFloor:
        return 0.15f;
    case SurfaceKind::GrassFloor:
    case SurfaceKind::GroundFloor:
        return 0.04f;
    case SurfaceKind::Plain:
        break;
    }
    return 0.2f;
}

// Joins neighbours only and never reorders, so see-through items keep their far-to-near order.
// Primitives 0, 0, 2, 0 of one kind give runs of 2, 1 and 1. pass.solid must be set first.
void cutRuns(FramePass& pass) {
    pass.runs.clear();
    const auto& list = pass.list;
    auto cut = [&](std::size_t begin, std::size_t end) {
        for (std::size_t b = begin; b < end;) {
            std::size_t e = b + 1;
            while (e < end && list[e]->primitive == list[b]->primitive &&
                   list[e]->textured == list[b]->textured)
                ++e;
            pass.runs.push_back({b, e - b, list[b]->primitive, list[b]->textured});
            b = e;
        }
    };
    // Cut in two parts so that no run mixes solid and see-through items.
    cut(0, pass.solid);
    cut(pass.solid, list.size());
}

} // namespace

// Candidates are listed in the same order as the scene's lights, so the indices pickLights gives
// back lead straight to the Light pointers. The candidate and choice members are scratch space,
// overwritten on every call.
void FramePlan::pickSceneLights(const Scene& scene, Vec3 eye, const std::array<Plane, 6>& planes,
                                PickedLights& out) {
    const std::vector<Light*>& lights = lightsOf(scene);
    lightCandidates_.clear();
    for (const Light* l : lights)
        lightCandidates_.push_back(
            {l->lightType, l->lightType == LightType::Directional ? Vec3(0) : l->transform().position(),
             l->range, l->intensity});
    pickLights(lightCandidates_, eye, planes, lightChoice_);
    // A negative index means that no directional light was chosen.
    out.sun = lightChoice_.sun < 0 ? nullptr : lights[static_cast<std::size_t>(lightChoice_.sun)];
    auto back = [&](const std::vector<LightChoice::Near>& from, std::vector<PickedLights::Near>& to) {
        to.clear();
        for (const LightChoice::Near& n : from) to.push_back({lights[n.index], n.score});
    };
    back(lightChoice_.points, out.points);
    back(lightChoice_.spots, out.spots);
}

// The first call makes every primitive's mesh once just to count its indices; later calls read the
// table.
int meshTriangles(MeshPrimitive p) {
    static const std::array<int, kMeshPrimitives> counts = [] {
        std::array<int, kMeshPrimitives> c{};
        for (int i = 0; i < kMeshPrimitives; ++i)
            c[static_cast<std::size_t>(i)] =
                static_cast<int>(makeMesh(static_cast<MeshPrimitive>(i)).indices.size() / 3);
        return c;
    }();
    return counts[static_cast<std::size_t>(p)];
}

// The items must be complete before the first pass is added, because passes keep pointers into the
// vector and its growth would leave them dangling. Shadow passes go in ahead of camera passes. The
// shadow matrices and texel sizes are not cleared here: they hold for this frame only when
// sunShadow is set or shadowSpot is not null.
void FramePlan::build(const Scene& scene, const LookSettings& look, int width, int height) {
    passes.clear();
    items.clear();
    sunShadow = false;
    shadowSpot = nullptr;
    sunMapSize = spotMapSize = 0;
    std::vector<Camera*> cameras = camerasInDrawOrder(scene);
    // Without a camera the plan stays empty, shadow maps included.
    if (cameras.empty()) return;

    // World matrices do not depend on the camera: made once for every pass of the frame.
    for (const MeshRenderer* mr : meshRenderersOf(scene)) {
        // Fully transparent meshes are dropped here, so they do not appear in the culled count
        // either.
        if (mr->color.a <= 0) continue;
        PlanItem it;
        Mat4 model = mr->meshToWorld();
        std::copy_n(glm::value_ptr(model), 16, it.instance.model);
        it.instance.color[0] = mr->color.r;
        it.instance.color[1] = mr->color.g;
        it.instance.color[2] = mr->color.b;
        it.instance.color[3] = mr->color.a;
        Vec4 shape = mr->primitive == MeshPrimitive::Capsule ? capsuleShape(mr->size) : Vec4(1, 1, 1, 0);
        std::copy_n(glm::value_ptr(shape), 4, it.instance.shape);
        SurfaceKind kind = mr->surfaceKind();
        // -1 marks a plain surface; the others use their enum value less one, so the order of
        // SurfaceKind matters.
        it.instance.params[0] =
            kind == SurfaceKind::Plain ? -1.0f : static_cast<float>(static_cast<int>(kind) - 1);
        it.instance.params[1] = shininess(kind);
        it.instance.params[2] = it.instance.params[3] = 0;
        it.centre = Vec3(model[3]);
        // Half the sum of the three axis lengths. For a unit cube scaled by 3, 4 and 12 this is
        // 9.5 against a true half diagonal of 6.5, so culling errs towards drawing.
        it.radius =
            0.5f * (glm::length(Vec3(model[0])) + glm::length(Vec3(model[1])) + glm::length(Vec3(model[2])));
        it.primitive = static_cast<int>(mr->primitive);
        // The margin lets an alpha a rounding error below 1 still count as solid.
        it.transparent = mr->color.a < 0.999f;
        it.textured = kind != SurfaceKind::Plain;
        items.push_back(it);
    }

    // The shadow maps are fitted to the first camera's view alone.
    const Camera& main = *cameras.front();
    if (look.shadows != ShadowQuality::Off) {
        bool high = look.shadows == ShadowQuality::High;
        // From 0..1 texture space to the map's -1..1.
        const Mat4 toTexture = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
        Rect r = main.pixelRect(Vec2(static_cast<float>(width), static_cast<float>(height)));
        // Raising both sides to at least 1 avoids a division by zero when the camera's rectangle
        // is empty.
        Mat4 viewProj =
            main.projectionMatrix(std::max(r.width, 1.0f) / std::max(r.height, 1.0f)) * main.viewMatrix();
        Vec3 eye = main.transform().position();
        PickedLights picked;
        pickSceneLights(scene, eye, frustum(viewProj), picked);

        if (const Light* sun = picked.sun) {
            // The moon's map covers a square around the player, most of it ahead, and moves in
            // whole texels so that the shadows' edges do not crawl as the player walks.
            int size = high ? 2048 : 1024;
            float reach = high ? 30.0f : 20.0f, depth = 80;
            Vec3 d = glm::normalize(sun->direction());
            Vec3 ahead = main.transform().forward();
            // Only the horizontal heading counts. Looking straight up or down leaves almost no
            // length to normalise, and the map is then centred on the eye; otherwise its centre
            // lies 12 units ahead at high quality and 8 below that.
            ahead.y = 0;
            ahead = glm::length(ahead) > 0.01f ? glm::normalize(ahead) * (reach * 0.4f) : Vec3(0);
            Vec3 centre = eye + ahead;
            // lookAt breaks down when up is parallel to the view direction, so a nearly vertical
            // light gets another axis.
            Vec3 up = std::abs(d.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
            Mat4 view = glm::lookAt(centre - d * depth, centre, up);
            // The eye stands 80 back from the centre and the range ends at 160, so casters up to
            // about 80 on either side are kept.
            Mat4 proj = glm::ortho(-reach, reach, -reach, reach, 0.1f, 2 * depth);
            // The world origin serves as a fixed point. If it lands at texel 100.3, the projection
            // shifts by -0.3 texels, or -0.3 * 2 / size in clip units. An orthographic projection
            // leaves w at 1, so no division is needed.
            Vec4 origin = proj * view * Vec4(0, 0, 0, 1);
            Vec2 texels = Vec2(origin) * (static_cast<float>(size) * 0.5f);
            Vec2 snap = (glm::round(texels) - texels) * (2.0f / static_cast<float>(size));
            proj[3][0] += snap.x;
            proj[3][1] += snap.y;
            Mat4 lightViewProj = proj * view;
            addShadowPass(FramePass::Kind::SunShadow, size, lightViewProj);
            sunShadowMatrix = toTexture * lightViewProj;
            // The width of one texel in world units: 60 / 2048, about 0.029, at high quality and
            // 40 / 1024, about 0.039, otherwise.
            sunShadowTexel = 2 * reach / static_cast<float>(size);
            sunShadow = true;
            sunMapSize = size;
        }
        // Only the first picked spot light gets a shadow map.
        if (!picked.spots.empty()) {
            const Light* l = picked.spots.front().light;
            int size = high ? 1024 : 512;
            Vec3 pos = l->transform().position();
            Vec3 dir = glm::normalize(l->direction());
            // The beam and its spill (see the mesh shader's cone).
            float outer = std::cos(radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f));
            // For a 60 degree spot, outer is 0.866 and spill 0.699, so the map's field of view is
            // about 91 degrees.
            float spill = outer - (1 - outer) * 1.25f;
            // A 179 degree spot gives a spill near -1.23, outside what acos accepts, hence the
            // clamp. The half angle stops at 80 degrees because the tangent runs away towards 90.
            float fov = 2 * std::min(std::acos(std::clamp(spill, -1.0f, 1.0f)), radians(80.0f));
            Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
            // The far plane is at least 0.1, which keeps it beyond the near plane at 0.05 for a
            // range of 0.
            Mat4 lightViewProj = glm::perspective(fov, 1.0f, 0.05f, std::max(l->range, 0.1f)) *
                                 glm::lookAt(pos, pos + dir, up);
            addShadowPass(FramePass::Kind::SpotShadow, size, lightViewProj);
            spotShadowMatrix = toTexture * lightViewProj;
            // The width of a texel at distance 1; it grows in proportion to the distance from the
            // light.
            spotShadowTexel = 2 * std::tan(fov / 2) / static_cast<float>(size);
            shadowSpot = l;
            spotMapSize = size;
        }
    }
    for (const Camera* c : cameras) addCameraPass(scene, *c, width, height);
}

void FramePlan::addShadowPass(FramePass::Kind kind, int size, const Mat4& lightViewProj) {
    // This reference is good only until the next pass is added, as passes may then move in memory.
    FramePass& pass = passes.emplace_back();
    pass.kind = kind;
    pass.mapSize = size;
    pass.viewProj = lightViewProj;
    auto planes = frustum(lightViewProj);
    for (const PlanItem& it : items)
        // See-through things (glass, the footprints) let the light by.
        if (!it.transparent && visible(planes, it.centre, it.radius)) pass.list.push_back(&it);
    // Depth only: one program, so only the primitive splits the draws.
    std::stable_sort(pass.list.begin(), pass.list.end(),
                     [](const PlanItem* a, const PlanItem* b) { return a->primitive < b->primitive; });
    pass.solid = pass.list.size();
    pass.runs.clear();
    // cutRuns is not used here, since it would also split where textured changes.
    for (std::size_t b = 0; b < pass.list.size();) {
        std::size_t e = b + 1;
        while (e < pass.list.size() && pass.list[e]->primitive == pass.list[b]->primitive) ++e;
        pass.runs.push_back({b, e - b, pass.list[b]->primitive, false});
        b = e;
    }
}

void FramePlan::addCameraPass(const Scene& scene, const Camera& camera, int width, int height) {
    Rect r = camera.pixelRect(Vec2(static_cast<float>(width), static_cast<float>(height)));
    // A camera covering less than a pixel either way gets no pass, so there can be fewer camera
    // passes than cameras.
    if (r.width < 1 || r.height < 1) return;
    FramePass& pass = passes.emplace_back();
    pass.kind = FramePass::Kind::Camera;
    pass.camera = &camera;
    pass.rect = r;
    pass.viewProj = camera.projectionMatrix(r.width / r.height) * camera.viewMatrix();
    pass.eye = camera.transform().position();
    // The height of one pixel at distance 1: about 0.00115 for 60 degrees over 1000 pixels.
    pass.pixelAngle = 2 * std::tan(radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f) / r.height;
    auto planes = frustum(pass.viewProj);
    const double viewport = static_cast<double>(r.width) * r.height;
    // Turns the tangent of an angle into pixels from the centre: 866 for 60 degrees over 1000
    // pixels.
    const float focal =
        r.height * 0.5f / std::tan(radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    for (const PlanItem& it : items) {
        if (!visible(planes, it.centre, it.radius)) {
            ++pass.culled;
            continue;
        }
        pass.list.push_back(&it);
        float d = glm::distance(it.centre, pass.eye);
        double area = viewport;
        // Each item is estimated as the disc its bounding sphere covers. Radius 1 at distance 2
        // gives 30 degrees, 500 pixels at a focal length of 866, and an area of about 785,000.
        // With the eye inside or touching the sphere the whole viewport is charged; the margin
        // also keeps asin's argument below 1.
        if (d > it.radius * 1.0001f) {
            float angle = std::asin(it.radius / d);
            double px = std::tan(std::min(angle, radians(89.0f))) * focal;
            area = std::min(viewport, 3.14159265358979 * px * px);
        }
        // Overlapping items are each counted in full.
        pass.pixels += area;
    }
    // Solid meshes grouped by program and primitive (one instanced draw each), then the
    // see-through ones from far to near.
    auto firstTransparent = std::stable_partition(pass.list.begin(), pass.list.end(),
                                                  [](const PlanItem* i) { return !i->transparent; });
    std::stable_sort(pass.list.begin(), firstTransparent, [](const PlanItem* a, const PlanItem* b) {
        return std::pair(a->textured, a->primitive) < std::pair(b->textured, b->primitive);
    });
    Vec3 eye = pass.eye;
    // Distances are between centres and the eye, so large or crossing see-through meshes are
    // ordered by their middles.
    std::sort(firstTransparent, pass.list.end(), [&](const PlanItem* a, const PlanItem* b) {
        return glm::distance(a->centre, eye) > glm::distance(b->centre, eye);
    });
    pass.solid = static_cast<std::size_t>(firstTransparent - pass.list.begin());
    cutRuns(pass);
    // Lights are picked again with this camera's own frustum, so passes can have different lists.
    pickSceneLights(scene, eye, planes, pass.lights);
}

FrameCounts FramePlan::counts() const {
    FrameCounts c;
    for (const FramePass& p : passes) {
        ++c.passes;
        c.pixels += p.pixels;
        c.drawCalls += static_cast<int>(p.runs.size());
        // A run is one instanced draw: its triangles are those of the primitive times the items in
        // it.
        for (const DrawRun& r : p.runs)
            c.triangles += static_cast<long long>(meshTriangles(static_cast<MeshPrimitive>(r.primitive))) *
                           static_cast<long long>(r.count);
    }
    return c;
}

// ---------------------------------------------------------------- UI

namespace {

// The added half rounds to the nearest step: 0.5 becomes 128. Values outside 0 to 1 are clamped,
// not wrapped.
std::uint8_t unorm(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

// A font that fails to load is not fatal: the atlas stays null, text() draws nothing, and
// hasFont() passes the message on.
UiBatcher::UiBatcher() {
    font_ = Font::load(Font::defaultFile(), fontError_);
    if (font_) atlas_ = std::make_unique<GlyphAtlas>(*font_);
}

UiBatcher::~UiBatcher() = default;

void UiBatcher::setImageCheck(std::function<bool(const std::string&)> loads) {
    // Answers already stored in loadable_ are kept, so a new check is asked only about names not
    // met before.
    loads_ = std::move(loads);
}

bool UiBatcher::hasFont(std::string* why) const {
    if (why) *why = fontError_;
    return font_ != nullptr;
}

void UiBatcher::beginFrame() {
    vertices_.clear();
    batches_.clear();
    batchStart_ = 0;
    batchImage_.clear();
    items_ = glyphs_ = 0;
    // Last, once the old vertices are gone, since a full atlas is emptied here and their texture
    // positions would no longer fit.
    if (atlas_) atlas_->beginFrame();
}

// Closes the open batch under the current image. With no vertices since the last cut nothing is
// added, so batches are never empty.
void UiBatcher::cut() {
    if (vertices_.size() > batchStart_)
        batches_.push_back({batchStart_, vertices_.size() - batchStart_, batchImage_});
    batchStart_ = vertices_.size();
}

// Empties the vertices once they have been used, but keeps the current image and the item and
// glyph counts, which run on through the frame. Vertices not yet cut are lost, so cut() comes
// first.
void UiBatcher::take() {
    vertices_.clear();
    batches_.clear();
    batchStart_ = 0;
}

void UiBatcher::quad(const Rect& r, Color c, float kind, Vec2 uv0, Vec2 uv1) {
    std::uint8_t cr = unorm(c.r), cg = unorm(c.g), cb = unorm(c.b), ca = unorm(c.a);
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    // uv0 is the top-left corner's, uv1 the bottom-right's (images and the atlas keep rows top first).
    Vertex bl{x0, y0, uv0.x, uv1.y, cr, cg, cb, ca, kind}, br{x1, y0, uv1.x, uv1.y, cr, cg, cb, ca, kind},
        tr{x1, y1, uv1.x, uv0.y, cr, cg, cb, ca, kind}, tl{x0, y1, uv0.x, uv0.y, cr, cg, cb, ca, kind};
    // Two triangles, both anticlockwise with y up, sharing the diagonal from bottom left to top
    // right.
    vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
}

void UiBatcher::add(const std::vector<UIDrawItem>& items) {
    for (const UIDrawItem& item : items) {
        // Skipped items are not counted. One with neither image nor label is counted below but
        // draws nothing.
        if (item.color.a <= 0 || item.rect.width <= 0 || item.rect.height <= 0) continue;
        ++items_;
        if (item.image) {
            const std::string& name = item.image->texture;
            bool drawn = false;
            if (!name.empty()) {
                auto it = loadable_.find(name);
                // Each name is checked once and a failure is remembered too, so a bad file is not
                // read again every frame. Such an image is drawn as a plain coloured rectangle.
                if (it == loadable_.end()) it = loadable_.emplace(name, loads_ && loads_(name)).first;
                drawn = it->second;
            }
            // A batch keeps the last image it was given; plain quads join any batch.
            if (drawn && name != batchImage_) {
                // Quads so far must be closed under the old image before the name changes.
                cut();
                batchImage_ = name;
            }
            quad(item.rect, item.color, drawn ? 1.0f : 0.0f, {0, 0}, {1, 1});
        } else if (item.label) {
            text(item.label->text, item.rect, item.fontPixels, item.color, item.label->horizontalAlign,
                 item.label->verticalAlign, item.label->wrap);
        }
    }
}

void UiBatcher::rect(const Rect& r, Color c) {
    if (c.a <= 0) return;
    quad(r, c, 0, {0, 0}, {1, 1});
}

void UiBatcher::text(std::string_view text, const Rect& rect, float pixels, Color color, Label::HAlign h,
                     Label::VAlign v, bool wrap) {
    if (!font_ || text.empty() || color.a <= 0) return;
    // Glyphs are rasterised at whole pixel sizes; the layout uses the same size so that they meet.
    float px = std::clamp(std::round(pixels), 1.0f, 256.0f);
    layoutText(*font_, text, rect, {px, h, v, wrap}, placed_);
    for (const PlacedGlyph& g : placed_) {
        const GlyphAtlas::Entry* e = atlas_->glyph(g.glyph, px);
        // A null entry means the glyph could not be packed; it is left out while the rest of the
        // text goes on.
        if (!e || e->width == 0) continue;
        // Rounding the pen to whole pixels lines the glyph's texels up with the screen's. A
        // baseline of 20.4, top 10 and height 12 give a quad from 18 to 30.
        float x0 = std::round(g.x) + static_cast<float>(e->left);
        float top = std::round(g.baseline) + static_cast<float>(e->top);
        // Kind 2 carries texture positions in atlas texels, where images use 0 to 1.
        quad({x0, top - static_cast<float>(e->height), static_cast<float>(e->width),
              static_cast<float>(e->height)},
             color, 2, {static_cast<float>(e->x), static_cast<float>(e->y)},
             {static_cast<float>(e->x + e->width), static_cast<float>(e->y + e->height)});
        ++glyphs_;
    }
}

// ---------------------------------------------------------------- texture memory

long long textureBytes(int sunMapSize, int spotMapSize, int atlasSize,
                       const std::vector<std::pair<int, int>>& images) {
    // Sums four bytes a texel over the chain, halving each side down to 1: 4 by 2 takes 32 + 8 + 4
    // = 44 bytes.
    auto withMips = [](int w, int h) {
        long long bytes = 0;
        for (int l = 0;; ++l) {
            int lw = std::max(1, w >> l), lh = std::max(1, h >> l);
            bytes += static_cast<long long>(lw) * lh * 4;
            if (lw == 1 && lh == 1) return bytes;
        }
    };
    long long surfaces = withMips(kSurfaceSize, kSurfaceSize) * kFloorSurfaces;
    // 24-bit depth is kept in 32-bit words.
    auto map = [](int s) { return static_cast<long long>(s) * s * 4; };
    // The atlas has one byte a texel. A size of 0 adds nothing, so maps never made cost nothing.
    long long bytes =
        surfaces + map(sunMapSize) + map(spotMapSize) + static_cast<long long>(atlasSize) * atlasSize;
    bytes += 4; // the white texel plain UI quads read
    for (auto [w, h] : images) bytes += withMips(w, h);
    return bytes;
}

// ---------------------------------------------------------------- NullRenderer

NullRenderer::NullRenderer() {
    ui_.setImageCheck([this](const std::string& name) {
        std::filesystem::path rel(name);
        // Absolute names and names with a ".." part are refused before the file system is touched.
        bool inside = !rel.is_absolute() &&
                      std::none_of(rel.begin(), rel.end(), [](const auto& p) { return p == ".."; });
        RgbaImage img;
        std::string error;
        bool ok = inside && readImageFile(dataPaths().assets / rel, img, error);
        // A failure is kept as 0 by 0, which endFrame leaves out of the texture memory.
        images_[name] = ok ? std::pair(img.width, img.height) : std::pair(0, 0);
        return ok;
    });
}

NullRenderer::~NullRenderer() = default;

void NullRenderer::beginFrame(int width, int height) {
    // At least 1 by 1, so a minimised window does not lead to a division by zero.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    stats_ = {};
    ui_.beginFrame();
}

// Counts the UI queued so far as its own draws and clears it. Called before each scene as well as
// at the end, so UI on either side of a scene is not merged into one batch.
void NullRenderer::countUi() {
    ui_.cut();
    // The atlas is made with the first batch drawn.
    if (!ui_.batches().empty() && ui_.atlas()) atlasSize_ = ui_.atlas()->size();
    stats_.drawCalls += static_cast<int>(ui_.batches().size());
    stats_.triangles += static_cast<long long>(ui_.vertices().size() / 3);
    ui_.take();
}

void NullRenderer::drawScene(const Scene& scene) {
    countUi();
    plan_.build(scene, look_, width_, height_);
    for (const FramePass& p : plan_.passes) {
        if (p.kind == FramePass::Kind::Camera) {
            ++stats_.cameras;
            stats_.meshesDrawn += static_cast<int>(p.list.size());
            stats_.meshesCulled += p.culled;
            // The light figures are the highest of any camera pass, where the others add up over
            // passes and scenes.
            stats_.pointLights = std::max(stats_.pointLights, static_cast<int>(p.lights.points.size()));
            stats_.spotLights = std::max(stats_.spotLights, static_cast<int>(p.lights.spots.size()));
        } else {
            // beginFrame does not clear the map sizes, so a map made once stays in the texture
            // total.
            ++stats_.shadowMaps;
            stats_.shadowCasters += static_cast<int>(p.list.size());
            (p.kind == FramePass::Kind::SunShadow ? sunMapSize_ : spotMapSize_) = p.mapSize;
        }
    }
    FrameCounts c = plan_.counts();
    stats_.drawCalls += c.drawCalls;
    stats_.triangles += c.triangles;
    stats_.passes += c.passes;
    stats_.shadedPixels += c.pixels;
}

void NullRenderer::drawUI(const std::vector<UIDrawItem>& items) {
    ui_.add(items);
}

void NullRenderer::endFrame() {
    countUi();
    // These totals survive the take() in countUi, so they cover the whole frame.
    stats_.uiItems = ui_.items();
    stats_.glyphs = ui_.glyphs();
    std::vector<std::pair<int, int>> sizes;
    for (auto& [name, size] : images_)
        if (size.first > 0) sizes.push_back(size);
    stats_.textureBytes = textureBytes(sunMapSize_, spotMapSize_, atlasSize_, sizes);
}

} // namespace gorvo
