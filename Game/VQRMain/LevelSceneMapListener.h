// The level's scene as a listener of the map: a new sky in the map's environment is built into
// the scene by the level loader, and the steps of loading the map's section show on the loading
// screen. The game's static objects register it.
#pragma once

class cMapListener;

cMapListener* LevelSceneMapListener();
