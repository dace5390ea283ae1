// The command side of the HUD as a listener of the live objects: the selections panel follows
// the selection, the production panel the local side's selected building, the diplomacy panel
// the city or village selected or under the pointer. The game's static objects register it.
#pragma once

class cObjectListener;

cObjectListener* HudCommandObjectListener();
