#include "Game/Hud/cConversationPanel.h"

// Not built yet: the conversation banner; none is ever shown.
bool cConversationPanel::IsShown() { return false; }
