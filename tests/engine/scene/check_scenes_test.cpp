// --check-scenes over a folder with seeded faults: every one is reported, with where it is.
#include "engine/scene/loader.h"
#include "engine/scene/scene_checks.h"
#include "tests/support/files.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// A game-side check as the subsystems register theirs: it sees built scenes and templates.
GORVO_SCENE_CHECK(seededCheck) {
    // Matching one made-up name keeps this check silent for the other seeded objects. The class
    // and field passed to warn come out joined as "Doors.HideTrigger" after the file and the
    // object's path, and the text shows whether the object was reached through a scene or through
    // a template.
    report.scene().forEach([&](GameObject& o) {
        if (o.name() == "SeededCheckTarget")
            report.warn(&o, "Doors", "HideTrigger",
                        report.isTemplate() ? "seen in a template" : "seen in a scene");
        return true;
    });
}

// One file to write before the check runs, with what the check should say about it. Both tests
// build their folders from lists of these.
struct Seeded {
    const char* file; // under the scenes folder
    const char* text;
    // Null when the file has no message of its own to look for.
    const char* message; // a piece of the message it must give
};

TEST(CheckScenes, ReportsEverySeededFaultAndExitsWithOne) {
    testsupport::ScratchFolder scratch("check");
    fs::path dir = scratch.path;
    // An ofstream does not create folders, so templates/ has to exist before the files below are
    // written into it.
    fs::create_directories(dir / "templates");
    const std::vector<Seeded> seeded = {
        {"build.json",
         R"({"scenes": [{"name": "Good", "file": "good.json"}, {"name": "Typo", "file": "typo.json"},
                        {"name": "Fog", "file": "fog.json"}, {"name": "Gone", "file": "gone.json"},
                        {"name": "Checked", "file": "checked.json"},
                        {"name": "Good", "file": "good.json"}]})",
         "the scene name \"Good\" is used twice"},
        {"good.json", R"({"objects": [{"name": "A"}]})", nullptr},
        {"typo.json",
         "{\"objects\": [\n{\"name\": \"A\", \"components\": [{\"type\": \"Canvas\", \"sortOrdr\": 1}]}]}",
         "typo.json:2:"},
        {"fog.json", R"({"settings": {"fog": {"mode": "thick"}}, "objects": []})", "settings.fog.mode"},
        {"templates/Broken.json", R"({"object": {"name": "B", "children": [{"template": "Broken"}]}})",
         "includes itself"},
        {"checked.json", R"({"objects": [{"name": "Room", "children": [{"name": "SeededCheckTarget"}]}]})",
         "checked.json: Room/SeededCheckTarget: Doors.HideTrigger: seen in a scene"},
        {"templates/Checked.json", R"({"object": {"name": "SeededCheckTarget"}})", "seen in a template"},
        {"templates/Bad.json", R"({"object": {"name": "B", "components": [{"type": "Nope"}]}})",
         "templates/Bad.json:1:"},
    };
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before checkScenes reads it.
    for (const Seeded& s : seeded) std::ofstream(dir / s.file) << s.text;

    std::vector<LoadError> errors;
    int n = checkScenes({dir, dir / "assets"}, errors);
    std::string all;
    for (auto& e : errors) all += e.format() + "\n";
    // The returned count covers what report.warn adds too, since those messages are searched for
    // in the same list.
    EXPECT_EQ(n, static_cast<int>(errors.size()));
    for (const Seeded& s : seeded) {
        // A null message must be skipped, as string::find cannot take a null pointer.
        if (s.message) {
            EXPECT_NE(all.find(s.message), std::string::npos) << s.message << "\n" << all;
        }
    }
    EXPECT_NE(all.find("gone.json"), std::string::npos) << all; // a missing scene file
    // The sound file must not be named at all, even though its scene name is used twice: that
    // fault belongs to the build list.
    EXPECT_EQ(all.find("good.json"), std::string::npos) << all;

    // The game's flag says the same and exits with 1; the shipped data passes (0).
    std::string cmd =
        std::string(GORVO_GAME_BINARY) + " --check-scenes --scenes " + dir.string() + " >/dev/null 2>&1";
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 comes back as
    // 256, and WEXITSTATUS takes the 1 out of it.
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 1);
    std::string shipped = std::string(GORVO_GAME_BINARY) + " --check-scenes >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(shipped.c_str())), 0);
}

