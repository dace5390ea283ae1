#include "Game/Hud/cNotificationPanel.h"

// Not built yet: the notification panel; null says there is none.
cNotificationPanel* cNotificationPanel::GetInstance() { return nullptr; }
// Not built yet: the notification panel; the notice is not shown.
void cNotificationPanel::AddMessage(const char*, const char*) {}
// Not built yet: the notification panel's notices tied to a cell
void cNotificationPanel::AddMessageAtCell(const char*, GridPos) {}
// Not built yet: the notification panel.
void cNotificationPanel::Show() {}
// Not built yet: the notification panel.
void cNotificationPanel::Hide() {}
