/*
 * Starts the renderer, runs each frame and reads the finished picture back. `create` checks the
 * context and lets `init` build the programs, meshes and surface textures, which later frames
 * reuse through the shared `Impl`. In a frame, `beginFrame` picks and clears the target,
 * `drawScene` turns the scene into passes and draws them, the 2D calls only collect work, and
 * `endFrame` draws what is left and shows the offscreen image if there is one. UI is flushed
 * before each scene and at the end, so later calls cover earlier ones. The OpenGL context has to
 * be current throughout, including when the renderer is destroyed.
 */
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/gl_program.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/shader_sources.h"
#include "engine/render/surfaces.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gorvo {

// ---------------------------------------------------------------- Impl

Renderer::Impl::~Impl() {
    // The glDelete calls ignore the name 0, so this also works after an `init` that stopped
    // halfway and left some names unset.
    for (auto& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    glDeleteBuffers(1, &instanceVbo);
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    GLuint textures[] = {surfaceTexture, whiteTexture, atlasTexture};
    glDeleteTextures(3, textures);
    for (auto& [name, image] : images)
        if (image.texture) glDeleteTextures(1, &image.texture);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &fboColor);
    glDeleteRenderbuffers(1, &fboDepth);
    for (ShadowMap* map : {&sunMap, &spotMap}) {
        glDeleteFramebuffers(1, &map->fbo);
        glDeleteTextures(1, &map->texture);
    }
    for (MeshProgram& p : meshPrograms) glDeleteProgram(p.id);
    glDeleteProgram(uiProgram);
    glDeleteProgram(shadowProgram);
}

// Builds everything that lasts as long as the renderer. On failure it returns at once with `error`
// set and leaves what was already made to the destructor.
bool Renderer::Impl::init(std::string& error) {
    gles = !gl::isDesktop();
    for (int textured = 0; textured < 2; ++textured) {
        MeshProgram& p = meshPrograms[static_cast<std::size_t>(textured)];
        // Both programs come from the same two sources; the define alone makes the second one
        // textured. A uniform that a variant does not use gets location -1, which glUniform calls
        // silently ignore, so both can be fed by the same code.
        p.id =
            gl::program(kMeshVertex, kMeshFragment, gles, error, textured ? "#define SURFACE_TEXTURE\n" : "");
        if (!p.id) return false;
        auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
        // Filled by position, so the names here must stay in the order in which `MeshUniforms`
        // declares its fields. The fields are all GLint, so a swapped pair would still compile.
        // The same holds for `ShadowUniforms` below.
        p.mu = {u("uViewProj"),  u("uCamera"),       u("uAmbient"),       u("uSunDirection"),
                u("uSunColor"),  u("uPointCount"),   u("uPointPosRange"), u("uPointColor"),
                u("uSpotCount"), u("uSpotPosRange"), u("uSpotDirCos"),    u("uSpotColorInner"),
                u("uFogMode"),   u("uFogParams"),    u("uFogColor"),      u("uTile"),
                u("uSurfaces"),  u("uPixelAngle")};
        p.su = {u("uSunShadow"),     u("uSunShadowMatrix"), u("uSunShadowTexel"),   u("uSunShadowMap"),
                u("uSpotShadow"),    u("uSpotShadowTaps"),  u("uSpotShadowMatrix"), u("uSpotShadowTexel"),
                u("uSpotShadowMap"), u("uShadowMapTexel"),  u("uInvBrightness")};
    }
    if (!initShadows(error) || !initUi(error)) return false;

    // Must exist before `makeMeshes`, which binds it while setting up each vertex array.
    glGenBuffers(1, &instanceVbo);
    makeMeshes();
    makeSurfaces();

    // OpenGL keeps an error flag until it is asked for, so this one check also catches errors from
    // the calls above.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL reported error " + std::to_string(err) + " while the renderer started";
        return false;
    }
    return true;
}

