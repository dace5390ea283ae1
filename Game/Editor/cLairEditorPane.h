// The editor pane of a placed lair: its owner, its alignment to a demon side, how its type is
// picked when a game starts, how many portals it may hold and the portals to add, its events
// and its deletion.
#pragma once

#include <vector>

#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Scenario/cBuildingOptions.h"

class cLairEditorPane : public cBuildingEditorPane<cLairEditorPane, cLairOptions> {
public:
  cLairEditorPane();
  virtual void Refresh();
  void ShowValues();
  void ApplyValues();
  void Act(cBuildingInstance& building, int32_t widget);
  // The type id of each item of "drop_portals".
  std::vector<int16_t> m_portalTypes;
};
