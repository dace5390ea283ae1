#include "Game/HudCommand/HudCommandObjectListener.h"

#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cDiplomacyPanel.h"
#include "Game/HudCommand/cProductionPanel.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cObjectListener.h"

namespace {
class cHudCommandListener final : public cObjectListener {
public:
  // A new selection also leaves the command panel's upgrade choice.
  void SelectionChanged() override {
    cSelectionsPanel::RequestRebuild();
    cCommandPanel::RequestRefresh(true);
  }
  void SelectedDamaged() override { cSelectionsPanel::RequestBars(); }
  void UnitAbilitiesChanged() override { cSelectionsPanel::RefreshUnitButtons(); }
  // Only the local side orders production; any side's building can be dealt with.
  void BuildingSelected(cBuildingInstance* building, bool own) override {
    cProductionPanel::SetBuilding(own ? building : nullptr);
    cDiplomacyPanel::ShowBuilding(building);
  }
  void CityShown(cMapObjectActiveInstance* building) override { cDiplomacyPanel::HoverAttach(building); }
};
}  // namespace

cObjectListener* HudCommandObjectListener() {
  static cHudCommandListener listener;
  return &listener;
}
