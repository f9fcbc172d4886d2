#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/font.h"
#include "engine/render/image_file.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/scene/loader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

namespace gorvo {

namespace {

constexpr int kMaxPointLights = 8;
constexpr int kMaxSpotLights = 4;

// ---------------------------------------------------------------- shaders

const char* kMeshVertex = R"(#version 330 core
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

const char* kMeshFragment = R"(#version 330 core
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
uniform sampler2DArray uSurfaces;
out vec4 fragColor;

float falloff(float d, float range) {
    float x = d / range;
    float w = clamp(1.0 - x * x, 0.0, 1.0);
    return w * w / (1.0 + 8.0 * x * x);
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor.rgb;
    if (vParams.x >= 0.0) {
        vec3 a = abs(n);
        vec2 uv = a.y >= a.x && a.y >= a.z ? vWorld.xz : (a.x >= a.z ? vWorld.zy : vWorld.xy);
        albedo *= texture(uSurfaces, vec3(uv / uTile, vParams.x)).rgb;
    }
    vec3 v = normalize(uCamera - vWorld);
    float shine = vParams.y;
    vec3 diffuse = uAmbient;
    vec3 specular = vec3(0.0);
    float sun = max(dot(n, -uSunDirection), 0.0);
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
        float cone = smoothstep(uSpotDirCos[i].w, uSpotColorInner[i].w, dot(-l, uSpotDirCos[i].xyz));
        float att = falloff(dist, uSpotPosRange[i].w) * cone;
        float lambert = max(dot(n, l), 0.0);
        diffuse += uSpotColorInner[i].rgb * lambert * att;
        specular += uSpotColorInner[i].rgb * pow(max(dot(n, normalize(l + v)), 0.0), 32.0) * att * step(0.0, lambert);
    }
    vec3 color = albedo * diffuse + specular * shine;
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
    fragColor = vec4(color, vColor.a);
}
)";

const char* kUiVertex = R"(#version 330 core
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

const char* kUiFragment = R"(#version 330 core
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

GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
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

GLuint program(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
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

struct Instance {
    float model[16];
    float color[4];
    float shape[4];
    float params[4]; // surface layer (-1 plain), shininess
};
static_assert(sizeof(Instance) == 28 * sizeof(float));

struct Item {
    Instance instance;
    Vec3 centre;
    float radius;
    int primitive;
    bool transparent;
};

struct UiVertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
    float kind;
};

struct Plane {
    Vec3 n;
    float d;
};

std::array<Plane, 6> frustum(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                 row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    std::array<Plane, 6> out;
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(Vec3(r[i]));
        out[static_cast<std::size_t>(i)] = {Vec3(r[i]) / len, r[i].w / len};
    }
    return out;
}

bool visible(const std::array<Plane, 6>& planes, Vec3 c, float radius) {
    for (const Plane& p : planes)
        if (glm::dot(p.n, c) + p.d < -radius) return false;
    return true;
}

std::uint8_t unorm(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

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

} // namespace

// ---------------------------------------------------------------- Impl

struct Renderer::Impl {
    struct Mesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
    };
    struct MeshUniforms {
        GLint viewProj, camera, ambient, sunDirection, sunColor, pointCount, pointPosRange, pointColor,
            spotCount, spotPosRange, spotDirCos, spotColorInner, fogMode, fogParams, fogColor, tile, surfaces;
    };

    GLuint meshProgram = 0, uiProgram = 0;
    MeshUniforms mu{};
    GLint uiScreen = -1, uiImage = -1, uiAtlas = -1, uiAtlasSize = -1;
    std::array<Mesh, kMeshPrimitives> meshes{};
    GLuint instanceVbo = 0;
    GLuint surfaceTexture = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint whiteTexture = 0;
    GLuint atlasTexture = 0;
    int atlasTextureSize = 0;
    std::uint64_t atlasVersion = 0;
    std::unordered_map<std::string, GLuint> images;

    bool keepLastFrame = false;
    GLuint fbo = 0, fboColor = 0, fboDepth = 0;
    int fboWidth = 0, fboHeight = 0;
    int width = 0, height = 0;
    bool haveFrame = false;

    std::unique_ptr<Font> font;
    std::string fontError;
    std::unique_ptr<GlyphAtlas> atlas;

    std::vector<Item> items;
    std::vector<const Item*> visibleItems;
    std::vector<Instance> upload;
    std::vector<UiVertex> ui;
    GLuint uiBatchImage = 0;
    std::vector<PlacedGlyph> glyphs;
    RenderStats stats;

    ~Impl();
    bool init(std::string& error);
    void makeMeshes();
    void makeSurfaces();
    void ensureTarget();
    void drawCamera(const Scene& scene, const Camera& camera, RenderSettings* settings);
    void setLights(const Scene& scene, Vec3 eye, const std::array<Plane, 6>& planes);
    void quad(const Rect& r, Color c, float kind, Vec2 uv0, Vec2 uv1);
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
    for (auto& [name, t] : images)
        if (t) glDeleteTextures(1, &t);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &fboColor);
    glDeleteRenderbuffers(1, &fboDepth);
    glDeleteProgram(meshProgram);
    glDeleteProgram(uiProgram);
}

