// The web app's icons: a moon over the dark, and the title's red "G", drawn with the game's
// own font. Run: make_icons OUT_DIR (writes icon-180.png, icon-192.png, icon-512.png); the
// shipped icons in app/web/icons/ come from it.
#include "engine/render/font.h"
#include "engine/render/image_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace gorvo;

namespace {

struct Rgb {
    float r, g, b;
};

void blend(RgbaImage& im, int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= im.width || y >= im.height || a <= 0) return;
    std::uint8_t* p = &im.pixels[static_cast<std::size_t>((y * im.width + x) * 4)];
    auto mix = [a](std::uint8_t under, float over) {
        return static_cast<std::uint8_t>(std::lround(under + (over - under) * std::min(a, 1.0f)));
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
}

RgbaImage icon(const Font& font, int size) {
    RgbaImage im;
    im.width = im.height = size;
    im.pixels.assign(static_cast<std::size_t>(size * size * 4), 255);
    const float s = static_cast<float>(size);
    // The night: a little lighter round the moon.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = x / s - 0.68f, dy = y / s - 0.28f;
            float glow = std::exp(-(dx * dx + dy * dy) * 9.0f);
            std::uint8_t* p = &im.pixels[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = static_cast<std::uint8_t>(5 + 22 * glow);
            p[1] = static_cast<std::uint8_t>(5 + 24 * glow);
            p[2] = static_cast<std::uint8_t>(8 + 34 * glow);
        }
    // A cold crescent moon: a disc less a disc, with smooth edges.
    const float mx = 0.68f * s, my = 0.28f * s, mr = 0.085f * s;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float in = std::clamp(mr - std::hypot(x + 0.5f - mx, y + 0.5f - my) + 0.5f, 0.0f, 1.0f);
            float cut = std::clamp(
                mr * 0.86f - std::hypot(x + 0.5f - mx - mr * 0.45f, y + 0.5f - my + mr * 0.12f) + 0.5f, 0.0f,
                1.0f);
            blend(im, x, y, {214, 222, 236}, in * (1 - cut));
        }
    // The title's red "G", centred low.
    int g = font.glyphIndex(U'G');
    Font::Bitmap b = font.rasterise(g, s * 0.56f);
    int left = (size - b.width) / 2 - static_cast<int>(s * 0.04f),
        top = static_cast<int>(s * 0.58f) - b.height / 2;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            blend(im, left + x, top + y, {176, 24, 24},
                  b.alpha[static_cast<std::size_t>(y * b.width + x)] / 255.0f);
    return im;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUT_DIR\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<Font> font = Font::load(Font::defaultFile(), error);
    if (!font) {
        std::fprintf(stderr, "make_icons: %s\n", error.c_str());
        return 1;
    }
    for (int size : {180, 192, 512}) {
        std::filesystem::path file =
            std::filesystem::path(argv[1]) / ("icon-" + std::to_string(size) + ".png");
        if (!writePngFile(file, icon(*font, size), error)) {
            std::fprintf(stderr, "make_icons: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
