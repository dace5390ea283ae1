// The editor pane of a placed portal: whether its type is drawn at random when a game starts
// (decided by its lair when the lair's own type is drawn at random), its events and its
// deletion.
#pragma once

#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Scenario/cBuildingOptions.h"

class cPortalEditorPane : public cRandomChoicePane<cPortalEditorPane, cPortalOptions> {
public:
  enum : int32_t { kCategoryAfterDelete = cEditorMain::CATEGORY_LAIR };
  cPortalEditorPane();
  void ShowValues();
};