bool Renderer::Impl::init(std::string& error) {
    meshProgram = program(kMeshVertex, kMeshFragment, error);
    if (!meshProgram) return false;
    uiProgram = program(kUiVertex, kUiFragment, error);
    if (!uiProgram) return false;
    auto u = [&](const char* name) { return glGetUniformLocation(meshProgram, name); };
    mu = {u("uViewProj"),   u("uCamera"),         u("uAmbient"),    u("uSunDirection"), u("uSunColor"),
          u("uPointCount"), u("uPointPosRange"),  u("uPointColor"), u("uSpotCount"),    u("uSpotPosRange"),
          u("uSpotDirCos"), u("uSpotColorInner"), u("uFogMode"),    u("uFogParams"),    u("uFogColor"),
          u("uTile"),       u("uSurfaces")};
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
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, kind)));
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

    font = Font::load(Font::defaultFile(), fontError);
    if (font)
        atlas = std::make_unique<GlyphAtlas>(*font);
    else
        logError("renderer: " + fontError + "; texts are not drawn");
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
    const int size = 256;
    glGenTextures(1, &surfaceTexture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTexture);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size, size, kFloorSurfaces, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    for (int i = 0; i < kFloorSurfaces; ++i) {
        SurfaceImage img = makeSurfaceTexture(static_cast<SurfaceKind>(i + 1), size);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        img.rgba.data());
    }
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Floors are mostly seen at a grazing angle.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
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

void Renderer::Impl::setLights(const Scene& scene, Vec3 eye, const std::array<Plane, 6>& planes) {
    const Light* sun = nullptr;
    struct Near {
        const Light* light;
        float score;
    };
    std::vector<Near> points, spots;
    for (const Light* l : lightsOf(scene)) {
        if (l->intensity <= 0) continue;
        if (l->lightType == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
            continue;
        }
        if (l->range <= 0) continue;
        Vec3 p = l->transform().position();
        if (!visible(planes, p, l->range)) continue;
        // The lights whose reach comes closest to the eye matter most.
        Near n{l, glm::distance(p, eye) - l->range};
        (l->lightType == LightType::Spot ? spots : points).push_back(n);
    }
    auto byScore = [](const Near& a, const Near& b) { return a.score < b.score; };
    std::sort(points.begin(), points.end(), byScore);
    std::sort(spots.begin(), spots.end(), byScore);
    points.resize(std::min<std::size_t>(points.size(), kMaxPointLights));
    spots.resize(std::min<std::size_t>(spots.size(), kMaxSpotLights));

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
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const Light* l = spots[i].light;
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
    stats.pointLights = std::max(stats.pointLights, static_cast<int>(points.size()));
    stats.spotLights = std::max(stats.spotLights, static_cast<int>(spots.size()));
}

