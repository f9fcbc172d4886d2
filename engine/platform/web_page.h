#pragma once
// The browser page the web build runs in: its frame loop, its functions the game calls, and its
// being hidden or shown. Off the web every call does nothing (and runFrames returns at once), so
// callers need no guards of their own.

#include <string>

// Marks a function the page calls by name (declare it extern "C").
#define GORVO_PAGE_EXPORT __attribute__((used))

namespace gorvo::page {

// Hands the loop to the browser: `frame` runs once per animation frame until stopFrames().
void runFrames(void (*frame)());
void stopFrames();

// Calls the page's global function `name` with `args` (already written as JavaScript), if the
// page defines it; a page without it is left alone.
void call(const std::string& name, const std::string& args = "");

// A line in the browser's console, stamped with the milliseconds since the page began.
void logTimed(const std::string& line);

// The page hidden (another tab or app) reaches the game as the window losing the focus, and
// shown again as gaining it; `hidden` hears it too, before the game's next frame.
void onVisibility(void (*hidden)(bool isHidden));

// The browser's sound suspended at once or resumed (browsers hold sound until a gesture).
void setSound(bool on);

// The page's clock, in seconds.
double nowSeconds();

} // namespace gorvo::page
