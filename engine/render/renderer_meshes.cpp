/*
 * Draws one camera's pass from the frame plan. `drawCamera` sets the viewport, clears as the
 * camera asks, gives both mesh programs the view, fog and lights, uploads the pass's instances
 * once and then draws the solid runs before the blended ones. `setLights` writes to the program in
 * use, and `drawRuns` reads from the shared instance buffer, so the program must be bound before
 * the one and `upload` called before the other. Counts are added to the frame's stats on the way.
 */
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/surfaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>

namespace gorvo {

// `p` must be the program in use, since glUniform calls act on that one. The pass may hold at most
// kMaxPointLights point and kMaxSpotLights spot lights, because the lists are copied into arrays
// of those sizes by index.
void Renderer::Impl::setLights(const MeshProgram& p, const FramePass& pass) {
    const MeshUniforms& mu = p.mu;
    const ShadowUniforms& su = p.su;
    const Light* sun = pass.lights.sun;
    auto& points = pass.lights.points;
    auto& spots = pass.lights.spots;

    // Without a directional light the shader gets a black one pointing straight down, so the
    // direction is still a unit vector.
    Vec3 sunDir(0, -1, 0), sunColor(0);
    if (sun) {
        sunDir = glm::normalize(sun->direction());
        sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
    }
    glUniform3fv(mu.sunDirection, 1, glm::value_ptr(sunDir));
    glUniform3fv(mu.sunColor, 1, glm::value_ptr(sunColor));

    // Zeroed and uploaded whole, so unused slots hold zeros and not lights from an earlier pass.
    std::array<Vec4, kMaxPointLights> pointPos{};
    std::array<Vec3, kMaxPointLights> pointColor{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Light* l = points[i].light;
        pointPos[i] = Vec4(l->transform().position(), l->range);
        pointColor[i] = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    }
    glUniform1i(mu.pointCount, static_cast<GLint>(points.size()));
    glUniform4fv(mu.pointPosRange, kMaxPointLights, glm::value_ptr(pointPos[0]));
    glUniform3fv(mu.pointColor, kMaxPointLights, glm::value_ptr(pointColor[0]));

    std::array<Vec4, kMaxSpotLights> spotPos{}, spotDir{}, spotColor{};
    // The shadowed spot's place in this pass's list, which can differ between cameras. It stays -1
    // when this camera did not take that light.
    int shadowed = -1;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const Light* l = spots[i].light;
        if (l == plan.shadowSpot) shadowed = static_cast<int>(i);
        // `spotAngle` is the full cone in degrees. An angle of 60 gives a half of 30 degrees, a
        // rim cosine of 0.866 and, at 0.65 of the half, an inner cosine of about 0.943. The inner
        // value is the larger because cosine falls as the angle grows. The clamp keeps the half
        // angle below 90 degrees.
        float half = radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
        spotPos[i] = Vec4(l->transform().position(), l->range);
        spotDir[i] = Vec4(glm::normalize(l->direction()), std::cos(half));
        // A torch's beam fades towards its rim: full strength only inside the inner two thirds.
        spotColor[i] = Vec4(Vec3(l->color.r, l->color.g, l->color.b) * l->intensity, std::cos(half * 0.65f));
    }
    glUniform1i(mu.spotCount, static_cast<GLint>(spots.size()));
    glUniform4fv(mu.spotPosRange, kMaxSpotLights, glm::value_ptr(spotPos[0]));
    glUniform4fv(mu.spotDirCos, kMaxSpotLights, glm::value_ptr(spotDir[0]));
    glUniform4fv(mu.spotColorInner, kMaxSpotLights, glm::value_ptr(spotColor[0]));

