// The screens and the scene of a running game that live until the program ends, and the steps
// the end-of-game screens share.
#pragma once

#include <cstdint>

// Destroys each that exists; one that was never made costs nothing.
void DestroyInGameScreens();

// The two frames a closing end-of-game screen waits before it leaves, so that the closing popup
// (shown on the first when asked) is drawn: true on the frame it leaves, the popup closed.
bool StepLeaveCountdown(int16_t& countdown, bool showQuitting);
// A game a lobby launched ends the program at its end: true when it did so.
bool QuitForLobby();
