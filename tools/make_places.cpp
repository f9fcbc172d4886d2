// Writes the level kit (scenes/templates/kit/) and the places of the story scenes
// (scenes/templates/places/) from tools/places/, and the doors' swings (assets/anim/). The files
// are shipped; a test checks that they are what this program makes.
//
//   make_places [SCENES_DIR [ASSETS_DIR]]   (default: scenes, and assets beside it)
#include "tools/places.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

bool writeAll(const fs::path& dir, const std::vector<gorvo::places::PlaceFile>& files) {
    if (!fs::is_directory(dir)) {
        std::fprintf(stderr, "make_places: %s is not a folder\n", dir.string().c_str());
        return false;
    }
    for (auto& f : files) {
        fs::path file = dir / f.path;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary);
        out << f.text;
        if (!out) {
            std::fprintf(stderr, "make_places: cannot write %s\n", file.string().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    fs::path scenes = argc > 1 ? fs::path(argv[1]) : fs::path("scenes");
    if (!scenes.has_filename()) scenes = scenes.parent_path(); // "scenes/"
    fs::path assets = argc > 2 ? fs::path(argv[2]) : scenes.parent_path() / "assets";
    bool ok = writeAll(scenes, gorvo::places::makePlaceFiles()) &&
              writeAll(assets, gorvo::places::makeAnimationFiles());
    return ok ? 0 : 1;
}
