#pragma once
// The level kit (scenes/templates/kit/) and the places of the story scenes
// (scenes/templates/places/), made by code so that a house of a few hundred pieces stays
// consistent with the map in docs/world.md. tools/make_places.cpp writes them; a test checks
// that the shipped files are what this code makes.
#include <string>
#include <vector>

namespace gorvo::places {

struct PlaceFile {
    std::string path; // relative to scenes/, e.g. "templates/kit/Wall.json" (or to assets/)
    std::string text; // in the house style of scene files
};

// Every kit piece and every place, formatted, and a README in each generated folder.
std::vector<PlaceFile> makePlaceFiles();
// The animation controllers made from one description for several doors (relative to assets/,
// e.g. "anim/door_hinge_left.json"), and the README of their folder that names them.
std::vector<PlaceFile> makeAnimationFiles();

} // namespace gorvo::places
