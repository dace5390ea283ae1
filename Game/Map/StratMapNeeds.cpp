#include "Game/Map/StratMapNeeds.h"

#include "Game/VQRMain/NeedsTrace.h"
#include "Game/VQRMain/SceneSetupNeeds.h"

StratMapNeeds g_StratMapNeeds;

// The HUD will make the panel in a running game; until then there is none.
cNotificationPanel* cNotificationPanel::GetInstance() { return g_StratMapNeeds.notificationPanel; }

// The armies will enter buildings; until then none is held by one.
int16_t ArmyGarrisonBuilding(const cArmyInstance* army) {
  return g_StratMapNeeds.garrisonBuilding ? g_StratMapNeeds.garrisonBuilding(army) : -1;
}

// The flag manager will keep the editor's flags; until then there are none to visit.
void ForEachFlagCell(void (*visit)(GridPos cell, void* user), void* user) {
  if (g_StratMapNeeds.forEachFlagCell) g_StratMapNeeds.forEachFlagCell(visit, user);
}

// The input handlers will cast the main view's ray onto the terrain; until then no point has a
// cell and nothing is written.
void cInputHandler::ScreenToCell(int16_t x, int16_t y, int16_t*, int16_t*) {
  needs_call("cInputHandler::ScreenToCell %d %d", x, y);
}
