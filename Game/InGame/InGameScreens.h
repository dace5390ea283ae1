// The screens and the scene of a running game that live until the program ends.
#pragma once

// Destroys each that exists; one that was never made costs nothing.
void DestroyInGameScreens();
