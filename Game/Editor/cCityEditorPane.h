// The editor pane of a placed city: its owner, its alignment to a mortal side and start city
// choice, how its type is picked when a game starts, how many sites it may hold and the sites
// to add, its events and its deletion.
#pragma once

#include <vector>

#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Scenario/cBuildingOptions.h"

class cCityEditorPane : public cBuildingEditorPane<cCityEditorPane, cCityOptions> {
public:
  cCityEditorPane();
  // Fills the lists from the scenario's sides and shows the record.
  virtual void Refresh();
  void ShowValues();
  void ApplyValues();
  void Act(cBuildingInstance& building, int32_t widget);
  // The type id of each item of "drop_sites".
  std::vector<int16_t> m_siteTypes;
};
