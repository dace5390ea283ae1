#include "Game/HudCommand/cFunctionPanel.h"

// Not built yet: the function panel.
void cFunctionPanel::Reset() {}
