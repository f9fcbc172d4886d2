// Which lights a camera takes: the nearest reach first, at most eight point and four spot lights,
// ties in the order the lights came, and nothing that does not shine into the view.
#include "engine/render/light_picking.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo {
namespace {

LightCandidate point(float x, float z, float range, float intensity = 1) {
    return {LightType::Point, Vec3(x, 0, z), range, intensity};
}
LightCandidate spot(float z, float range) {
    return {LightType::Spot, Vec3(0, 0, z), range, 1};
}
LightCandidate moon(float intensity) {
    return {LightType::Directional, Vec3(0), 0, intensity};
}

struct PickCase {
    std::string name;
    std::vector<LightCandidate> lights;
    int sun;
    std::vector<std::size_t> points, spots; // indices into lights, in the order picked
};

std::vector<PickCase> pickCases() {
    std::vector<PickCase> cases;
    {
        // Ten lamps ahead, given far to near and nearer ones with a longer reach: the eight whose
        // reach comes closest win, the nearest first.
        PickCase c{"the nearest reach wins, capped at eight", {}, -1, {}, {}};
        for (int i = 0; i < 10; ++i) c.lights.push_back(point(0, 30.0f - 2.0f * static_cast<float>(i), 1));
        c.lights.push_back(point(0, 40, 35)); // far, but its reach comes within 5 m
        c.points = {10, 9, 8, 7, 6, 5, 4, 3};
        cases.push_back(c);
    }
    {
        PickCase c{"spot lights apart, capped at four", {}, -1, {}, {}};
        for (int i = 0; i < 6; ++i) c.lights.push_back(spot(5.0f + static_cast<float>(i), 2));
        c.lights.push_back(point(0, 9, 2));
        c.points = {6};
        c.spots = {0, 1, 2, 3};
        cases.push_back(c);
    }
    {
        // Nine lamps, each 3 m short of the eye at its reach (equal in float: whole metres).
        PickCase c{"ties go to the first switched on", {}, -1, {}, {}};
        for (int i = 0; i < 9; ++i)
            c.lights.push_back(point(0, 5.0f + static_cast<float>(i % 3), 2.0f + static_cast<float>(i % 3)));
        c.points = {0, 1, 2, 3, 4, 5, 6, 7};
        cases.push_back(c);
    }
    cases.push_back({"what does not shine or reach into the view is left out",
                     {point(0, -20, 5),                       // behind the eye, its reach short of the view
                      point(0, -3, 5),                        // behind, but lights the floor ahead
                      point(40, 5, 10),                       // far off to the side
                      point(0, 5, 0),                         // no reach
                      point(0, 5, 3, 0),                      // switched off
                      point(0, 6, 3, -1), point(0, 200, 50)}, // past the far plane's reach
                     -1,
                     {1},
                     {}});
    cases.push_back({"the brightest moon, the first of equals, wherever it is",
                     {moon(0.5f), moon(0.8f), moon(0.8f), moon(0), point(0, 5, 2)},
                     1,
                     {4},
                     {}});
    cases.push_back({"a dark night has no moon", {moon(0), moon(-1)}, -1, {}, {}});
    return cases;
}

TEST(LightPicking, NearestReachFirstWithinTheCapsAndTheView) {
    // Looking along +z from the origin, 60 degrees, as far as 100 m.
    Mat4 viewProj = glm::perspective(radians(60.0f), 1.0f, 0.1f, 100.0f) *
                    glm::lookAt(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    auto view = frustum(viewProj);
    for (const PickCase& c : pickCases()) {
        SCOPED_TRACE(c.name);
        LightChoice out;
        out.points.push_back({99, 0}); // what an earlier view left
        pickLights(c.lights, Vec3(0), view, out);
        EXPECT_EQ(out.sun, c.sun);
        std::vector<std::size_t> points, spots;
        for (const auto& n : out.points) points.push_back(n.index);
        for (const auto& n : out.spots) spots.push_back(n.index);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(spots, c.spots);
        for (const auto& n : out.points) {
            const LightCandidate& l = c.lights[n.index];
            EXPECT_FLOAT_EQ(n.score, glm::length(l.position) - l.range);
        }
    }
}

} // namespace
} // namespace gorvo
