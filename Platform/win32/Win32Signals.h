// SIGTERM and SIGINT as a request to quit, as a desktop session's logout and a terminal's Ctrl+C
// expect: the game is asked to close its window, so it leaves the way a click on the window's
// close box does (settings written, status 0). A second signal before the first was answered
// ends the program at once, as the default action would.
#pragma once

namespace win32 {

// Installs the handlers (again is harmless).
void InstallQuitSignals();
// True once for each signal received since the last call: the message queue turns it into a
// close request to the program's window.
bool TakeQuitSignal();

}  // namespace win32