void Renderer::Impl::drawCamera(const Scene& scene, const Camera& camera, RenderSettings* settings) {
    Rect r = camera.pixelRect(Vec2(static_cast<float>(width), static_cast<float>(height)));
    if (r.width < 1 || r.height < 1) return;
    ++stats.cameras;
    GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    GLsizei w = static_cast<GLsizei>(r.width), h = static_cast<GLsizei>(r.height);
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);

    FogSettings fog = settings ? settings->fog() : FogSettings{};
    Color ambient = settings ? settings->ambientLight() : Color{0.2f, 0.2f, 0.2f, 1};
    switch (camera.clearFlags) {
    case Camera::ClearFlags::Skybox:
    case Camera::ClearFlags::SolidColor: {
        Color c = camera.clearFlags == Camera::ClearFlags::Skybox && fog.enabled ? fog.color
                                                                                 : camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case Camera::ClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case Camera::ClearFlags::Nothing:
        break;
    }

    Mat4 view = camera.viewMatrix();
    Mat4 viewProj = camera.projectionMatrix(r.width / r.height) * view;
    auto planes = frustum(viewProj);
    Vec3 eye = camera.transform().position();

    visibleItems.clear();
    for (const Item& it : items) {
        if (visible(planes, it.centre, it.radius))
            visibleItems.push_back(&it);
        else
            ++stats.meshesCulled;
    }
    // Solid meshes grouped by primitive (one instanced draw each), then the see-through ones
    // from far to near.
    auto firstTransparent = std::stable_partition(visibleItems.begin(), visibleItems.end(),
                                                  [](const Item* i) { return !i->transparent; });
    std::stable_sort(visibleItems.begin(), firstTransparent,
                     [](const Item* a, const Item* b) { return a->primitive < b->primitive; });
    std::sort(firstTransparent, visibleItems.end(), [&](const Item* a, const Item* b) {
        return glm::distance(a->centre, eye) > glm::distance(b->centre, eye);
    });
    std::size_t solid = static_cast<std::size_t>(firstTransparent - visibleItems.begin());
    stats.meshesDrawn += static_cast<int>(visibleItems.size());
    if (visibleItems.empty()) return;

    upload.clear();
    for (const Item* i : visibleItems) upload.push_back(i->instance);

    glUseProgram(meshProgram);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(mu.camera, 1, glm::value_ptr(eye));
    glUniform3f(mu.ambient, ambient.r, ambient.g, ambient.b);
    int fogMode = !fog.enabled                       ? 0
                  : fog.mode == FogMode::Linear      ? 1
                  : fog.mode == FogMode::Exponential ? 2
                                                     : 3;
    glUniform1i(mu.fogMode, fogMode);
    glUniform3f(mu.fogParams, fog.start, fog.end, fog.density);
    glUniform3f(mu.fogColor, fog.color.r, fog.color.g, fog.color.b);
    glUniform1f(mu.tile, kSurfaceTileMetres);
    glUniform1i(mu.surfaces, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTexture);
    setLights(scene, eye, planes);

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(Instance)), upload.data(),
                 GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind anticlockwise about their outward normals in a left-handed world, which is
    // clockwise on the screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    auto drawRun = [&](std::size_t begin, std::size_t end) {
        const Mesh& m = meshes[static_cast<std::size_t>(visibleItems[begin]->primitive)];
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        auto base = static_cast<std::uintptr_t>(begin * sizeof(Instance));
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(
                3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                reinterpret_cast<void*>(base + offsetof(Instance, model) + c * 4 * sizeof(float)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, shape)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, params)));
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(end - begin));
        ++stats.drawCalls;
    };
    for (std::size_t b = 0; b < solid;) {
        std::size_t e = b + 1;
        while (e < solid && visibleItems[e]->primitive == visibleItems[b]->primitive) ++e;
        drawRun(b, e);
        b = e;
    }
    if (solid < visibleItems.size()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (std::size_t b = solid; b < visibleItems.size();) {
            std::size_t e = b + 1;
            while (e < visibleItems.size() && visibleItems[e]->primitive == visibleItems[b]->primitive) ++e;
            drawRun(b, e);
            b = e;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::Impl::quad(const Rect& r, Color c, float kind, Vec2 uv0, Vec2 uv1) {
    std::uint8_t cr = unorm(c.r), cg = unorm(c.g), cb = unorm(c.b), ca = unorm(c.a);
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    // uv0 is the top-left corner's, uv1 the bottom-right's (images and the atlas keep rows top first).
    UiVertex bl{x0, y0, uv0.x, uv1.y, cr, cg, cb, ca, kind}, br{x1, y0, uv1.x, uv1.y, cr, cg, cb, ca, kind},
        tr{x1, y1, uv1.x, uv0.y, cr, cg, cb, ca, kind}, tl{x0, y1, uv0.x, uv0.y, cr, cg, cb, ca, kind};
    ui.insert(ui.end(), {bl, br, tr, bl, tr, tl});
}

void Renderer::Impl::flushUi() {
    if (ui.empty()) return;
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
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uiBatchImage ? uiBatchImage : whiteTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.size() * sizeof(UiVertex)), ui.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui.size()));
    ++stats.drawCalls;
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    ui.clear();
}

