#pragma once
#include "app/options.h"

#include <functional>
#include <ostream>

namespace gorvo {

class Runtime;

// Parses the command line, picks the platform and runs the game; returns the exit status
// (0 done, 1 failed checks, 2 bad flags, script or scene data, 3 no window, OpenGL or display).
int runApp(int argc, char** argv);

// Runs the game with parsed options, in the window or, with --headless, without one; writes
// dumps to `out` and messages to `err`. `setup`, when
// given, fills the runtime's scene list instead of the build list (tests build scenes in code).
int runGame(const Options& options, std::ostream& out, std::ostream& err,
            const std::function<void(Runtime&)>& setup = {});

} // namespace gorvo
