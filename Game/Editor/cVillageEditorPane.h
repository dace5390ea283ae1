// The editor pane of a placed village or mercenary camp: its owner, how its type is picked when
// a game starts (a camp keeps its type), the sites to add, its events and its deletion.
#pragma once

#include <vector>

#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Scenario/cBuildingOptions.h"

class cVillageEditorPane : public cBuildingEditorPane<cVillageEditorPane, cVillageOptions> {
public:
  cVillageEditorPane();
  virtual void Refresh();
  void ShowValues();
  void ApplyValues();
  void Act(cBuildingInstance& building, int32_t widget);
  // The type id of each item of "drop_sites": the mortal sites, then the demon ones.
  std::vector<int16_t> m_siteTypes;
};