GLuint Renderer::Impl::image(const std::string& name) {
    auto it = images.find(name);
    if (it != images.end()) return it->second;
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
    images.emplace(name, tex);
    return tex;
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(std::string& error) {
    int version = epoxy_gl_version();
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (version < 33 || !v) {
        error = std::string("the game needs OpenGL 3.3 (core profile); this context has ") +
                (v ? v : "no version") + " on " + (r ? r : "an unknown renderer");
        return nullptr;
    }
    std::unique_ptr<Renderer> out(new Renderer);
    if (!out->impl_->init(error)) return nullptr;
    return out;
}

void Renderer::setKeepLastFrame(bool keep) {
    impl_->keepLastFrame = keep;
}

void Renderer::beginFrame(int width, int height) {
    Impl& m = *impl_;
    m.width = std::max(width, 1);
    m.height = std::max(height, 1);
    m.stats = {};
    m.ui.clear();
    m.uiBatchImage = 0;
    if (m.atlas) m.atlas->beginFrame();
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
    std::vector<Camera*> cameras = camerasInDrawOrder(scene);
    if (cameras.empty()) return;

    // World matrices do not depend on the camera: made once for every camera of the frame.
    m.items.clear();
    for (const MeshRenderer* mr : meshRenderersOf(scene)) {
        if (mr->color.a <= 0) continue;
        Item it;
        Mat4 model = mr->meshToWorld();
        std::copy_n(glm::value_ptr(model), 16, it.instance.model);
        it.instance.color[0] = mr->color.r;
        it.instance.color[1] = mr->color.g;
        it.instance.color[2] = mr->color.b;
        it.instance.color[3] = mr->color.a;
        Vec4 shape = mr->primitive == MeshPrimitive::Capsule ? capsuleShape(mr->size) : Vec4(1, 1, 1, 0);
        std::copy_n(glm::value_ptr(shape), 4, it.instance.shape);
        SurfaceKind kind = mr->surfaceKind();
        it.instance.params[0] =
            kind == SurfaceKind::Plain ? -1.0f : static_cast<float>(static_cast<int>(kind) - 1);
        it.instance.params[1] = shininess(kind);
        it.instance.params[2] = it.instance.params[3] = 0;
        it.centre = Vec3(model[3]);
        it.radius =
            0.5f * (glm::length(Vec3(model[0])) + glm::length(Vec3(model[1])) + glm::length(Vec3(model[2])));
        it.primitive = static_cast<int>(mr->primitive);
        it.transparent = mr->color.a < 0.999f;
        m.items.push_back(it);
    }
    RenderSettings* settings = scene.module<RenderSettings>();
    for (const Camera* c : cameras) m.drawCamera(scene, *c, settings);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, m.width, m.height);
}

void Renderer::drawUI(const std::vector<UIDrawItem>& items) {
    Impl& m = *impl_;
    for (const UIDrawItem& item : items) {
        if (item.color.a <= 0 || item.rect.width <= 0 || item.rect.height <= 0) continue;
        ++m.stats.uiItems;
        if (item.image) {
            GLuint tex = item.image->texture.empty() ? 0 : m.image(item.image->texture);
            if (tex != m.uiBatchImage && tex) {
                m.flushUi();
                m.uiBatchImage = tex;
            }
            m.quad(item.rect, item.color, tex ? 1.0f : 0.0f, {0, 0}, {1, 1});
        } else if (item.label) {
            drawText(item.label->text, item.rect, item.fontPixels, item.color, item.label->horizontalAlign,
                     item.label->verticalAlign, item.label->wrap);
        }
    }
}

void Renderer::drawRect(const Rect& rect, Color color) {
    if (color.a <= 0) return;
    impl_->quad(rect, color, 0, {0, 0}, {1, 1});
}

void Renderer::drawText(std::string_view text, const Rect& rect, float pixels, Color color, Label::HAlign h,
                        Label::VAlign v, bool wrap) {
    Impl& m = *impl_;
    if (!m.font || text.empty() || color.a <= 0) return;
    // Glyphs are rasterised at whole pixel sizes; the layout uses the same size so that they meet.
    float px = std::clamp(std::round(pixels), 1.0f, 256.0f);
    layoutText(*m.font, text, rect, {px, h, v, wrap}, m.glyphs);
    for (const PlacedGlyph& g : m.glyphs) {
        const GlyphAtlas::Entry* e = m.atlas->glyph(g.glyph, px);
        if (!e || e->width == 0) continue;
        float x0 = std::round(g.x) + static_cast<float>(e->left);
        float top = std::round(g.baseline) + static_cast<float>(e->top);
        m.quad({x0, top - static_cast<float>(e->height), static_cast<float>(e->width),
                static_cast<float>(e->height)},
               color, 2, {static_cast<float>(e->x), static_cast<float>(e->y)},
               {static_cast<float>(e->x + e->width), static_cast<float>(e->y + e->height)});
        ++m.stats.glyphs;
    }
}

void Renderer::endFrame() {
    Impl& m = *impl_;
    m.flushUi();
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
    if (why) *why = impl_->fontError;
    return impl_->font != nullptr;
}

} // namespace gorvo
