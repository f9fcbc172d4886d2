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

// The next smaller level of a mip chain: each pixel the mean of the four it covers (the image's
// size a power of two above 1).
SurfaceImage halveSurface(const SurfaceImage& image);

// The four floor textures (WoodFloor first) with their whole mip chains, full size first.
struct SurfaceSet {
    std::vector<std::vector<SurfaceImage>> kinds; // [kind][level]
};
inline constexpr int kSurfaceSize = 256;
// Starts making the set on helper threads, one a kind (once a process; a window starts it before
// it opens, so that the textures are ready when its renderer starts).
void prepareSurfaceSet();
// The set, made now if it was not started; it waits for the helpers.
const SurfaceSet& surfaceSet();

// Metres of floor one repetition of a texture covers.
inline constexpr float kSurfaceTileMetres = 2.0f;

} // namespace gorvo
