/*
 * Holds the GLSL for three programs: lit and fogged meshes, depth seen from a light, and UI quads.
 * The mesh and shadow vertex shaders place a vertex by the same formula, scaling by iShape.xyz,
 * shifting by aCap * iShape.w along y and then applying iModel; if only one changed, shadows would
 * no longer match the shapes that cast them. Depth written by the shadow program comes back
 * through shadowAt in the mesh fragment shader. Uniforms are found by name from C++, so renaming
 * one here means renaming it at its glGetUniformLocation call. The mesh normal is divided by
 * iShape.xyz, so none of those three may be zero.
 */
#include "engine/render/shader_sources.h"

namespace gorvo {

// The shaders are written once for both APIs: each gets the desktop or the ES header before it
// (see gl::program), and uses nothing that OpenGL ES 3.0 lacks.
const char* const kMeshVertex = R"(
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

// Light is summed first, then tone-curved, then fogged, so the fog colour skips the curve and only
// gets the final brightness power. The array sizes cap uPointCount at 8 and uSpotCount at 4.
// Ranges must be above zero; falloff is 1 at the light, 0.5625 / 3 = 0.1875 at half range and 0
// from the range on. A spot's inner cosine must exceed its outer one, as smoothstep needs rising
// edges. Shadow lookups start 1.5 texels out along the normal, against self-shadowing. toneCurve
// turns 1.0 into about 0.89.
const char* const kMeshFragment = R"(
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
const char* const kShadowVertex = R"(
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

// The colour goes nowhere, because a shadow map's framebuffer has its draw buffer set to GL_NONE;
// the depth that matters comes from gl_Position without any help from this stage. The shader is
// still required, since OpenGL ES does not link a drawing program without a fragment stage.
// Nothing is discarded and no instance colour is read, so whatever is drawn into the map casts a
// full shadow, however transparent its colour may be.
const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// Turns pixel positions into clip space. With uScreen.x at 800, x = 0 becomes -1, 400 becomes 0
// and 800 becomes 1; y runs the same way, so y = 0 is the bottom edge of the viewport and larger
// values go up. uScreen must be non-zero and match the glViewport size. Every vertex gets depth 0
// and flushUi turns the depth test off, so later triangles cover earlier ones. vKind is flat,
// taken from one corner, so the three corners of a triangle should carry the same kind.
const char* const kUiVertex = R"(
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

const char* const kUiFragment = R"(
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

} // namespace gorvo
