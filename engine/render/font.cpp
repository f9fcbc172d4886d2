/*
 * Turns UTF-8 text into placed glyphs and packed glyph bitmaps. A font file is read whole and its
 * tables checked before stb_truetype opens it; from then on metrics are kept per pixel of size and
 * scaled by the caller. layoutText decodes the text, measures it with the font's cached advances,
 * breaks it into lines and gives pen positions. The atlas takes those glyph numbers, rasterises
 * each one at a whole pixel size on first use and packs it on shelves, raising its version with
 * each change.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wcast-qual"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace gorvo {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    for (std::size_t i = 0; i < s.size();) {
        unsigned char b = byte(i);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // The lead byte's top bits give the number of bytes that follow: 110 means 1, 1110 means
        // 2, 11110 means 3. A stray continuation byte or anything from 0xf8 up gives -1.
        int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xe ? 2 : (b >> 3) == 0x1e ? 3 : -1;
        // Tested before any following byte is read, so the loop below stays inside the text. Only
        // one byte is skipped: a lone E2 82 at the end gives two U+FFFD.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        // The mask leaves the lead byte's 5, 4 or 3 payload bits. E2 82 AC goes 0x2, then 0x82,
        // then 0x20AC, the euro sign.
        char32_t c = b & (0x3f >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = byte(i + static_cast<std::size_t>(k));
            if ((n & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 that a two-byte form must reach, so it is refused.
        if (ok && (c < least[extra] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))) ok = false;
        if (!ok) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// ---------------------------------------------------------------- Font

namespace {

// Font files are big-endian. A read past the end gives 0 here and in be32.
std::uint32_t be16(const std::vector<unsigned char>& d, std::size_t at) {
    return at + 2 <= d.size() ? (std::uint32_t(d[at]) << 8) | d[at + 1] : 0;
}
std::uint32_t be32(const std::vector<unsigned char>& d, std::size_t at) {
    return at + 4 <= d.size() ? (be16(d, at) << 16) | be16(d, at + 2) : 0;
}

// stb_truetype trusts a font's table directory and reads wherever it points: a file cut short
// sends it past the end. Every table the directory lists must lie inside the file, and those it
// reads on opening and drawing must be as long as their own counts say. "" when they are.
std::string fontTablesProblem(const std::vector<unsigned char>& d, std::size_t offset) {
    const std::uint64_t size = d.size();
    if (offset + 12 > size) return "no table directory";
    std::uint64_t tables = be16(d, offset + 4);
    // A 12-byte header is followed by one 16-byte record for each table: tag, checksum, offset,
    // length.
    if (offset + 12 + 16 * tables > size) return "the table directory runs past the end of the file";
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> found; // tag: offset, length
    for (std::uint64_t i = 0; i < tables; ++i) {
        std::size_t rec = offset + 12 + 16 * i;
        std::string tag(reinterpret_cast<const char*>(&d[rec]), 4);
        // Held in 64 bits, so the sum of two 32-bit values below cannot wrap round and pass the
        // test.
        std::uint64_t at = be32(d, rec + 8), length = be32(d, rec + 12);
        if (at + length > size)
            return "its table \"" + tag + "\" runs past the end of the file (" + std::to_string(at + length) +
                   " bytes of " + std::to_string(size) + ")";
        found[tag] = {at, length};
    }
    // With these five known to be present, the found[...] lookups that follow cannot insert empty
    // entries.
    for (const char* tag : {"cmap", "head", "hhea", "hmtx", "maxp"})
        if (!found.count(tag)) return std::string("it has no \"") + tag + "\" table";
    auto [headAt, headLength] = found["head"];
    auto [hheaAt, hheaLength] = found["hhea"];
    auto [maxpAt, maxpLength] = found["maxp"];
    auto [cmapAt, cmapLength] = found["cmap"];
    // Long enough for the fields read below: the loca format at 50 in head, the metric count at 34
    // in hhea, the glyph count at 4 in maxp and the subtable count at 2 in cmap.
    if (headLength < 54 || hheaLength < 36 || maxpLength < 6 || cmapLength < 4) return "a table is too short";
    std::uint64_t subtables = be16(d, cmapAt + 2);
    if (4 + 8 * subtables > cmapLength) return "its \"cmap\" table is too short";
    for (std::uint64_t i = 0; i < subtables; ++i)
        if (be32(d, cmapAt + 4 + 8 * i + 4) + 4 > cmapLength)
            return "its \"cmap\" table points outside itself";
    std::uint64_t glyphs = be16(d, maxpAt + 4);
    // Each full metric counted by hhea takes four bytes, an advance and a side bearing.
    if (4 * std::uint64_t(be16(d, hheaAt + 34)) > found["hmtx"].second)
        return "its \"hmtx\" table is too short";
    if (found.count("glyf")) {
        if (!found.count("loca")) return "it has glyphs but no \"loca\" table";
        // head says whether loca holds 4-byte or 2-byte offsets. There is one more offset than
        // glyphs, marking the last glyph's end: 100 glyphs with short offsets need 202 bytes.
        std::uint64_t entry = be16(d, headAt + 50) ? 4 : 2;
        if ((glyphs + 1) * entry > found["loca"].second) return "its \"loca\" table is too short";
    } else if (!found.count("CFF ")) {
        return "it has neither \"glyf\" nor \"CFF \" outlines";
    }
    return {};
}

} // namespace

// stb_truetype keeps a pointer into the font's bytes, so data must stay unchanged for as long as
// info is used; keeping both here ties their lifetimes together.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitsToEm = 0; // scale from font units to one pixel of em size
};

Font::~Font() = default;

std::filesystem::path Font::defaultFile() {
    if (const char* f = std::getenv("GORVO_FONT"); f && *f) return f;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::unique_ptr<Font> Font::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + file.string() +
                " (on Debian it comes with the package fonts-dejavu-core; GORVO_FONT names another)";
        return nullptr;
    }
    // The constructor is private, which make_unique could not call.
    std::unique_ptr<Font> f(new Font);
    f->impl_ = std::make_unique<Impl>();
    auto& d = f->impl_->data;
    d.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A collection names its first font's offset in its header.
    bool collection = d.size() >= 4 && std::equal(d.begin(), d.begin() + 4, "ttcf");
    // A collection's first font offset ends at byte 16 and a plain font's header at byte 12.
    // Shorter data gives -1 without asking the library.
    int offset = d.size() >= (collection ? 16u : 12u) ? stbtt_GetFontOffsetForIndex(d.data(), 0) : -1;
    std::string problem =
        offset < 0 ? "no font in it" : fontTablesProblem(d, static_cast<std::size_t>(offset));
    // The table check comes first: a file with a problem never reaches stbtt_InitFont.
    if (!problem.empty() || !stbtt_InitFont(&f->impl_->info, d.data(), offset)) {
        error = "the font " + file.string() + " is not a TrueType font stb_truetype can read" +
                (problem.empty() ? "" : " (" + problem + ")");
        return nullptr;
    }
    // Scaling the em to one pixel makes the figures below multiples of the font size; with 2048
    // units to the em the factor is 1/2048.
    f->impl_->unitsToEm = stbtt_ScaleForMappingEmToPixels(&f->impl_->info, 1.0f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->impl_->info, &ascent, &descent, &gap);
    float s = f->impl_->unitsToEm;
    f->ascent_ = static_cast<float>(ascent) * s;
    f->descent_ = static_cast<float>(descent) * s;
    // descent is negative, so subtracting it adds the depth below the baseline.
    f->lineSpacing_ = static_cast<float>(ascent - descent + gap) * s;
    return f;
}

// Misses are cached too, as 0. This method and advance write to mutable maps although they are
// const, so threads sharing a Font need a lock.
int Font::glyphIndex(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    int g = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c));
    glyphs_.emplace(c, g);
    return g;
}

bool Font::hasGlyph(char32_t c) const {
    return glyphIndex(c) != 0;
}

float Font::advance(int g, int next) const {
    // Glyph and follower share one key because kerning depends on the pair. The casts through 32
    // bits keep a sign from spreading into the upper half.
    std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(g)) << 32) | static_cast<std::uint32_t>(next);
    auto it = advances_.find(key);
    if (it != advances_.end()) return it->second;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, g, &adv, &lsb);
    int kern = next ? stbtt_GetGlyphKernAdvance(&impl_->info, g, next) : 0;
    float a = static_cast<float>(adv + kern) * impl_->unitsToEm;
    advances_.emplace(key, a);
    return a;
}

Font::Bitmap Font::rasterise(int g, float pixels) const {
    Bitmap b;
    float s = impl_->unitsToEm * pixels;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, g, s, s, &x0, &y0, &x1, &y1);
    b.width = std::max(0, x1 - x0);
    b.height = std::max(0, y1 - y0);
    // stb_truetype's box has y growing downwards from the baseline, so its top is negated to give
    // a y-up distance.
    b.left = x0;
    b.top = -y0;
    // A glyph without ink, such as a space, comes back with no alpha rows.
    if (b.width == 0 || b.height == 0) return b;
    b.alpha.assign(static_cast<std::size_t>(b.width * b.height), 0);
    stbtt_MakeGlyphBitmap(&impl_->info, b.alpha.data(), b.width, b.height, b.width, s, s, g);
    return b;
}

// ---------------------------------------------------------------- layout

namespace {

struct Line {
    std::size_t begin, end; // into the text, spaces at the ends excluded
    float width;
};

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x00a0 || c == 0x3000;
}

} // namespace

TextLines layoutText(const Font& font, std::string_view utf8, const Rect& rect, const TextStyle& style,
                     std::vector<PlacedGlyph>& out) {
    // Cleared before the early return, so empty text does not leave the last call's glyphs behind.
    out.clear();
    TextLines result;
    std::u32string text = decodeUtf8(utf8);
    const float px = style.pixels;
    if (text.empty() || px <= 0) return result;

    std::vector<int> glyph(text.size());
    std::vector<float> adv(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) glyph[i] = text[i] == U'\n' ? 0 : font.glyphIndex(text[i]);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A glyph is not kerned against a line break. Both "\n" and "\r" get no width.
        int next = i + 1 < text.size() && text[i + 1] != U'\n' ? glyph[i + 1] : 0;
        adv[i] = text[i] == U'\n' || text[i] == U'\r' ? 0 : font.advance(glyph[i], next) * px;
    }
    auto width = [&](std::size_t b, std::size_t e) {
        float w = 0;
        for (std::size_t i = b; i < e; ++i) w += adv[i];
        return w;
    };
    // The width is summed after trimming, so spaces at the ends do not shift centred or
    // right-aligned lines.
    auto trimmed = [&](std::size_t b, std::size_t e) {
        while (b < e && isSpace(text[b])) ++b;
        while (e > b && (isSpace(text[e - 1]) || text[e - 1] == U'\r')) --e;
        return Line{b, e, width(b, e)};
    };

    std::vector<Line> lines;
    const bool wrap = style.wrap && rect.width > 0;
    // The slack keeps text exactly as wide as the rectangle on one line despite rounding in the
    // sum.
    const float limit = rect.width + 0.01f;
    std::size_t paragraph = 0;
    // The test includes the end itself, so "a\n" gives two lines, the second one empty.
    while (paragraph <= text.size()) {
        std::size_t stop = text.find(U'\n', paragraph);
        if (stop == std::u32string::npos) stop = text.size();
        std::size_t start = paragraph;
        while (wrap) {
            while (start < stop && isSpace(text[start])) ++start;
            // The longest run from `start` that ends at a space and fits.
            float w = 0;
            std::size_t lastBreak = 0;
            std::size_t i = start;
            for (; i < stop; ++i) {
                if (isSpace(text[i]) && i > start) lastBreak = i;
                // A space may pass the limit, as trimming removes it at the line's end; only a
                // visible character forces a break.
                if (w + adv[i] > limit && !isSpace(text[i])) break;
                w += adv[i];
            }
            if (i >= stop) break;
            // Cutting at least one character keeps the loop moving when even one letter is too
            // wide. With 10 px characters and a width of 50, "aaaa bbbb" stops at index 5 and cuts
            // back to the space at 4.
            std::size_t cut = lastBreak > start ? lastBreak : std::max(i, start + 1);
            lines.push_back(trimmed(start, cut));
            start = cut;
        }
        lines.push_back(trimmed(start, stop));
        paragraph = stop + 1;
    }

    const float ascent = font.ascent() * px, descent = font.descent() * px, spacing = font.lineSpacing() * px;
    // From the first line's ascent to the last line's descent: three lines with spacing 16, ascent
    // 13 and descent -3 make 48. There is at least one line here.
    const float block = static_cast<float>(lines.size() - 1) * spacing + ascent - descent;
    // The top edge of the text, y up. A block of 48 centred in a rectangle from 0 to 100 starts at
    // 74 and ends at 26.
    float top = rect.y + rect.height;
    if (style.vertical == Label::VAlign::Middle)
        top = rect.y + (rect.height + block) * 0.5f;
    else if (style.vertical == Label::VAlign::Bottom)
        top = rect.y + block;

    float baseline = top - ascent;
    for (const Line& l : lines) {
        float x = rect.x;
        if (style.horizontal == Label::HAlign::Center)
            x = rect.x + (rect.width - l.width) * 0.5f;
        else if (style.horizontal == Label::HAlign::Right)
            x = rect.x + rect.width - l.width;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            // Spaces give no glyph but still move the pen below.
            if (!isSpace(text[i]) && text[i] != U'\r') out.push_back({glyph[i], text[i], x, baseline});
            x += adv[i];
        }
        result.widest = std::max(result.widest, l.width);
        baseline -= spacing;
    }
    result.count = static_cast<int>(lines.size());
    return result;
}

// ---------------------------------------------------------------- atlas

GlyphAtlas::GlyphAtlas(const Font& font, int size) : font_(font), size_(size) {
    reset(size);
}

// Keeps whatever size it is given, so an atlas that has grown stays grown. Entry pointers handed
// out earlier become invalid.
void GlyphAtlas::reset(int size) {
    size_ = size;
    pixels_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    entries_.clear();
    // One empty texel is left round every glyph, so sampling just past an edge does not pick up a
    // neighbour.
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
    full_ = false;
    ++version_;
}

void GlyphAtlas::beginFrame() {
    // Emptying waits for a new frame because quads already made in this one hold positions in the
    // atlas.
    if (full_) reset(size_);
}

const GlyphAtlas::Entry* GlyphAtlas::glyph(int g, float pixels) {
    int px = std::clamp(static_cast<int>(std::lround(pixels)), 1, 256);
    // The size is at most 256 and fits the low 16 bits, leaving the glyph number above it.
    std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(g)) << 16) | static_cast<std::uint32_t>(px);
    auto it = entries_.find(key);
    if (it != entries_.end()) return &it->second;
    // Glyphs already packed are still found in a full atlas; only new ones are refused.
    if (full_) return nullptr;

    Font::Bitmap b = font_.rasterise(g, static_cast<float>(px));
    if (b.width > 1024 || b.height > 1024) return nullptr;
    // Each pass opens a new shelf, grows the atlas or stops, then tests the fit again.
    for (;;) {
        if (shelfX_ + b.width + 1 > size_) {
            shelfX_ = 1;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        if (shelfY_ + b.height + 1 <= size_) break;
        if (size_ >= 2048) {
            full_ = true;
            return nullptr;
        }
        // Grow once, keeping what is packed in the top-left quarter; shelves go on below it.
        int old = size_;
        // Four times the old area. Row y moves from y * old to y * old * 2, so packed glyphs keep
        // their x and y.
        std::vector<std::uint8_t> grown(static_cast<std::size_t>(old) * 4 * static_cast<std::size_t>(old), 0);
        for (int y = 0; y < old; ++y)
            std::copy_n(pixels_.begin() + y * old, old, grown.begin() + y * old * 2);
        pixels_ = std::move(grown);
        size_ = old * 2;
    }
    Entry e{shelfX_, shelfY_, b.width, b.height, b.left, b.top};
    for (int y = 0; y < b.height; ++y)
        std::copy_n(b.alpha.begin() + y * b.width, b.width, pixels_.begin() + (e.y + y) * size_ + e.x);
    shelfX_ += b.width + 1;
    shelfHeight_ = std::max(shelfHeight_, b.height);
    ++version_;
    // An unordered_map does not move its elements on rehashing, so the pointer holds until the
    // next reset.
    return &entries_.emplace(key, e).first->second;
}

} // namespace gorvo
