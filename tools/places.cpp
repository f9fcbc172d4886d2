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

} // namespace gorvo::places
