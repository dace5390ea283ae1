// What the game's own modal screens do to the clock and the game input handler around their
// time on screen: the clock stops and the handler counts one more open screen, and on close
// the speed the screen found comes back, then the pause box's remembered one.
#pragma once

#include <cstdint>

namespace ingame {

// The game timer's speed before it is set to 0 (3 without a timer).
int32_t StopClockForScreen();
// Sets the speed back, resumes through the pause box, counts the screen off.
void RestartClockAfterScreen(int32_t speed);

}  // namespace ingame
