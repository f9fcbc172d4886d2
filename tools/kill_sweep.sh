#!/bin/sh
# The kill test over the whole story route: the bot plays tests/routes/story.route and the game is
# killed (SIGKILL) just before each of its save calls and inside each of its transactions; after
# every kill the store on disk must hold exactly what one of the run's save points left. `./gorvo
# test` runs the first save points only; this runs them all (about 25 seconds).
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target gorvo gorvo_tests
GORVO_KILL_SWEEP=all build/default/gorvo_tests --gtest_filter='StoryKill.*'
