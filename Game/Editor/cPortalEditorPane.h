// The editor pane of a placed portal: whether its type is drawn at random when a game starts
// (decided by its lair when the lair's own type is drawn at random), its events and its
// deletion.
#pragma once

#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Scenario/cBuildingOptions.h"

class cPortalEditorPane : public cBuildingEditorPane<cPortalEditorPane, cPortalOptions> {
public:
  cPortalEditorPane();
  virtual void Refresh();
  void ShowValues();
  void ApplyValues();
  void Act(cBuildingInstance& building, int32_t widget);
};