    int taps = look.shadows == ShadowQuality::High ? 2 : 1;
    // For the sun one number is both switch and tap count: 0 when the plan has no sun shadow or
    // this pass has no sun. The spot light has its index and its taps apart.
    glUniform1i(su.sun, plan.sunShadow && sun ? taps : 0);
    glUniformMatrix4fv(su.sunMatrix, 1, GL_FALSE, glm::value_ptr(plan.sunShadowMatrix));
    glUniform1f(su.sunTexel, plan.sunShadowTexel);
    glUniform1i(su.spot, shadowed);
    glUniform1i(su.spotTaps, taps);
    glUniformMatrix4fv(su.spotMatrix, 1, GL_FALSE, glm::value_ptr(plan.spotShadowMatrix));
    glUniform1f(su.spotTexel, plan.spotShadowTexel);
    // A map that was never sized has size 0; taking at least 1 avoids dividing by zero. A map of
    // 1024 gives steps of 1/1024.
    glUniform2f(su.mapTexel, 1.0f / static_cast<float>(std::max(sunMap.size, 1)),
                1.0f / static_cast<float>(std::max(spotMap.size, 1)));
    // Unit 0 belongs to the surface array. Samplers of different types must not share a unit in a
    // draw, so the shadow maps have units of their own.
    glUniform1i(su.sunMap, 2);
    glUniform1i(su.spotMap, 3);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, sunMap.texture);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, spotMap.texture);
    // Leaves unit 0 active, so later texture binds do not replace a shadow map.
    glActiveTexture(GL_TEXTURE0);
}

// ---------------------------------------------------------------- drawing meshes

void Renderer::Impl::upload(const std::vector<const PlanItem*>& list) {
    // Packs the instances together in list order, which is what makes `run.first` valid as an
    // index into the buffer. Each upload replaces the previous contents, so a pass must be drawn
    // before the next list is uploaded.
    upload_.clear();
    for (const PlanItem* i : list) upload_.push_back(i->instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(DrawInstance)),
                 upload_.data(), GL_STREAM_DRAW);
}

