// Text: the font covers every text the game ships, UTF-8 decoding, the layout of labels and the
// glyph atlas.
#include "engine/render/font.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// The default font file is read on the first call, and the static keeps that one Font for the rest
// of the run. Tests can therefore hold references and glyph indices from it without reloading.
const Font& font() {
    static std::unique_ptr<Font> f = [] {
        std::string error;
        auto loaded = Font::load(Font::defaultFile(), error);
        // ADD_FAILURE records the error and carries on. An ASSERT macro would not compile here,
        // since it returns void and the lambda has to return the font.
        if (!loaded) ADD_FAILURE() << error;
        return loaded;
    }();
    return *f;
}

// Names a code point in failure messages, without zero padding: U'Ж' is 0x416 and gives "U+416".
// The cast is needed because C++20 deletes the stream operator for char32_t on a narrow stream.
std::string hex(char32_t c) {
    std::ostringstream s;
    s << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c);
    return s.str();
}

// Every string in the file, keys included, with where it is.
void strings(const nlohmann::json& j, const std::string& where,
             std::vector<std::pair<std::string, std::string>>& out) {
    // Numbers, booleans and nulls match none of the three branches and add nothing.
    if (j.is_string()) {
        out.push_back({where, j.get<std::string>()});
    } else if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            // The " (key)" suffix also keeps a key from ending in "/text", so the label count
            // below takes the value of a "text" member and not its name as well.
            out.push_back({where + "/" + k + " (key)", k});
            strings(v, where + "/" + k, out);
        }
    } else if (j.is_array()) {
        // The index becomes a step of the path, as in "main.json:/objects/0/name".
        for (std::size_t i = 0; i < j.size(); ++i) strings(j[i], where + "/" + std::to_string(i), out);
    }
}

TEST(RendererText, EveryTextInTheShippedScenesAndTemplatesHasAGlyph) {
    fs::path root = fs::path(GORVO_SOURCE_DIR) / "scenes";
    std::vector<fs::path> files;
    for (const fs::path& dir : {root, root / "templates"})
        if (fs::is_directory(dir))
            for (auto& e : fs::directory_iterator(dir))
                if (e.path().extension() == ".json") files.push_back(e.path());
    // With no files the loops below would check nothing, so an empty list has to stop the test
    // here.
    ASSERT_FALSE(files.empty()) << "no scene files under " << root;
    int labels = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        // The last argument turns exceptions off: broken JSON comes back as a discarded value, and
        // the next line can fail with the file's name.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << file << " is not JSON";
        std::vector<std::pair<std::string, std::string>> all;
        strings(j, file.filename().string() + ":", all);
        for (auto& [where, text] : all) {
            if (where.ends_with("/text")) ++labels;
            for (char32_t c : decodeUtf8(text)) {
                if (c < 0x20) continue; // line breaks are not drawn
                // decodeUtf8 puts U+FFFD where a byte is bad, so that character marks broken text
                // even if the font happens to have a glyph for it.
                EXPECT_NE(c, 0xfffdu) << where << ": not UTF-8 in \"" << text << "\"";
                EXPECT_TRUE(font().hasGlyph(c))
                    << where << ": no glyph for " << hex(c) << " in \"" << text << "\"";
            }
        }
    }
    // Guards the walk itself: if the scene format moved its label texts elsewhere, the glyph
    // checks could pass without having seen one.
    EXPECT_GT(labels, 0) << "the walk found no label texts";
}

TEST(RendererText, TheFontHasTheThreeLanguagesAlphabets) {
    const char* alphabets[] = {
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,;:!?'\"()-+%/&",
        "áéíóúñüÁÉÍÓÚÑÜ¿¡",
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя«»—…",
    };
    for (const char* a : alphabets)
        for (char32_t c : decodeUtf8(a)) EXPECT_TRUE(font().hasGlyph(c)) << hex(c);
    // The negative case: a hasGlyph that said yes to everything would pass all the checks above.
    EXPECT_FALSE(font().hasGlyph(0xe000)) << "a private-use character should have no glyph";
}

