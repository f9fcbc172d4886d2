#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/font.h"
#include "engine/render/frame_plan.h"
#include "engine/render/gl.h"
#include "engine/render/image_file.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/scene/loader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

namespace gorvo {

namespace {

// ---------------------------------------------------------------- shaders

// The shaders are written once for both APIs: each gets the desktop or the ES header before it
// (see compile), and uses nothing that OpenGL ES 3.0 lacks.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aCap;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iShape;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
flat out vec2 vParams;
void main() {
    vec3 local = aPosition * iShape.xyz + vec3(0.0, aCap * iShape.w, 0.0);
    vec4 world = iModel * vec4(local, 1.0);
    // The cofactor matrix carries normals through non-uniform scale without an inverse.
    mat3 m = mat3(iModel);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = cof * (aNormal / iShape.xyz);
    vWorld = world.xyz;
    vColor = iColor;
    vParams = iParams.xy;
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
flat in vec2 vParams;
uniform vec3 uCamera;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform int uSpotCount;
uniform vec4 uSpotPosRange[4];
uniform vec4 uSpotDirCos[4];
uniform vec4 uSpotColorInner[4];
uniform int uFogMode;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
uniform float uTile;
uniform float uPixelAngle;       // radians a pixel spans at the middle of the view
uniform sampler2DArray uSurfaces;
uniform int uSunShadow;          // 0 none, 1 one tap, 2 four taps
uniform mat4 uSunShadowMatrix;   // world to the moon's map, 0..1
uniform float uSunShadowTexel;   // metres a texel of the moon's map covers
uniform sampler2DShadow uSunShadowMap;
uniform int uSpotShadow;         // the spot light with a map, -1 none
uniform int uSpotShadowTaps;
uniform mat4 uSpotShadowMatrix;
uniform float uSpotShadowTexel;  // a texel's size a metre from the light
uniform sampler2DShadow uSpotShadowMap;
uniform vec2 uShadowMapTexel;    // 1 / map size: moon, spot
uniform float uInvBrightness;
out vec4 fragColor;

float falloff(float d, float range) {
    float x = d / range;
    float w = clamp(1.0 - x * x, 0.0, 1.0);
    return w * w / (1.0 + 8.0 * x * x);
}

// 1 where the light reaches the point, 0 in shadow; outside the map everything is lit.
float shadowAt(sampler2DShadow map, mat4 m, vec3 world, int taps, float texel) {
    vec4 p = m * vec4(world, 1.0);
    if (p.w <= 0.0) return 1.0;
    vec3 q = p.xyz / p.w;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
    if (taps < 2) return texture(map, q);
    float d = 0.75 * texel;
    return 0.25 * (texture(map, q + vec3(-d, -d, 0.0)) + texture(map, q + vec3(d, -d, 0.0)) +
                   texture(map, q + vec3(-d, d, 0.0)) + texture(map, q + vec3(d, d, 0.0)));
}

// Straight up to the knee, then easing towards white without reaching it.
vec3 toneCurve(vec3 c) {
    const float knee = 0.7;
    vec3 over = max(c - knee, 0.0);
    vec3 eased = knee + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
    return mix(c, eased, step(knee, c));
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor.rgb;
#ifdef SURFACE_TEXTURE
    // Projected along the face's main axis. Near the camera, where a face is seen edge-on, the
    // positions the 2x2 pixel quads extrapolate off a triangle's edge run to infinity, and a
    // software renderer's anisotropic filter took milliseconds for each such pixel. So the read
    // takes its footprint from the pixel's distance and the angle the projection's plane is seen
    // at (stretched at most 8 times, as the filter is), not from the neighbouring pixels, and its
    // coordinates wrapped into one repetition (small, and precise far from the world's origin).
    vec3 a = abs(n);
    vec3 toEye = uCamera - vWorld;
    float eyeDistance = length(toEye);
    vec3 e = toEye / max(eyeDistance, 1e-4);
    vec2 uv, across;
    float facing;
    if (a.y >= a.x && a.y >= a.z) {
        uv = vWorld.xz; across = e.xz; facing = abs(e.y);
    } else if (a.x >= a.z) {
        uv = vWorld.zy; across = e.zy; facing = abs(e.x);
    } else {
        uv = vWorld.xy; across = e.xy; facing = abs(e.z);
    }
    float pixel = clamp(eyeDistance * uPixelAngle / uTile, 0.0, 1.0);
    float stretch = clamp(1.0 / facing, 1.0, 8.0);
    float l = length(across);
    vec2 along = l > 1e-4 ? across / l : vec2(1.0, 0.0);
    albedo *= textureGrad(uSurfaces, vec3(fract(uv / uTile), vParams.x), along * (pixel * stretch),
                          vec2(-along.y, along.x) * pixel).rgb;
#endif
    vec3 v = normalize(uCamera - vWorld);
    float shine = vParams.y;
    // The night sky lights what faces up a little more than what faces down, so floors read.
    vec3 diffuse = uAmbient * (1.0 + 0.25 * n.y);
    vec3 specular = vec3(0.0);
    float sun = max(dot(n, -uSunDirection), 0.0);
    if (uSunShadow > 0 && sun > 0.0)
        sun *= shadowAt(uSunShadowMap, uSunShadowMatrix, vWorld + n * (1.5 * uSunShadowTexel), uSunShadow,
                        uShadowMapTexel.x);
    diffuse += uSunColor * sun;
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPosRange[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float att = falloff(dist, uPointPosRange[i].w);
        float lambert = max(dot(n, l), 0.0);
        diffuse += uPointColor[i] * lambert * att;
        specular += uPointColor[i] * pow(max(dot(n, normalize(l + v)), 0.0), 32.0) * att * step(0.0, lambert);
    }
    for (int i = 0; i < uSpotCount; ++i) {
        vec3 d = uSpotPosRange[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float c = dot(-l, uSpotDirCos[i].xyz);
        // The beam, and a faint spill around it that a real torch's reflector throws.
        float outer = uSpotDirCos[i].w;
        float spill = outer - (1.0 - outer) * 1.25;
        float cone = smoothstep(outer, uSpotColorInner[i].w, c) * 0.9 + 0.1 * smoothstep(spill, outer, c);
        float att = falloff(dist, uSpotPosRange[i].w) * cone;
        float lambert = max(dot(n, l), 0.0);
        if (i == uSpotShadow && lambert > 0.0 && att > 0.0)
            att *= shadowAt(uSpotShadowMap, uSpotShadowMatrix, vWorld + n * (1.5 * uSpotShadowTexel * dist),
                            uSpotShadowTaps, uShadowMapTexel.y);
        diffuse += uSpotColorInner[i].rgb * lambert * att;
        specular += uSpotColorInner[i].rgb * pow(max(dot(n, normalize(l + v)), 0.0), 32.0) * att * step(0.0, lambert);
    }
    vec3 color = toneCurve(albedo * diffuse + specular * shine);
    // Fog is the sky's colour, laid over the finished picture so that far things meet the sky.
    if (uFogMode != 0) {
        float dist = length(uCamera - vWorld);
        float f;
        if (uFogMode == 1)
            f = clamp((uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
        else if (uFogMode == 2)
            f = exp(-uFogParams.z * dist);
        else
            f = exp(-(uFogParams.z * dist) * (uFogParams.z * dist));
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(pow(clamp(color, 0.0, 1.0), vec3(uInvBrightness)), vColor.a);
}
)";

// Depth only, from a light: the same instances as the main pass.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in float aCap;
layout(location = 3) in mat4 iModel;
layout(location = 8) in vec4 iShape;
uniform mat4 uViewProj;
void main() {
    vec3 local = aPosition * iShape.xyz + vec3(0.0, aCap * iShape.w, 0.0);
    gl_Position = uViewProj * (iModel * vec4(local, 1.0));
}
)";

const char* kShadowFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aKind;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out float vKind;
void main() {
    vUv = aUv;
    vColor = aColor;
    vKind = aKind;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in float vKind;
uniform sampler2D uImage;
uniform sampler2D uAtlas;
uniform float uAtlasSize;
out vec4 fragColor;
void main() {
    if (vKind < 0.5)
        fragColor = vColor;
    else if (vKind < 1.5)
        fragColor = vColor * texture(uImage, vUv);
    else
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv / uAtlasSize).r);
}
)";

// The version line and, for OpenGL ES, the precisions that ES leaves to the shader.
const char* shaderHeader(bool gles, GLenum kind) {
    if (!gles) return "#version 330 core\n";
    return kind == GL_VERTEX_SHADER ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                    : "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                      "precision mediump sampler2DArray;\nprecision highp sampler2DShadow;\n";
}

GLuint compile(GLenum kind, const char* source, bool gles, std::string& error, const char* defines = "") {
    GLuint s = glCreateShader(kind);
    const char* parts[] = {shaderHeader(gles, kind), defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("a shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint program(const char* vs, const char* fs, bool gles, std::string& error, const char* defines = "") {
    GLuint v = compile(GL_VERTEX_SHADER, vs, gles, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, gles, error, defines);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("a shader program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace

// ---------------------------------------------------------------- Impl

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

Renderer::Impl::~Impl() {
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

bool Renderer::Impl::init(std::string& error) {
    gles = !gl::isDesktop();
    for (int textured = 0; textured < 2; ++textured) {
        MeshProgram& p = meshPrograms[static_cast<std::size_t>(textured)];
        p.id = program(kMeshVertex, kMeshFragment, gles, error, textured ? "#define SURFACE_TEXTURE\n" : "");
        if (!p.id) return false;
        auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
        p.mu = {u("uViewProj"),  u("uCamera"),       u("uAmbient"),       u("uSunDirection"),
                u("uSunColor"),  u("uPointCount"),   u("uPointPosRange"), u("uPointColor"),
                u("uSpotCount"), u("uSpotPosRange"), u("uSpotDirCos"),    u("uSpotColorInner"),
                u("uFogMode"),   u("uFogParams"),    u("uFogColor"),      u("uTile"),
                u("uSurfaces"),  u("uPixelAngle")};
        p.su = {u("uSunShadow"),     u("uSunShadowMatrix"), u("uSunShadowTexel"),   u("uSunShadowMap"),
                u("uSpotShadow"),    u("uSpotShadowTaps"),  u("uSpotShadowMatrix"), u("uSpotShadowTexel"),
                u("uSpotShadowMap"), u("uShadowMapTexel"),  u("uInvBrightness")};
    }
    uiProgram = program(kUiVertex, kUiFragment, gles, error);
    if (!uiProgram) return false;
    shadowProgram = program(kShadowVertex, kShadowFragment, gles, error);
    if (!shadowProgram) return false;
    shadowViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
    // Small until shadows are drawn: the samplers always have a depth texture to read.
    resizeShadowMap(sunMap, 1);
    resizeShadowMap(spotMap, 1);
    uiScreen = glGetUniformLocation(uiProgram, "uScreen");
    uiImage = glGetUniformLocation(uiProgram, "uImage");
    uiAtlas = glGetUniformLocation(uiProgram, "uAtlas");
    uiAtlasSize = glGetUniformLocation(uiProgram, "uAtlasSize");

    glGenBuffers(1, &instanceVbo);
    makeMeshes();
    makeSurfaces();

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    if (std::string why; !ui.hasFont(&why)) logError("renderer: " + why + "; texts are not drawn");
    ui.setImageCheck([this](const std::string& name) { return image(name) != 0; });
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "OpenGL reported error " + std::to_string(err) + " while the renderer started";
        return false;
    }
    return true;
}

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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.count = static_cast<GLsizei>(data.indices.size());
        // The per-instance attributes come from the shared instance buffer; their offsets are
        // set at each draw.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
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
    const int levels = static_cast<int>(set.kinds[0].size());
    glGenTextures(1, &surfaceTexture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTexture);
    for (int l = 0; l < levels; ++l) {
        int n = std::max(1, size >> l);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, l, GL_RGBA8, n, n, kFloorSurfaces, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        for (int i = 0; i < kFloorSurfaces; ++i)
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, l, 0, 0, i, n, n, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            set.kinds[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)].rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Floors are mostly seen at a grazing angle.
    if (gl::hasExtension("GL_EXT_texture_filter_anisotropic") ||
        gl::hasExtension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat most = 1;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(most, 8.0f));
    }
}

void Renderer::Impl::ensureTarget() {
    if (!keepLastFrame) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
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

void Renderer::Impl::setLights(const MeshProgram& p, const FramePass& pass) {
    const MeshUniforms& mu = p.mu;
    const ShadowUniforms& su = p.su;
    const Light* sun = pass.lights.sun;
    auto& points = pass.lights.points;
    auto& spots = pass.lights.spots;

    Vec3 sunDir(0, -1, 0), sunColor(0);
    if (sun) {
        sunDir = glm::normalize(sun->direction());
        sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
    }
    glUniform3fv(mu.sunDirection, 1, glm::value_ptr(sunDir));
    glUniform3fv(mu.sunColor, 1, glm::value_ptr(sunColor));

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
    int shadowed = -1;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const Light* l = spots[i].light;
        if (l == plan.shadowSpot) shadowed = static_cast<int>(i);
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
    glUniform1i(su.sun, plan.sunShadow && sun ? taps : 0);
    glUniformMatrix4fv(su.sunMatrix, 1, GL_FALSE, glm::value_ptr(plan.sunShadowMatrix));
    glUniform1f(su.sunTexel, plan.sunShadowTexel);
    glUniform1i(su.spot, shadowed);
    glUniform1i(su.spotTaps, taps);
    glUniformMatrix4fv(su.spotMatrix, 1, GL_FALSE, glm::value_ptr(plan.spotShadowMatrix));
    glUniform1f(su.spotTexel, plan.spotShadowTexel);
    glUniform2f(su.mapTexel, 1.0f / static_cast<float>(std::max(sunMap.size, 1)),
                1.0f / static_cast<float>(std::max(spotMap.size, 1)));
    glUniform1i(su.sunMap, 2);
    glUniform1i(su.spotMap, 3);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, sunMap.texture);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, spotMap.texture);
    glActiveTexture(GL_TEXTURE0);
}

// ---------------------------------------------------------------- shadows

void Renderer::Impl::resizeShadowMap(ShadowMap& map, int size) {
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
        glPolygonOffset(1.5f, 2.0f);
        upload(pass.list);
        drawRuns(pass, 0, pass.runs.size(), false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindVertexArray(0);
        stats.shadowCasters += static_cast<int>(pass.list.size());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target());
}

// ---------------------------------------------------------------- drawing meshes

void Renderer::Impl::upload(const std::vector<const PlanItem*>& list) {
    upload_.clear();
    for (const PlanItem* i : list) upload_.push_back(i->instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(DrawInstance)),
                 upload_.data(), GL_STREAM_DRAW);
}

// Draws the pass's runs [firstRun, endRun), its list uploaded last: one instanced draw each.
void Renderer::Impl::drawRuns(const FramePass& pass, std::size_t firstRun, std::size_t endRun,
                              bool meshPass) {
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
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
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
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);

    FogSettings fog = settings ? settings->fog() : FogSettings{};
    Color ambient = settings ? settings->ambientLight() : Color{0.2f, 0.2f, 0.2f, 1};
    float invBrightness = 1.0f / std::clamp(look.brightness, 0.25f, 4.0f);
    switch (camera.clearFlags) {
    case Camera::ClearFlags::Skybox:
    case Camera::ClearFlags::SolidColor: {
        Color c = camera.clearFlags == Camera::ClearFlags::Skybox && fog.enabled ? fog.color
                                                                                 : camera.backgroundColor;
        // The sky takes the player's brightness as the meshes do.
        auto lift = [&](float v) { return std::pow(std::clamp(v, 0.0f, 1.0f), invBrightness); };
        glClearColor(lift(c.r), lift(c.g), lift(c.b), 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case Camera::ClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case Camera::ClearFlags::Nothing:
        break;
    }

    stats.meshesCulled += pass.culled;
    stats.meshesDrawn += static_cast<int>(pass.list.size());
    stats.pointLights = std::max(stats.pointLights, static_cast<int>(pass.lights.points.size()));
    stats.spotLights = std::max(stats.spotLights, static_cast<int>(pass.lights.spots.size()));
    if (pass.list.empty()) return;

    int fogMode = !fog.enabled                       ? 0
                  : fog.mode == FogMode::Linear      ? 1
                  : fog.mode == FogMode::Exponential ? 2
                                                     : 3;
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

    std::size_t solidRuns = 0;
    while (solidRuns < pass.runs.size() && pass.runs[solidRuns].first < pass.solid) ++solidRuns;
    drawRuns(pass, 0, solidRuns, true);
    if (solidRuns < pass.runs.size()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawRuns(pass, solidRuns, pass.runs.size(), true);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::Impl::flushUi() {
    ui.cut();
    if (ui.batches().empty()) return;
    GlyphAtlas* atlas = ui.atlas();
    if (atlas && atlas->version() != atlasVersion) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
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
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(uiScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uiImage, 0);
    glUniform1i(uiAtlas, 1);
    glUniform1f(uiAtlasSize, static_cast<float>(std::max(atlasTextureSize, 1)));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    const auto& vertices = ui.vertices();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiBatcher::Vertex)),
                 vertices.data(), GL_STREAM_DRAW);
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
    images.emplace(name, UiImage{tex, img.width, img.height});
    return tex;
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(std::string& error) {
    int version = gl::version();
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (version < (gl::isDesktop() ? 33 : 30) || !v) {
        error = std::string("the game needs OpenGL 3.3 (core profile) or OpenGL ES 3.0; this context has ") +
                (v ? v : "no version") + " on " + (r ? r : "an unknown renderer");
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer);
    if (!out->impl_->init(error)) return nullptr;
    return out;
}

void Renderer::setLook(const LookSettings& look) {
    impl_->look = look;
}

const LookSettings& Renderer::look() const {
    return impl_->look;
}

bool Renderer::isGles() const {
    return impl_->gles;
}

void Renderer::setKeepLastFrame(bool keep) {
    impl_->keepLastFrame = keep;
}

void Renderer::beginFrame(int width, int height) {
    Impl& m = *impl_;
    m.width = std::max(width, 1);
    m.height = std::max(height, 1);
    m.stats = {};
    m.ui.beginFrame();
    m.ensureTarget();
    glViewport(0, 0, m.width, m.height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::drawScene(const Scene& scene) {
    Impl& m = *impl_;
    m.flushUi();
    m.plan.build(scene, m.look, m.width, m.height);
    m.stats.shadedPixels += m.plan.counts().pixels;
    RenderSettings* settings = scene.module<RenderSettings>();
    for (const FramePass& p : m.plan.passes) {
        if (p.kind == FramePass::Kind::SunShadow)
            m.drawShadowMap(m.sunMap, p);
        else if (p.kind == FramePass::Kind::SpotShadow)
            m.drawShadowMap(m.spotMap, p);
        else
            m.drawCamera(p, settings);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, m.width, m.height);
}

void Renderer::drawUI(const std::vector<UIDrawItem>& items) {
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
    for (auto& [name, image] : m.images)
        if (image.texture) sizes.push_back({image.width, image.height});
    m.stats.textureBytes = textureBytes(m.sunMap.size, m.spotMap.size, m.atlasTextureSize, sizes);
    if (m.keepLastFrame && m.fbo) {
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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m.width, m.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // OpenGL reads bottom row first; images keep the top row first.
    const std::size_t row = static_cast<std::size_t>(m.width) * 4;
    for (int y = 0; y < m.height / 2; ++y)
        std::swap_ranges(out.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                         out.pixels.begin() +
                             static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                         out.pixels.begin() +
                             static_cast<std::ptrdiff_t>(static_cast<std::size_t>(m.height - 1 - y) * row));
    // Whatever blending left in alpha, a screenshot is opaque.
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = "reading the frame failed (OpenGL error " + std::to_string(err) + ")";
        return false;
    }
    return true;
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

bool Renderer::hasFont(std::string* why) const {
    return impl_->ui.hasFont(why);
}

} // namespace gorvo
