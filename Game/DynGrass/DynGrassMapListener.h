// The grass as a listener of the map: it comes with the map's cells and goes before them, grows
// on with the map's step, and its patches regrow where the shadows changed. The game's static
// objects register it.
#pragma once

class cMapListener;

cMapListener* DynGrassMapListener();
