// The camera's fading as a listener of the live objects: an object that leaves the map is let
// go of, so that it is never touched again. The game's static objects register it.
#pragma once

class cObjectListener;

cObjectListener* CameraTransparencyObjectListener();
