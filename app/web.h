#pragma once
// The game in a browser: the page hands the command line over (built from its address), and
// the browser's animation frames drive the run, one frame of the game per call.

namespace gorvo {

// Starts the run and hands the frame loop to the browser; returns at once (the run goes on in
// the browser's callbacks). A status other than 0 means the run could not start.
int runWeb(int argc, char** argv);

} // namespace gorvo
