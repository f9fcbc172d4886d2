// Font files that are damaged or cut short: refused with a message naming the file, before
// stb_truetype reads anything from them.
#include "engine/render/font.h"
#include "tests/support/case_name.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// Writes a broken copy of the shipped font to a temporary file for each table row and loads it
// through Font::load, which must return null and leave an error holding both the file's path and
// the row's phrase. The breakage is made in memory from the whole font. A last test loads the
// shipped file unchanged, so the refusals cannot come from a loader that refuses everything.
std::string shippedFont() {
    std::ifstream in(Font::defaultFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct BadFont {
    const char* name;
    std::string (*make)(const std::string& font);
    const char* says;
};

// The header takes 12 bytes and each directory record 16, so 40 bytes hold one whole record and 12
// bytes of the second.
const BadFont kBadFonts[] = {
    {"CutTo12KB", [](const std::string& f) { return f.substr(0, 12 * 1024); },
     "runs past the end of the file"},
    {"CutTo50KB", [](const std::string& f) { return f.substr(0, 50 * 1024); },
     "runs past the end of the file"},
    {"CutTo200KB", [](const std::string& f) { return f.substr(0, 200 * 1024); },
     "runs past the end of the file"},
    {"CutInsideTheDirectory", [](const std::string& f) { return f.substr(0, 40); }, "table directory"},
    {"OnlyTheHeader", [](const std::string& f) { return f.substr(0, 12); }, "table directory"},
    {"Empty", [](const std::string&) { return std::string(); }, "not a TrueType font"},
    {"ACollectionCutShort", [](const std::string&) { return std::string("ttcf\0\1\0\0", 8); },
     "not a TrueType font"},
    {"ATableMovedPastTheEnd",
     [](const std::string& f) {
         std::string g = f;
         // Byte 20 is the high byte of a big-endian offset, making it at least 0x7f000000, about 2
         // GB.
         g[12 + 8] = '\x7f'; // the first table's offset, far beyond the file
         return g;
     },
     "runs past the end of the file"},
};

class FontFiles : public testing::TestWithParam<BadFont> {};

TEST_P(FontFiles, ADamagedFontIsRefusedWithItsName) {
    std::string font = shippedFont();
    // substr returns the whole string when asked for too much, so a smaller font could slip
    // through a 200 KB cut undamaged.
    ASSERT_GT(font.size(), 300u * 1024) << "the tests cut the shipped font";
    fs::path file = fs::temp_directory_path() / ("gorvo-font-" + std::to_string(getpid()) + ".ttf");
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the load.
    std::ofstream(file, std::ios::binary) << GetParam().make(font);
    std::string error;
    EXPECT_EQ(Font::load(file, error), nullptr);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontFiles, testing::ValuesIn(kBadFonts), testsupport::CaseName{});

TEST(FontFiles, TheWholeFontStillLoads) {
    std::string error;
    EXPECT_NE(Font::load(Font::defaultFile(), error), nullptr) << error;
}

} // namespace
} // namespace gorvo
