#include "Game/HudCommand/SelectionPanelsRefresh.h"

// Not built yet: the selections and command panels
void RefreshSelectionPanels() {}
// Not built yet: the selections panel's unit buttons
void RefreshUnitButtons() {}
