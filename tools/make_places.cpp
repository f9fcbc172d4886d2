// Writes the level kit (scenes/templates/kit/) and the places of the story scenes
// (scenes/templates/places/) from tools/places.cpp. The files are shipped; a test checks that
// they are what this program makes.
//
//   make_places [SCENES_DIR]     (default: scenes under the current directory)
#include "tools/places.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("scenes");
    if (!fs::is_directory(dir)) {
        std::fprintf(stderr, "make_places: %s is not a folder\n", dir.string().c_str());
        return 1;
    }
    for (auto& f : gorvo::places::makePlaceFiles()) {
        fs::path file = dir / f.path;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary);
        out << f.text;
        if (!out) {
            std::fprintf(stderr, "make_places: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
