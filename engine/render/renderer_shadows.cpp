/*
 * Renders the scene's depth as a light sees it into textures that a sampler can compare against.
 * Setup compiles the depth program and gives the sun and spot maps one-texel storage; each later
 * draw first brings its map to the size its pass asks for, then clears and fills it. Both methods
 * that bind a map's framebuffer finish by binding target() again, but the viewport stays at the
 * map's size, so whatever draws next has to set its own.
 */
#include "engine/render/gl_program.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/shader_sources.h"

#include <glm/gtc/type_ptr.hpp>

namespace gorvo {

bool Renderer::Impl::initShadows(std::string& error) {
    shadowProgram = gl::program(kShadowVertex, kShadowFragment, gles, error);
    if (!shadowProgram) return false;
    shadowViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
    // Small until shadows are drawn: the samplers always have a depth texture to read.
    resizeShadowMap(sunMap, 1);
    resizeShadowMap(spotMap, 1);
    return true;
}

void Renderer::Impl::resizeShadowMap(ShadowMap& map, int size) {
    // The texture test matters as well as the size: names are generated once, and a later size
    // change only replaces the storage behind them.
    if (map.size == size && map.texture) return;
    if (!map.texture) {
        glGenTextures(1, &map.texture);
        glGenFramebuffers(1, &map.fbo);
    }
    glBindTexture(GL_TEXTURE_2D, map.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // Compared in the sampler, filtered: each tap is already the mean of four comparisons.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
    // A map has no colour attachment, so colour output and reads are switched off. Both settings
    // belong to the framebuffer bound now, so they must come before target() is bound back.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, target());
    map.size = size;
}

void Renderer::Impl::drawShadowMap(ShadowMap& map, const FramePass& pass) {
    resizeShadowMap(map, pass.mapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glViewport(0, 0, map.size, map.size);
    // glClear obeys both the scissor box and the depth mask, so either one left over from an
    // earlier pass would let old depths survive. The clear also runs for an empty list, or the
    // previous frame's shadows would stay in the map.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    ++stats.shadowMaps;
    ++stats.passes;
    if (!pass.list.empty()) {
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Both faces: planes and quads are one-sided, and thin boards must still cast.
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, by slope and by a constant, so that a lit
        // face does not shadow itself.
        glPolygonOffset(1.5f, 2.0f);
        upload(pass.list);
        drawRuns(pass, 0, pass.runs.size(), false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindVertexArray(0);
        stats.shadowCasters += static_cast<int>(pass.list.size());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target());
}

} // namespace gorvo
