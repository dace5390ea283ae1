#include "Game/Map/StratMapNeeds.h"

#include "Game/VQRMain/NeedsTrace.h"

StratMapNeeds g_StratMapNeeds;

// The HUD will make the panel in a running game; until then there is none.
cNotificationPanel* cNotificationPanel::GetInstance() { return g_StratMapNeeds.notificationPanel; }
void cNotificationPanel::AddMessage(const char* title, const char*) { needs_call("cNotificationPanel::AddMessage %s", title); }

// The armies will enter buildings; until then none is held by one.
int16_t ArmyGarrisonBuilding(const cArmyInstance* army) {
  return g_StratMapNeeds.garrisonBuilding ? g_StratMapNeeds.garrisonBuilding(army) : -1;
}

// The flag manager will keep the editor's flags; until then there are none to visit.
void ForEachFlagCell(void (*visit)(GridPos cell, void* user), void* user) {
  if (g_StratMapNeeds.forEachFlagCell) g_StratMapNeeds.forEachFlagCell(visit, user);
}
