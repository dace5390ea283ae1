// The HUD as a listener of the live objects: damage shows as numbers over the object hit, and
// the objects' notices reach the notification panel. The game's static objects register it.
#pragma once

class cObjectListener;

cObjectListener* HudObjectListener();
