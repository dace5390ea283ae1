// The strategic map as a listener of the map: terrain drawn anew is pictured anew. The game's
// static objects register it.
#pragma once

class cMapListener;

cMapListener* StratMapListener();
