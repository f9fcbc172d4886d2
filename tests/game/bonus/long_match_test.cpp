// A long bonus match stays bounded: late Gorvos, whose pace would otherwise leave a step object
// every frame, the cannon firing all the while and crates bursting, on the shipped arena.
#include "tools/bonus_match.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace gorvo::bonusmatch {
namespace {

TEST(BonusLongMatch, StepObjectsProjectilesDebrisAndEffectsStayBoundedLateInAMatch) {
    Match m(12);
    // As late as the 300th Gorvo of a match: the step interval would be 0.35 - 0.002 * 299 < 0.
    Component& spawner = *findComponent(*m.scene().findPath("Spawner"), "EnemySpawner");
    spawner.classInfo()->field("EnemyCounter")->setNumber(spawner, 2.99);
    Counts most;
    std::vector<int> objectsPerMinute;
    const int minutes = 2;
    for (int f = 1; f <= minutes * 3600; ++f) {
        m.step(20, 60); // three shots and one crate's remains a second
        Counts c = m.counts();
        most.gorvos = std::max(most.gorvos, c.gorvos);
        most.shots = std::max(most.shots, c.shots);
        most.debris = std::max(most.debris, c.debris);
        most.steps = std::max(most.steps, c.steps);
        most.effects = std::max(most.effects, c.effects);
        if (f % 3600 == 0) objectsPerMinute.push_back(c.objects);
    }
    EXPECT_GT(most.steps, 0) << "the Gorvos walked";
    // Twelve hunting (and a few dying) Gorvos, a step each tenth of a second that lives a second;
    // without the floor under the interval there are about 700.
    EXPECT_LE(most.gorvos, 12 + 6);
    EXPECT_LE(most.steps, (12 + 6) * 11);
    EXPECT_LE(most.shots, 3 * 4 + 1);  // three a second, gone after 4 s
    EXPECT_LE(most.debris, 6 + 3 * 6); // a crate's remains a second and a burst a hit, gone by 6 s
    EXPECT_LE(most.effects, 40);
    // Nothing piles up from one minute to the next.
    ASSERT_EQ(objectsPerMinute.size(), static_cast<std::size_t>(minutes));
    EXPECT_LE(objectsPerMinute.back(), objectsPerMinute.front() + 150);
}

} // namespace
} // namespace gorvo::bonusmatch