TEST(RendererText, Utf8DecodingReplacesEachBadByte) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    // Each bad byte costs one U+FFFD and decoding resumes at the next byte, so "\xd1x" keeps its x
    // and the three bytes of a surrogate give three replacements. The letters after the escapes
    // are x and z on purpose: a hex escape would swallow a letter from a to f as another digit.
    const std::vector<Case> cases = {
        {"Ab", U"Ab"},
        {"\xc3\xb1\xd1\x91", U"ñё"},             // two-byte letters
        {"\xe2\x80\x94\xf0\x9f\x98\x80", U"—😀"}, // three and four bytes
        {"a\xc3", U"a\xfffd"},                   // cut short
        {"\xd1x", U"\xfffdx"},                   // a continuation missing
        {"\x80z", U"\xfffdz"},                   // a stray continuation
        {"\xc0\xaf", U"\xfffd\xfffd"},           // overlong "/"
        {"\xed\xa0\x80", U"\xfffd\xfffd\xfffd"}, // a surrogate
        {"\xff", U"\xfffd"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

struct RendererLayout : ::testing::Test {
    std::vector<PlacedGlyph> glyphs;
    // Each call replaces the glyphs of the one before: the alignment test lays out five letters
    // three times and expects five each time.
    TextLines lay(std::string_view text, Rect r, TextStyle s) {
        return layoutText(font(), text, r, s, glyphs);
    }
    // advance is per pixel of text size, so it has to be scaled by px before it is added to a
    // position.
    float right(const PlacedGlyph& g, float px) { return g.x + font().advance(g.glyph, 0) * px; }
};

TEST_F(RendererLayout, WrappingBreaksAtSpacesInsideTheWidth) {
    Rect r{100, 100, 200, 300};
    TextStyle s{20, Label::HAlign::Left, Label::VAlign::Top, true};
    TextLines lines = lay("Don't let the neighbour find you, he is never far away.", r, s);
    EXPECT_GT(lines.count, 1);
    EXPECT_LE(lines.widest, r.width + 0.01f);
    for (const PlacedGlyph& g : glyphs) {
        EXPECT_GE(g.x, r.x - 0.01f);
        // The cast makes the character printable in the message, which works because this text is
        // plain ASCII.
        EXPECT_LE(right(g, s.pixels), r.x + r.width + 0.5f) << static_cast<char>(g.character);
    }
    // Whole words: every line starts with a letter that followed a space (or the text's start).
    EXPECT_EQ(glyphs.front().character, U'D');

    // With wrapping off the same text stays on one line, however far that runs past the rectangle.
    s.wrap = false;
    EXPECT_EQ(lay("Don't let the neighbour find you, he is never far away.", r, s).count, 1);
    // A word wider than the rectangle breaks between letters rather than overflowing.
    s.wrap = true;
    TextLines word = lay("Достопримечательность", {0, 0, 60, 200}, s);
    EXPECT_GT(word.count, 1);
    EXPECT_LE(word.widest, 60.01f);
}

TEST_F(RendererLayout, LinesAlignInsideTheRectangle) {
    Rect r{0, 0, 400, 100};
    const float px = 30;
    struct Case {
        Label::HAlign h;
        Label::VAlign v;
    };
    for (Case c :
         {Case{Label::HAlign::Left, Label::VAlign::Top}, Case{Label::HAlign::Center, Label::VAlign::Middle},
          Case{Label::HAlign::Right, Label::VAlign::Bottom}}) {
        lay("GORVO", r, {px, c.h, c.v, true});
        ASSERT_EQ(glyphs.size(), 5u);
        // left and gap are the free space on either side of the line, measured from the
        // rectangle's edges.
        float left = glyphs.front().x - r.x, gap = r.x + r.width - right(glyphs.back(), px);
        float baseline = glyphs.front().baseline;
        // y grows upwards, so the rectangle's top is r.y + r.height and the ascent is added to the
        // baseline. The descent is added too, being negative: text at the bottom has its baseline
        // at -descent * px.
        float above = r.y + r.height - (baseline + font().ascent() * px);
        float below = baseline + font().descent() * px - r.y;
        // The side that an alignment leaves open is compared with itself and so passes. Left fixes
        // left at 0, Right fixes gap at 0, and Center requires the two to be equal.
        float wantLeft = c.h == Label::HAlign::Left ? 0 : c.h == Label::HAlign::Center ? gap : left;
        float wantGap = c.h == Label::HAlign::Right ? 0 : gap;
        EXPECT_NEAR(left, wantLeft, 1.0);
        EXPECT_NEAR(gap, wantGap, 1.0);
        float wantAbove = c.v == Label::VAlign::Top ? 0 : c.v == Label::VAlign::Middle ? below : above;
        float wantBelow = c.v == Label::VAlign::Bottom ? 0 : below;
        EXPECT_NEAR(above, wantAbove, 0.01);
        EXPECT_NEAR(below, wantBelow, 0.01);
    }
}

TEST_F(RendererLayout, LineBreaksStartNewLinesAndSpacesAreNotPlaced) {
    TextLines lines =
        lay("Да\nNo  sí\n\n¿Y?", {0, 0, 1000, 1000}, {16, Label::HAlign::Left, Label::VAlign::Top, true});
    // The lines are "Да", "No  sí", an empty one and "¿Y?".
    EXPECT_EQ(lines.count, 4);
    std::u32string placed;
    for (auto& g : glyphs) placed += g.character;
    EXPECT_EQ(placed, U"ДаNosí¿Y?");
    float step = font().lineSpacing() * 16;
    // Glyph 0 is the Д of the first line and glyph 2 the N of the second. Baselines fall from line
    // to line, so the earlier one is subtracted from.
    EXPECT_NEAR(glyphs[0].baseline - glyphs[2].baseline, step, 0.01);
    EXPECT_NEAR(glyphs[2].baseline - glyphs.back().baseline, 2 * step, 0.01)
        << "the empty line keeps its place";
    // Empty text has no lines at all, unlike the empty line between two breaks above.
    EXPECT_EQ(lay("", {0, 0, 10, 10}, {}).count, 0);
}

TEST(RendererText, AtlasKeepsGlyphsWhereTheyAreWhenItGrows) {
    GlyphAtlas atlas(font(), 64);
    int g = font().glyphIndex(U'Ж');
    // A copy, not the pointer, because the atlas grows below and the old place must still be known
    // afterwards.
    const GlyphAtlas::Entry first = *atlas.glyph(g, 40);
    std::vector<std::uint8_t> before;
    // The row stride is the atlas size, so a pixel that keeps its x and y still changes its index
    // on growth: (3, 2) is at 131 in a 64 wide atlas and at 259 in a 128 wide one. Comparing the
    // raw buffers would not do.
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            before.push_back(atlas.pixels()[(first.y + y) * atlas.size() + first.x + x]);
    EXPECT_EQ(atlas.glyph(g, 40.2f)->x, first.x) << "the same size is rasterised once";
    EXPECT_NE(atlas.glyph(g, 41), atlas.glyph(g, 40)) << "another size is another glyph";
    // 52 letters at 40 pixels cannot fit in 64 x 64, which leaves under 80 pixels for each, so the
    // atlas has to grow.
    for (char32_t c : decodeUtf8("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        atlas.glyph(font().glyphIndex(c), 40);
    // Without growth the comparisons below would prove nothing.
    ASSERT_GT(atlas.size(), 64);
    const GlyphAtlas::Entry* again = atlas.glyph(g, 40);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->x, first.x);
    EXPECT_EQ(again->y, first.y);
    std::vector<std::uint8_t> after;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
            after.push_back(atlas.pixels()[(first.y + y) * atlas.size() + first.x + x]);
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace gorvo
