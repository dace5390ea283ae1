// The input handler as a listener of the live objects: the camera shakes where a building comes
// down. The game's static objects register it.
#pragma once

class cObjectListener;

cObjectListener* InputObjectListener();