// Draws the pass's runs [firstRun, endRun), its list uploaded last: one instanced draw each.
void Renderer::Impl::drawRuns(const FramePass& pass, std::size_t firstRun, std::size_t endRun,
                              bool meshPass) {
    // 0 is no program's name, so the first run of a mesh pass always binds its own; later runs
    // switch only when the surface type changes.
    GLuint inUse = 0;
    for (std::size_t r = firstRun; r < endRun; ++r) {
        const DrawRun& run = pass.runs[r];
        if (meshPass) {
            GLuint id = meshPrograms[run.textured ? 1 : 0].id;
            if (id != inUse) glUseProgram(id);
            inUse = id;
        }
        const Mesh& m = meshes[static_cast<std::size_t>(run.primitive)];
        glBindVertexArray(m.vao);
        // glVertexAttribPointer records the buffer bound at that moment, and binding a vertex
        // array does not bring this binding back.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // The OpenGL versions used here have no draw call that starts at a given instance, so the
        // attribute offsets are moved instead. A run starting at instance 10 begins 10 x
        // sizeof(DrawInstance) bytes in, and matrix column 2 lies 32 bytes after the start of
        // `model`.
        auto base = static_cast<std::uintptr_t>(run.first * sizeof(DrawInstance));
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(
                3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                reinterpret_cast<void*>(base + offsetof(DrawInstance, model) + c * 4 * sizeof(float)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                              reinterpret_cast<void*>(base + offsetof(DrawInstance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                              reinterpret_cast<void*>(base + offsetof(DrawInstance, shape)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                              reinterpret_cast<void*>(base + offsetof(DrawInstance, params)));
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(run.count));
        ++stats.drawCalls;
        // Three indices make a triangle: 36 indices drawn 5 times count as 60. The product is
        // taken in 64 bits so that large scenes do not overflow it.
        stats.triangles += static_cast<long long>(m.count / 3) * static_cast<long long>(run.count);
    }
}

void Renderer::Impl::drawCamera(const FramePass& pass, RenderSettings* settings) {
    const Camera& camera = *pass.camera;
    const Rect& r = pass.rect;
    ++stats.cameras;
    ++stats.passes;
    GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    GLsizei w = static_cast<GLsizei>(r.width), h = static_cast<GLsizei>(r.height);
    glViewport(x, y, w, h);
    // glClear ignores the viewport, so only the scissor box keeps this camera from clearing the
    // others' parts of the screen.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);

    // A scene without settings gets the default fog, which is off, and a dim grey ambient light.
    FogSettings fog = settings ? settings->fog() : FogSettings{};
    Color ambient = settings ? settings->ambientLight() : Color{0.2f, 0.2f, 0.2f, 1};
    // Used as an exponent: brightness 2 gives 0.5, and the clamp turns a brightness of 0 into
    // 0.25, so there is no division by zero.
    float invBrightness = 1.0f / std::clamp(look.brightness, 0.25f, 4.0f);
    switch (camera.clearFlags) {
    case Camera::ClearFlags::Skybox:
    case Camera::ClearFlags::SolidColor: {
        Color c = camera.clearFlags == Camera::ClearFlags::Skybox && fog.enabled ? fog.color
                                                                                 : camera.backgroundColor;
        // The sky takes the player's brightness as the meshes do.
        auto lift = [&](float v) { return std::pow(std::clamp(v, 0.0f, 1.0f), invBrightness); };
        // At brightness 2 a channel of 0.25 becomes 0.5. `lift` clamps first because a negative
        // base with a fractional exponent gives NaN.
        glClearColor(lift(c.r), lift(c.g), lift(c.b), 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case Camera::ClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    // Depth stays as well, so this camera's meshes are tested against what was drawn before.
    case Camera::ClearFlags::Nothing:
        break;
    }

    stats.meshesCulled += pass.culled;
    stats.meshesDrawn += static_cast<int>(pass.list.size());
    // The most that one camera took, not a sum: cameras with 3 and 5 point lights report 5. The
    // mesh counts above are added up.
    stats.pointLights = std::max(stats.pointLights, static_cast<int>(pass.lights.points.size()));
    stats.spotLights = std::max(stats.spotLights, static_cast<int>(pass.lights.spots.size()));
    // Comes after the clear, so a camera that sees no mesh still shows its background. The scissor
    // test stays on here; `drawScene` turns it off after the last pass.
    if (pass.list.empty()) return;

    int fogMode = !fog.enabled                       ? 0
                  : fog.mode == FogMode::Linear      ? 1
                  : fog.mode == FogMode::Exponential ? 2
                                                     : 3;
    // Uniform values belong to a program, so both get the full set. `drawRuns` can then switch
    // between them without setting anything again.
    for (const MeshProgram& p : meshPrograms) {
        const MeshUniforms& mu = p.mu;
        glUseProgram(p.id);
        glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
        glUniform3fv(mu.camera, 1, glm::value_ptr(pass.eye));
        glUniform3f(mu.ambient, ambient.r, ambient.g, ambient.b);
        glUniform1i(mu.fogMode, fogMode);
        glUniform3f(mu.fogParams, fog.start, fog.end, fog.density);
        glUniform3f(mu.fogColor, fog.color.r, fog.color.g, fog.color.b);
        glUniform1f(mu.tile, kSurfaceTileMetres);
        glUniform1f(mu.pixelAngle, pass.pixelAngle);
        glUniform1i(mu.surfaces, 0);
        glUniform1f(p.su.invBrightness, invBrightness);
        setLights(p, pass);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTexture);
    upload(pass.list);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind anticlockwise about their outward normals in a left-handed world, which is
    // clockwise on the screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    // Items before `pass.solid` are solid, and no run may cross that border. With `solid` at 10
    // and runs starting at 0, 6, 10 and 14, the first two are solid and the last two blended.
    std::size_t solidRuns = 0;
    while (solidRuns < pass.runs.size() && pass.runs[solidRuns].first < pass.solid) ++solidRuns;
    drawRuns(pass, 0, solidRuns, true);
    if (solidRuns < pass.runs.size()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Blended meshes are still hidden by solid ones in front, but write no depth, so they do
        // not cut each other out. They mix in list order.
        glDepthMask(GL_FALSE);
        drawRuns(pass, solidRuns, pass.runs.size(), true);
        // A depth clear has no effect while the mask is off, so the next camera relies on this
        // being restored.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Keeps later index buffer binds from changing the last mesh's vertex array.
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}
} // namespace gorvo
