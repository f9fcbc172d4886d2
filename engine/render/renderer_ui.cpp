/*
 * Draws the queued UI quads over whatever framebuffer is bound, from one vertex buffer with one
 * draw call per batch, and loads the images they name. A flush sends the glyph atlas again when
 * its version has moved, sets its own viewport, tests and blending, uploads the vertices and then
 * binds each batch's image. The batcher's name check and the draw loop share one image cache, so a
 * texture is loaded at the first mention of its name, and the GL context has to be current at that
 * moment.
 */
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/gl_program.h"
#include "engine/render/image_file.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/shader_sources.h"
#include "engine/scene/loader.h"

#include <algorithm>
#include <filesystem>

namespace gorvo {

bool Renderer::Impl::initUi(std::string& error) {
    uiProgram = gl::program(kUiVertex, kUiFragment, gles, error);
    if (!uiProgram) return false;
    uiScreen = glGetUniformLocation(uiProgram, "uScreen");
    uiImage = glGetUniformLocation(uiProgram, "uImage");
    uiAtlas = glGetUniformLocation(uiProgram, "uAtlas");
    uiAtlasSize = glGetUniformLocation(uiProgram, "uAtlasSize");

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // Locations 0 to 3 repeat the layout in kUiVertex, so the two change together. The colour
    // bytes are normalised on the way in: 255 reaches the shader as 1.0.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiBatcher::Vertex),
                          reinterpret_cast<void*>(offsetof(UiBatcher::Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiBatcher::Vertex),
                          reinterpret_cast<void*>(offsetof(UiBatcher::Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiBatcher::Vertex),
                          reinterpret_cast<void*>(offsetof(UiBatcher::Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiBatcher::Vertex),
                          reinterpret_cast<void*>(offsetof(UiBatcher::Vertex, kind)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps, and without them this single-level texture would
    // be incomplete. White leaves a tint unchanged, so it stands in wherever a batch has no image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // A missing font is only logged: initialisation still succeeds and the rest of the UI is
    // drawn.
    if (std::string why; !ui.hasFont(&why)) logError("renderer: " + why + "; texts are not drawn");
    ui.setImageCheck([this](const std::string& name) { return image(name) != 0; });
    return true;
}

void Renderer::Impl::flushUi() {
    ui.cut();
    if (ui.batches().empty()) return;
    GlyphAtlas* atlas = ui.atlas();
    if (atlas && atlas->version() != atlasVersion) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        // Atlas rows are one byte per texel. At the default alignment of 4, a row of 510 texels
        // would be read as 512 bytes and each following row would slip by two more; the default is
        // put back after the upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (atlasTextureSize != atlas->size()) {
            atlasTextureSize = atlas->size();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasTextureSize, atlasTextureSize, 0, GL_RED,
                         GL_UNSIGNED_BYTE, atlas->pixels().data());
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlasTextureSize, atlasTextureSize, GL_RED,
                            GL_UNSIGNED_BYTE, atlas->pixels().data());
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        atlasVersion = atlas->version();
    }
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage is kept: half-transparent over
    // opaque gives 0.5 + 1.0 * 0.5 = 1.0, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(uiScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uiImage, 0);
    glUniform1i(uiAtlas, 1);
    // The shader divides by this, so it is held at 1 or more even when no atlas has been uploaded
    // yet.
    glUniform1f(uiAtlasSize, static_cast<float>(std::max(atlasTextureSize, 1)));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    const auto& vertices = ui.vertices();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiBatcher::Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
    // Unit 0 has to be active before the loop: image() may load a texture here, and its bind would
    // otherwise replace the atlas on unit 1.
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatcher::Batch& b : ui.batches()) {
        GLuint tex = b.image.empty() ? 0 : image(b.image);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
        stats.triangles += static_cast<long long>(b.count / 3);
    }
    glBindVertexArray(0);
    ui.take();
}

GLuint Renderer::Impl::image(const std::string& name) {
    auto it = images.find(name);
    if (it != images.end()) return it->second.texture;
    GLuint tex = 0;
    std::filesystem::path rel(name);
    // The test goes by whole path components, so "a..b.png" passes while "a/../b.png" does not,
    // even though it would end up inside. An absolute path is refused because operator/ would drop
    // the assets folder in front of it.
    bool inside =
        !rel.is_absolute() && std::none_of(rel.begin(), rel.end(), [](const auto& p) { return p == ".."; });
    RgbaImage img;
    std::string error;
    if (!inside) {
        logOnce("ui texture|" + name, LogLevel::Warning,
                "renderer: the UI texture \"" + name +
                    "\" must be a path inside assets/; drawn as plain colour");
    } else if (!readImageFile(dataPaths().assets / rel, img, error)) {
        logOnce("ui texture|" + name, LogLevel::Warning, "renderer: " + error + "; drawn as plain colour");
    } else {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Failures are stored too, as texture 0. The file is then not tried again on every frame, and
    // flushUi draws the batch with the white texture.
    images.emplace(name, UiImage{tex, img.width, img.height});
    return tex;
}
} // namespace gorvo
