#pragma once
// The windowed platform: the SDL window and OpenGL renderer of engine/render, real frame time
// (at most 0.1 s a frame), the sound device, the simulated advert's card, and the habits of a
// phone game: a window that loses focus or is minimised goes quiet and opens the pause menu.
#include "app/platform.h"

namespace gorvo {

class Runtime;

std::unique_ptr<Platform> makeWindowPlatform(const Options& options);

// Opens the pause menu of the scene's GameManager, as the window does when it loses focus: only
// where the GameManager has a pauseMenu and is not paused already.
void pauseForLostFocus(Runtime& rt);

} // namespace gorvo
