#pragma once
// The floor textures, made in code: planks, grass, flagstones and earth for the four floor tags
// the footsteps listen to, so that a player can see what they will hear. Every texture tiles
// seamlessly and is the same on every run.
#include <cstdint>
#include <vector>

namespace gorvo {

enum class SurfaceKind { Plain, WoodFloor, GrassFloor, StoneFloor, GroundFloor };
inline constexpr int kFloorSurfaces = 4; // WoodFloor .. GroundFloor

struct SurfaceImage {
    int size = 0;                   // square, pixels
    std::vector<std::uint8_t> rgba; // rows bottom first
};

// A floor kind's texture (`kind` is not Plain), `size` a power of two from 16 up.
SurfaceImage makeSurfaceTexture(SurfaceKind kind, int size = 256);

// Metres of floor one repetition of a texture covers.
inline constexpr float kSurfaceTileMetres = 2.0f;

} // namespace gorvo
