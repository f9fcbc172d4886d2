#pragma once
// The OpenGL renderer's state, shared by its files: renderer.cpp (starting, the frame, reading it
// back), renderer_meshes.cpp (the cameras' passes and their lights), renderer_shadows.cpp (the
// shadow maps) and renderer_ui.cpp (the UI's batches, text and images).
#include "engine/render/frame_plan.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace gorvo {

class RenderSettings;

struct Renderer::Impl {
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
    };
    struct MeshUniforms {
        GLint viewProj, camera, ambient, sunDirection, sunColor, pointCount, pointPosRange, pointColor,
            spotCount, spotPosRange, spotDirCos, spotColorInner, fogMode, fogParams, fogColor, tile, surfaces,
            pixelAngle;
    };

    struct ShadowUniforms {
        GLint sun, sunMatrix, sunTexel, sunMap, spot, spotTaps, spotMatrix, spotTexel, spotMap, mapTexel,
            invBrightness;
    };
    struct ShadowMap {
        GLuint texture = 0, fbo = 0;
        int size = 0;
    };
    // The mesh shader twice: plain colour, and with the surface textures. A plain mesh must not
    // pay for a texture read it throws away (a software renderer runs both sides of a branch).
    struct MeshProgram {
        GLuint id = 0;
        MeshUniforms mu{};
        ShadowUniforms su{};
    };

    bool gles = false;
    LookSettings look;
    std::array<MeshProgram, 2> meshPrograms{}; // plain, textured
    GLuint uiProgram = 0, shadowProgram = 0;
    GLint shadowViewProj = -1;
    ShadowMap sunMap, spotMap;
    // The frame's draw list: what every pass draws, and this frame's shadows.
    FramePlan plan;
    GLint uiScreen = -1, uiImage = -1, uiAtlas = -1, uiAtlasSize = -1;
    std::array<Mesh, kMeshPrimitives> meshes{};
    GLuint instanceVbo = 0;
    GLuint surfaceTexture = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint whiteTexture = 0;
    GLuint atlasTexture = 0;
    int atlasTextureSize = 0;
    std::uint64_t atlasVersion = 0;
    struct UiImage {
        GLuint texture = 0; // 0: it does not load, drawn as plain colour
        int width = 0, height = 0;
    };
    std::unordered_map<std::string, UiImage> images;

    bool keepLastFrame = false;
    GLuint fbo = 0, fboColor = 0, fboDepth = 0;
    int fboWidth = 0, fboHeight = 0;
    int width = 0, height = 0;
    bool haveFrame = false;

    UiBatcher ui;
    std::vector<DrawInstance> upload_;
    RenderStats stats;

    ~Impl();
    bool init(std::string& error);
    // The parts of init that the shadow maps and the UI own.
    bool initShadows(std::string& error);
    bool initUi(std::string& error);
    void makeMeshes();
    void makeSurfaces();
    void ensureTarget();
    GLuint target() const { return keepLastFrame ? fbo : 0; }
    void resizeShadowMap(ShadowMap& map, int size);
    void drawShadowMap(ShadowMap& map, const FramePass& pass);
    void upload(const std::vector<const PlanItem*>& list);
    // meshPass: each run uses the mesh program of its surface (else the program in use stays).
    void drawRuns(const FramePass& pass, std::size_t firstRun, std::size_t endRun, bool meshPass);
    void drawCamera(const FramePass& pass, RenderSettings* settings);
    // The pass's lights and this frame's shadows into the program in use.
    void setLights(const MeshProgram& p, const FramePass& pass);
    void flushUi();
    GLuint image(const std::string& name);
};

} // namespace gorvo
