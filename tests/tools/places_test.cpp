// The level kit and the places are made by tools/places/; the shipped files must be exactly
// what it makes (run build/default/make_places after changing it), and nothing else may sit in
// the folders it owns.
#include "engine/core/files.h"
#include "tools/places.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

TEST(Places, ShippedFilesAreWhatTheGeneratorMakes) {
    fs::path scenes = fs::path(GORVO_SOURCE_DIR) / "scenes";
    std::set<std::string> made;
    for (auto& f : places::makePlaceFiles()) {
        made.insert(fs::path(f.path).generic_string());
        std::string shipped;
        ASSERT_TRUE(readWholeFile(scenes / f.path, shipped)) << f.path << " is missing: run make_places";
        EXPECT_TRUE(shipped == f.text) << f.path << " differs from what make_places makes";
    }
    for (const char* folder : {"templates/kit", "templates/places"}) {
        for (auto& e : fs::recursive_directory_iterator(scenes / folder)) {
            if (!e.is_regular_file()) continue;
            EXPECT_TRUE(made.count(fs::relative(e.path(), scenes).generic_string()))
                << e.path() << " is not made by make_places";
        }
    }
}

// The doors' swings come from one description: a controller edited by hand, and not through the
// generator, fails here.
TEST(Places, ShippedAnimationsAreWhatTheGeneratorMakes) {
    fs::path assets = fs::path(GORVO_SOURCE_DIR) / "assets";
    for (auto& f : places::makeAnimationFiles()) {
        std::string shipped;
        ASSERT_TRUE(readWholeFile(assets / f.path, shipped)) << f.path << " is missing: run make_places";
        EXPECT_TRUE(shipped == f.text) << f.path << " differs from what make_places makes";
    }
}

} // namespace
} // namespace gorvo
