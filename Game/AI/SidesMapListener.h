// The sides as a listener of the map: before the map builds cells of a new size, every side's
// vision starts again on that size and the computer players go. The game's static objects
// register it.
#pragma once

class cMapListener;

cMapListener* SidesMapListener();