// Values the checker once passed as sound: each is now named, with its file.
TEST(CheckScenes, NamesValuesThatWouldFailInPlay) {
    testsupport::ScratchFolder scratch("check-values");
    fs::path dir = scratch.path;
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "assets" / "sounds");
    fs::create_directories(dir / "assets" / "anim");
    // A WAV of 16-bit mono at 22050 Hz whose data chunk holds `data`.
    auto wav = [](const std::string& data) {
        // Writes the low n bytes of v, lowest first, as WAV headers need: le(22050, 4) gives the
        // bytes 22 56 00 00 in hex.
        auto le = [](std::uint32_t v, int n) {
            std::string s;
            for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
            return s;
        };
        // The 36 counts the header bytes after the RIFF size field: 4 for "WAVE", 24 for the
        // format chunk and 8 for the data chunk's own header. The byte rate follows from the
        // format, 22050 samples of 2 bytes being 44100.
        return "RIFF" + le(36 + static_cast<std::uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) +
               le(1, 2) + le(1, 2) + le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data" +
               le(static_cast<std::uint32_t>(data.size()), 4) + data;
    };
    // The header is complete and its sizes agree, so the one thing wrong is a data chunk of 0
    // bytes.
    std::ofstream(dir / "assets" / "sounds" / "header_only.wav", std::ios::binary) << wav("");
    // A float can hold 1e38, so the number itself reads well and the limit on a clip's length has
    // to refuse it.
    std::ofstream(dir / "assets" / "anim" / "endless.json")
        << R"({"parameters": [], "clips": {"Still": {"length": 1e38, "curves": []}},
              "layers": [{"name": "Base", "default": "S", "states": [{"name": "S", "clip": "Still"}]}]})";
    const std::vector<Seeded> seeded = {
        {"build.json",
         R"({"scenes": [{"name": "Values", "file": "values.json", "fog": true}, {"name": "", "file": "good.json"},
                        {"name": "Slots", "file": "slots.json"}, {"name": "Endless", "file": "endless.json"}]})",
         "unknown key \"fog\" of a build list entry"},
        {"good.json", R"({"objects": [{"name": "A"}]})", "a scene's name must not be empty"},
        {"slots.json", R"({"objects": [
            {"name": "Slot99", "components": [{"type": "CollectablesItem", "ItemIndex": 99}]},
            {"name": "SlotMinus3", "components": [{"type": "CollectablesItem", "ItemIndex": -3}]}]})",
         nullptr},
        {"values.json", R"({"objects": [
            {"name": "Far", "position": [1e39, 0, 0]},
            {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "sounds/header_only.wav"}]}]})",
         nullptr},
        {"endless.json", R"({"objects": [
            {"name": "Endless", "components": [{"type": "Animator", "controller": "anim/endless.json"}]}]})",
         nullptr},
    };
    for (const Seeded& s : seeded) std::ofstream(dir / s.file) << s.text;
    std::vector<LoadError> errors;
    checkScenes({dir, dir / "assets"}, errors);
    std::string all;
    for (auto& e : errors) all += e.format() + "\n";
    // The position 1e39 fits a double but is past the largest float, about 3.4e38, and it stands
    // on the second line of values.json, hence "values.json:2:".
    for (const char* piece :
         {"unknown key \"fog\" of a build list entry", "a scene's name must not be empty",
          "slots.json: Slot99: CollectablesItem.ItemIndex: slot 99 is not in the album",
          "SlotMinus3: CollectablesItem.ItemIndex: slot -3", "values.json:2:", "of numbers a float holds",
          "header_only.wav", "has no samples", "endless.json", "expected 0 to 3600 seconds"})
        EXPECT_NE(all.find(piece), std::string::npos) << piece << "\n" << all;
}

} // namespace
} // namespace gorvo
