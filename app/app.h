#pragma once

namespace gorvo {
// Parses the command line, picks the platform and runs the game; returns the exit status.
int runApp(int argc, char** argv);
} // namespace gorvo
