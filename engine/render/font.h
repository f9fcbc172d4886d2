#pragma once
// Text: UTF-8 decoding, a TrueType font (DejaVu Sans by default: Latin, the Spanish letters and
// Cyrillic), the layout of a label's text in its rectangle, and a glyph atlas the renderer
// uploads as one texture. Nothing here touches OpenGL, so the layout rules can be tested
// without a window.
//
// Pixels, origin at the bottom left, as everywhere on screen. A font size is the em size in
// pixels (a 14 px font has capitals about 10 px high).
#include "engine/ui/ui.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gorvo {

// Decodes UTF-8; a malformed or truncated sequence becomes U+FFFD, one for each bad byte.
std::u32string decodeUtf8(std::string_view text);

class Font {
public:
    // The font the game draws its UI with: $GORVO_FONT when set, else DejaVu Sans
    // (/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf, Debian's fonts-dejavu-core).
    static std::filesystem::path defaultFile();
    // Nullptr with a message naming the file when it cannot be read or is no TrueType font.
    static std::unique_ptr<Font> load(const std::filesystem::path& file, std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Whether the font draws this character (rather than its empty-box placeholder).
    bool hasGlyph(char32_t c) const;
    // The font's glyph for a character, 0 (the placeholder box) when it has none.
    int glyphIndex(char32_t c) const;

    // Per pixel of font size: above the baseline, below it (negative), and from one baseline to
    // the next.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineSpacing() const { return lineSpacing_; }
    // How far the pen moves after glyph `g` followed by `next` (0: none), per pixel of size.
    float advance(int g, int next) const;

    struct Bitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;           // from the pen on the baseline to the bitmap's top-left corner, y up
        std::vector<std::uint8_t> alpha; // rows top first
    };
    // Rasterises glyph `g` at `pixels` of font size.
    Bitmap rasterise(int g, float pixels) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float ascent_ = 0, descent_ = 0, lineSpacing_ = 0;
    mutable std::unordered_map<char32_t, int> glyphs_;
    mutable std::unordered_map<std::uint64_t, float> advances_;
};

struct TextStyle {
    float pixels = 14;
    Label::HAlign horizontal = Label::HAlign::Left;
    Label::VAlign vertical = Label::VAlign::Top;
    bool wrap = true;
};

// One glyph placed by layoutText: its pen position on the baseline, pixels.
struct PlacedGlyph {
    int glyph = 0;
    char32_t character = 0;
    float x = 0, baseline = 0;
};

struct TextLines {
    int count = 0;
    float widest = 0; // pixels
};

// Lays `text` out in `rect`: lines break at "\n" and, with wrap, at the last space that keeps a
// line inside the rectangle's width (a word wider than the rectangle breaks between letters).
// Lines are aligned inside the rectangle; text taller than it runs over its edges as aligned.
// Spaces are not placed. Clears `out` first.
TextLines layoutText(const Font& font, std::string_view text, const Rect& rect, const TextStyle& style,
                     std::vector<PlacedGlyph>& out);

// Glyph bitmaps packed into one single-channel texture, rasterised on first use for each size
// (whole pixels from 1 to 256).
class GlyphAtlas {
public:
    struct Entry {
        int x = 0, y = 0, width = 0, height = 0; // in the atlas, rows top first
        int left = 0, top = 0;                   // as Font::Bitmap
    };
    explicit GlyphAtlas(const Font& font, int size = 1024);

    // The glyph at this size, rasterised now if it is new; nullptr when the atlas is full (it
    // grows once to twice its size, then starts afresh at the next beginFrame).
    const Entry* glyph(int g, float pixels);
    // Drops everything when the atlas filled up during the last frame.
    void beginFrame();

    int size() const { return size_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Bumped whenever pixels() changes; the renderer uploads when it sees a new value.
    std::uint64_t version() const { return version_; }

private:
    void reset(int size);

    const Font& font_;
    int size_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    bool full_ = false;
    std::uint64_t version_ = 1;
};

} // namespace gorvo
