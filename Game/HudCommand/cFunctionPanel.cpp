#include "Game/HudCommand/cFunctionPanel.h"

// Not built yet: the function panel.
void cFunctionPanel::Reset() {}
// Not built yet: the function panel's buttons.
void cFunctionPanel::SetButtonFunction(int32_t, const char*) {}
