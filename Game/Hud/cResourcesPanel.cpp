#include "Game/Hud/cResourcesPanel.h"

// Not built yet: the resource bar; there is no bar to show.
void cResourcesPanel::Show() {}
// Not built yet: the resource bar.
void cResourcesPanel::Hide() {}