// Gives each primitive its own vertex array, vertex buffer and index buffer. The enum value is the
// index into `meshes`, and `drawRuns` looks meshes up the same way, so the enum must run from 0 to
// kMeshPrimitives - 1 without gaps.
void Renderer::Impl::makeMeshes() {
    for (int p = 0; p < kMeshPrimitives; ++p) {
        MeshData data = makeMesh(static_cast<MeshPrimitive>(p));
        Mesh& m = meshes[static_cast<std::size_t>(p)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, cap)));
        // The vertex array records the index buffer binding, so this must happen while `m.vao` is
        // bound. Draws then need only bind the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.count = static_cast<GLsizei>(data.indices.size());
        // The per-instance attributes come from the shared instance buffer; their offsets are
        // set at each draw.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Attributes 3 to 6 take the four columns of the model matrix, 7 the colour, 8 the shape
        // and 9 the params. A divisor of 1 moves them on once per instance instead of once per
        // vertex.
        for (GLuint a = 3; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);
}

void Renderer::Impl::makeSurfaces() {
    // Made on helper threads with their mip chains (making the chain with glGenerateMipmap costs
    // a software renderer a tenth of a second at start).
    const SurfaceSet& set = surfaceSet();
    const int size = kSurfaceSize;
    // The first kind decides the number of levels, so every other kind must have at least as many.
    const int levels = static_cast<int>(set.kinds[0].size());
    glGenTextures(1, &surfaceTexture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTexture);
    for (int l = 0; l < levels; ++l) {
        // Each level halves the side and stops at 1: a side of 256 would give 32 at level 3.
        int n = std::max(1, size >> l);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, l, GL_RGBA8, n, n, kFloorSurfaces, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        for (int i = 0; i < kFloorSurfaces; ++i)
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, l, 0, 0, i, n, n, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            set.kinds[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)].rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
    // A mipmapped texture is complete only if every level up to this one exists, so the limit has
    // to match the number of levels uploaded.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Floors are mostly seen at a grazing angle.
    if (gl::hasExtension("GL_EXT_texture_filter_anisotropic") ||
        gl::hasExtension("GL_ARB_texture_filter_anisotropic")) {
        // Takes what the driver offers up to 8: a limit of 16 gives 8, a limit of 4 gives 4.
        GLfloat most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(most, 8.0f));
    }
}

