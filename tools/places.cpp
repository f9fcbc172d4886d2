// Every generated file: the kit's pieces and the places (one source file each in tools/places/).
#include "tools/places.h"

#include "tools/places/builders.h"

namespace gorvo::places {

std::vector<PlaceFile> makePlaceFiles() {
    std::vector<PlaceFile> out = kitFiles();
    out.push_back(templateFile("places/AreaPlace", area()));
    out.push_back(templateFile("places/House1Place", house1()));
    out.push_back(templateFile("places/House2Place", house2()));
    out.push_back(templateFile("places/IntroPlace", intro()));
    // Where a scene designer looks first: these folders are made, not written by hand.
    for (const char* folder : {"kit", "places"})
        out.push_back(
            {std::string("templates/") + folder + "/README.md",
             "# Generated: do not edit by hand\n\n"
             "Every file in this folder is made by `tools/make_places` from `tools/places/`: the\n"
             "level kit in `kit.cpp`, each of the story's places in a file of its own (`area.cpp`,\n"
             "`house1.cpp`, `house2.cpp`, `intro.cpp`), what they share in `builders.h`. Their\n"
             "pieces are listed in `docs/world.md`. Change the generator, then run\n"
             "`build/default/make_places scenes` from the project's folder; a test checks that the\n"
             "shipped files are what it makes.\n"});
    return out;
}

std::vector<PlaceFile> makeAnimationFiles() {
    std::vector<PlaceFile> out = doorSwingFiles();
    std::string made;
    for (auto& f : out) made += "- `" + f.path.substr(f.path.find('/') + 1) + "`\n";
    out.push_back(
        {"anim/README.md",
         "# Animation controllers\n\n"
         "Each file here is the controller of an `Animator`, which names it by its path under\n"
         "`assets/` (`\"anim/door.json\"`); `docs/animation_audio.md` describes the format, and\n"
         "`./gorvo --format-scenes` keeps the files in the style of the scenes.\n\n"
         "These are made by `tools/make_places` from `tools/places/door_swings.cpp`, where one\n"
         "description makes the swing of a door hinged on either side; do not edit them by hand:\n\n" +
             made +
             "\nChange the generator, then run `build/default/make_places scenes assets` from the\n"
             "project's folder; a test checks that the shipped files are what it makes. The other\n"
             "files here are written by hand.\n"});
    return out;
}

} // namespace gorvo::places
