// The device's settings and the user's configuration are read at every launch: a value nested
// thousands deep, or a long one, gives a short message naming the file and the entry, and the
// game starts with the defaults.
#include "engine/platform/config.h"
#include "engine/platform/device_settings.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// deep(3) gives "[[[]]]". The outermost array holds a single element, which is why 100 levels,
// under the limit of 128, are described as an array of 1 value.
std::string deep(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

std::string many(int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(i);
    return s + "]";
}

// The value is pasted unquoted into the file as JSON, so a text case has to bring its own quotes.
struct NestedCase {
    const char* name;
    std::string value;
    const char* says;
};

const NestedCase kNestedCases[] = {
    {"NestedAHundredThousandDeep", deep(100000), "nested deeper than 128 arrays and objects at line 2"},
    {"NestedAHundredDeep", deep(100), "an array of 1 value"},
    {"AMillionNumbers", many(1000000), "an array of 1000000 values"},
    {"ALongText", "\"" + std::string(100000, 'x') + "\"", "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
};

struct NestedFiles : testing::TestWithParam<NestedCase> {
    testsupport::ScratchFolder scratch{"nested"};
    // The one message, checked to name the file.
    void expectOne(const std::vector<std::string>& messages, const fs::path& file) {
        // An ASSERT in a helper returns from the helper only; the calling test goes on to check
        // the defaults.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_LT(messages[0].size(), 400u) << "the value is not printed whole";
        EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(GetParam().says), std::string::npos) << messages[0];
    }
};

TEST_P(NestedFiles, TheSettingsFileGivesAShortMessageAndTheDefaults) {
    fs::path file = scratch.path / "settings.json";
    std::ofstream(file) << "{\"captions\": true,\n\"brightness\": " << GetParam().value << "}";
    std::vector<std::string> messages;
    DeviceSettingsFile s = DeviceSettingsFile::load(file, messages);
    expectOne(messages, file);
    EXPECT_EQ(s.values.brightness, 1);
}

TEST_P(NestedFiles, TheConfigurationGivesAShortMessageAndTheDefaults) {
    fs::path file = scratch.path / "config.json";
    std::ofstream(file) << "{\"ads\": {\n\"length\": " << GetParam().value << "}}";
    std::vector<std::string> messages;
    GameConfig c = GameConfig::load(GameConfig::shippedFile(), file, messages);
    expectOne(messages, file);
    // The expected length is read from the shipped file alone, with no user file, so changing the
    // shipped value does not break this test. Reusing messages is harmless, as expectOne() has
    // already checked it.
    EXPECT_EQ(c.ads.length, GameConfig::load(GameConfig::shippedFile(), {}, messages).ads.length);
}

INSTANTIATE_TEST_SUITE_P(Values, NestedFiles, testing::ValuesIn(kNestedCases), testsupport::CaseName{});

} // namespace
} // namespace gorvo