// Binds the framebuffer this frame draws into: the window's own, or the offscreen one when the
// last frame is kept. It reads `width` and `height`, so `beginFrame` sets those first.
void Renderer::Impl::ensureTarget() {
    if (!keepLastFrame) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // Storage is made on first use and again after a size change. The names are kept, only the
    // storage behind them is replaced.
    if (!fbo || fboWidth != width || fboHeight != height) {
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &fboColor);
            glGenRenderbuffers(1, &fboDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, fboColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
        fboWidth = width;
        fboHeight = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete `Impl` to delete it, and the header only
// declares that type.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(std::string& error) {
    int version = gl::version();
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The version is compared as two digits, 33 for 3.3 and 30 for 3.0. glGetString may return
    // null, hence the checks before either string is used.
    if (version < (gl::isDesktop() ? 33 : 30) || !v) {
        error = std::string("the game needs OpenGL 3.3 (core profile) or OpenGL ES 3.0; this context has ") +
                (v ? v : "no version") + " on " + (r ? r : "an unknown renderer");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it.
    std::unique_ptr<Renderer> out(new Renderer);
    if (!out->impl_->init(error)) return nullptr;
    return out;
}

// Takes effect at the next `drawScene`, which hands the look to the plan and to the passes.
void Renderer::setLook(const LookSettings& look) {
    impl_->look = look;
}

const LookSettings& Renderer::look() const {
    return impl_->look;
}

bool Renderer::isGles() const {
    return impl_->gles;
}

// The target is chosen in `beginFrame`, while `endFrame` and `readPixels` look at the flag again.
// Leave it unchanged from the start of a frame until that frame has been read.
void Renderer::setKeepLastFrame(bool keep) {
    impl_->keepLastFrame = keep;
}

void Renderer::beginFrame(int width, int height) {
    Impl& m = *impl_;
    // A minimised window can report 0 by 0; at least one pixel each way keeps later divisions by
    // the size valid.
    m.width = std::max(width, 1);
    m.height = std::max(height, 1);
    m.stats = {};
    m.ui.beginFrame();
    m.ensureTarget();
    glViewport(0, 0, m.width, m.height);
    // glClear obeys both the scissor box and the depth mask, so state left by earlier drawing must
    // be reset before the clear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::drawScene(const Scene& scene) {
    Impl& m = *impl_;
    // Draws the UI collected so far, so that it lies under this scene and not over it.
    m.flushUi();
    m.plan.build(scene, m.look, m.width, m.height);
    m.stats.shadedPixels += m.plan.counts().pixels;
    // May be null, in which case `drawCamera` falls back to its own defaults.
    RenderSettings* settings = scene.module<RenderSettings>();
    // Passes run in the plan's order, so a shadow map must come before the camera passes that
    // sample it.
    for (const FramePass& p : m.plan.passes) {
        if (p.kind == FramePass::Kind::SunShadow)
            m.drawShadowMap(m.sunMap, p);
        else if (p.kind == FramePass::Kind::SpotShadow)
            m.drawShadowMap(m.spotMap, p);
        else
            m.drawCamera(p, settings);
    }
    // Each camera sets its own viewport and scissor box; what follows, such as the UI, needs the
    // whole frame again.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, m.width, m.height);
}

void Renderer::drawUI(const std::vector<UIDrawItem>& items) {
    // Nothing reaches the GPU here. The items wait in the batcher until the next `flushUi`, from
    // `drawScene` or `endFrame`.
    impl_->ui.add(items);
}

void Renderer::drawRect(const Rect& rect, Color color) {
    impl_->ui.rect(rect, color);
}

void Renderer::drawText(std::string_view text, const Rect& rect, float pixels, Color color, Label::HAlign h,
                        Label::VAlign v, bool wrap) {
    impl_->ui.text(text, rect, pixels, color, h, v, wrap);
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    m.flushUi();
    m.stats.uiItems = m.ui.items();
    m.stats.glyphs = m.ui.glyphs();
    std::vector<std::pair<int, int>> sizes;
    // Images that failed to load have texture 0 and take up no texture memory, so they are not
    // counted.
    for (auto& [name, image] : m.images)
        if (image.texture) sizes.push_back({image.width, image.height});
    m.stats.textureBytes = textureBytes(m.sunMap.size, m.spotMap.size, m.atlasTextureSize, sizes);
    if (m.keepLastFrame && m.fbo) {
        // Copies the kept frame to the window at the same size, then binds the offscreen
        // framebuffer for reading and drawing again.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m.width, m.height, 0, 0, m.width, m.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    }
    m.haveFrame = true;
}

void Renderer::finish() {
    glFinish();
}

// Fails before touching `out` when no frame has ended yet. Without a kept frame it reads the back
// buffer, whose contents are undefined once the buffers have been swapped, so the call must come
// before that.
bool Renderer::readPixels(RgbaImage& out, std::string& error) {
    Impl& m = *impl_;
    if (!m.haveFrame) {
        error = "no frame has been drawn yet";
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.keepLastFrame ? m.fbo : 0);
    if (!m.keepLastFrame) glReadBuffer(GL_BACK);
    out.width = m.width;
    out.height = m.height;
    out.pixels.assign(static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height) * 4, 0);
    // Rows must follow each other without padding, as `out.pixels` has room for exactly width x
    // height x 4 bytes. An alignment of 8 would pad a row of 3 pixels from 12 bytes to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // OpenGL reads bottom row first; images keep the top row first.
    const std::size_t row = static_cast<std::size_t>(m.width) * 4;
    // Swaps row y with row height - 1 - y over the upper half only. With 5 rows, 0 trades with 4
    // and 1 with 3, while 2 stays; going through all rows would turn the picture back again.
    for (int y = 0; y < m.height / 2; ++y)
        std::swap_ranges(out.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                         out.pixels.begin() +
                             static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                         out.pixels.begin() +
                             static_cast<std::ptrdiff_t>(static_cast<std::size_t>(m.height - 1 - y) * row));
    // Whatever blending left in alpha, a screenshot is opaque.
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    // On this failure `out` has already been resized and filled, so its contents mean nothing
    // unless the call returns true.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "reading the frame failed (OpenGL error " + std::to_string(err) + ")";
        return false;
    }
    return true;
}

// Refers to the live figures: `beginFrame` zeroes them, and the UI and texture memory figures are
// set only in `endFrame`.
const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

bool Renderer::hasFont(std::string* why) const {
    return impl_->ui.hasFont(why);
}

} // namespace gorvo
