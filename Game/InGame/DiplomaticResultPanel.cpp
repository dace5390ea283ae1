// The registry's result panel: one bar at a time over the site of the latest attempt, shown
// only to the side that made it.
#include "Game/Hud/cDiplomacyMessageBar.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Scenario/GameMode.h"

void cDiplomaticActionManager::ShowResultPanel(int32_t siteId, int32_t side, const char* text, bool diplomacy) {
  if (side != cGameMode::Get().GetLocalSide() || siteId < 0 || siteId > 99999 || !building_lookup::ObjectById(siteId))
    return;
  RemoveResultPanel();
  cDiplomacyMessageBar::Show(siteId, text ? text : "", diplomacy);
}

void cDiplomaticActionManager::RemoveResultPanel() { cDiplomacyMessageBar::Remove(); }
