// The device's settings file: what it reads, what it reports and keeps, what it writes back.
#include "engine/platform/device_settings.h"
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// Member order matters here: file is initialised from scratch.path, so scratch has to stay
// declared above it.
struct DeviceSettingsTest : ::testing::Test {
    testsupport::ScratchFolder scratch{"settings"};
    fs::path file = scratch.path / "gorvo" / "settings.json";
    // Creates the folder but not the file, which the missing-file test relies on. Without the
    // folder, the stream in write() would fail to open and say nothing.
    void SetUp() override { fs::create_directories(file.parent_path()); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load() runs. Opening it truncates, so a loop can write one case over another.
    void write(const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(DeviceSettingsTest, AMissingFileGivesTheDefaultsSilently) {
    std::vector<std::string> messages;
    DeviceSettingsFile s = DeviceSettingsFile::load(file, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(s.values.brightness, 1);
    EXPECT_EQ(s.values.shadows, ShadowSetting::Low);
    EXPECT_TRUE(s.values.headBob);
    EXPECT_FALSE(s.values.captions);
    EXPECT_EQ(s.values.fpsCap, 60);
}

TEST_F(DeviceSettingsTest, EveryEntryIsReadAndWrittenBackAsItWas) {
    write(R"({"brightness": 1.4, "brightnessChosen": true, "shadows": "high", "headBob": false,
              "fieldOfView": 85, "jumpKick": false, "invertLook": true, "mouseSensitivity": 2.5,
              "padSensitivity": 0.5, "fpsCap": 30, "captions": true})");
    std::vector<std::string> messages;
    DeviceSettingsFile s = DeviceSettingsFile::load(file, messages);
    // The streamed messages[0] is evaluated only when the expectation fails, that is, when there
    // is a message to print.
    EXPECT_TRUE(messages.empty()) << messages[0];
    const DeviceSettings& v = s.values;
    // 1.4 has no exact binary form, hence the tolerant comparison; 2.5 and 0.5 below are exact and
    // can be compared with EXPECT_EQ.
    EXPECT_FLOAT_EQ(v.brightness, 1.4f);
    EXPECT_TRUE(v.brightnessChosen);
    EXPECT_EQ(v.shadows, ShadowSetting::High);
    EXPECT_FALSE(v.headBob);
    EXPECT_EQ(v.fieldOfView, 85);
    EXPECT_FALSE(v.jumpKick);
    EXPECT_TRUE(v.invertLook);
    EXPECT_EQ(v.mouseSensitivity, 2.5f);
    EXPECT_EQ(v.padSensitivity, 0.5f);
    EXPECT_EQ(v.fpsCap, 30);
    EXPECT_TRUE(v.captions);

    std::string error;
    // With the first file gone, the second load can only see what save() wrote, not the text from
    // write().
    fs::remove(file);
    ASSERT_TRUE(s.save(error)) << error;
    DeviceSettingsFile again = DeviceSettingsFile::load(file, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_FLOAT_EQ(again.values.brightness, 1.4f);
    EXPECT_EQ(again.values.fpsCap, 30);
    EXPECT_EQ(again.values.shadows, ShadowSetting::High);
    EXPECT_TRUE(again.values.captions);
}

TEST_F(DeviceSettingsTest, ABrokenOrUnknownEntryIsReportedAndKeepsItsDefault) {
    struct Case {
        const char* file;
        const char* message; // a part of the one message
    };
    // Each text holds one fault and must give one message. In the cut-off object the 1.5 is in
    // range, yet brightness still ends at 1, because a file that does not parse gives no values.
    const Case cases[] = {
        {R"({"brightness": 7})", "\"brightness\" is 7, expected a number from 0.5 to 2"},
        {R"({"brightness": "bright"})", "\"brightness\" is \"bright\""},
        {R"({"shadows": "ultra"})", "expected one of \"off\", \"low\", \"high\""},
        {R"({"fpsCap": 45})", "expected one of 30, 60, 0"},
        {R"({"headBob": 1})", "expected true or false"},
        {R"({"fieldOfView": 120})", "from 60 to 100"},
        {R"({"gamma": 2})", "unknown setting \"gamma\""},
        {R"({"brightness": 1.5,)", "every setting keeps its default"},
        {R"([1, 2])", "expected an object of settings"},
    };
    for (const Case& c : cases) {
        write(c.file);
        std::vector<std::string> messages;
        DeviceSettingsFile s = DeviceSettingsFile::load(file, messages);
        // An ASSERT, because the next lines index messages[0].
        ASSERT_EQ(messages.size(), 1u) << c.file;
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(file.string()), std::string::npos) << "names the file";
        EXPECT_EQ(s.values.brightness, 1) << c.file;
        EXPECT_EQ(s.values.shadows, ShadowSetting::Low);
        EXPECT_EQ(s.values.fpsCap, 60);
        EXPECT_TRUE(s.values.headBob);
    }
    // The good entries beside a bad one are taken.
    write(R"({"brightness": 9, "captions": true})");
    std::vector<std::string> messages;
    EXPECT_TRUE(DeviceSettingsFile::load(file, messages).values.captions);
}

TEST_F(DeviceSettingsTest, SettingByNameKeepsValuesInRangeAndCountsChanges) {
    DeviceSettingsFile s(file);
    float v = 0;
    // 150 is pulled to 100, the top of the 60 to 100 range, and set() still returns true: false is
    // for unknown names.
    EXPECT_TRUE(s.set("fieldOfView", 150));
    EXPECT_EQ(s.values.fieldOfView, 100);
    EXPECT_TRUE(s.set("shadows", 0));
    EXPECT_EQ(s.values.shadows, ShadowSetting::Off);
    // For an entry with fixed choices the number is a position, not the value: in 30, 60, 0
    // position 2 stores 0, and get() answers 2 again.
    EXPECT_TRUE(s.set("fpsCap", 2));
    EXPECT_EQ(s.values.fpsCap, 0) << "the third choice: uncapped";
    ASSERT_TRUE(s.get("fpsCap", v));
    EXPECT_EQ(v, 2);
    std::uint64_t version = s.version();
    EXPECT_TRUE(s.set("fpsCap", 2));
    EXPECT_EQ(s.version(), version) << "the same value is no change";
    EXPECT_FALSE(s.set("gamma", 1));
    EXPECT_FALSE(s.get("gamma", v));

    std::string error;
    // The sets above are still unsaved, so this call writes. The next one also returns true but
    // has nothing to write, which shows because the removed file does not come back.
    EXPECT_TRUE(s.saveIfChanged(error)) << error;
    EXPECT_TRUE(fs::exists(file));
    fs::remove(file);
    EXPECT_TRUE(s.saveIfChanged(error));
    EXPECT_FALSE(fs::exists(file)) << "nothing changed since";
}

} // namespace
} // namespace gorvo
