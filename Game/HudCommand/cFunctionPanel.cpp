#include "Game/HudCommand/cFunctionPanel.h"

// Not built yet: the function panel.
void cFunctionPanel::Reset() {}
// Not built yet: the function panel's buttons.
void cFunctionPanel::SetButtonFunction(int32_t, const char*) {}
// Not built yet: the function panel; there is no button to select.
void cFunctionPanel::SelectFunction(int, bool) {}
// Not built yet: the function panel.
void cFunctionPanel::SetCurrentFunction(int, int) {}
// Not built yet: the function panel's search for agents.
void cFunctionPanel::PromptSearchForAgents() {}
// Not built yet: the function panel's sub-panels.
void cFunctionPanel::RefreshCurrentSubPanel() {}
// Not built yet: the function panel; there is nothing to activate.
void cFunctionPanel::Activate() {}
// Not built yet: the function panel.
void cFunctionPanel::Deactivate() {}
// Not built yet: the function panel's mode buttons; none are shown.
void cFunctionPanel::SetMembersVisible(bool) {}
// Not built yet: the function panel's modes and production pages.
void cFunctionPanel::Refresh(int32_t) {}
