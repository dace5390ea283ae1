// The editor pane of a placed site: whether its type is drawn at random when a game starts
// (decided by its city when that city draws every type at random, and fixed for a camp's
// site), its events and its deletion.
#pragma once

#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Scenario/cBuildingOptions.h"

class cSiteEditorPane : public cBuildingEditorPane<cSiteEditorPane, cSiteOptions> {
public:
  cSiteEditorPane();
  virtual void Refresh();
  void ShowValues();
  void ApplyValues();
  void Act(cBuildingInstance& building, int32_t widget);
};
