// Whether a window manager runs on the display of a window: full screen is a request to it.
#pragma once

struct SDL_Window;

namespace win32 {

// False only when the window is on an X display where no window manager runs: nothing answers a
// full-screen request there, and SDL waits a tenth of a second for the answer each time. Other
// displays, and an X display whose manager cannot be told, count as managed.
bool HasWindowManager(SDL_Window* window);

}  // namespace win32
