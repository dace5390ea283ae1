// The HUD as a listener of the live objects: damage shows as numbers over the object hit. The
// game's static objects register it.
#pragma once

class cObjectListener;

cObjectListener* HudObjectListener();
