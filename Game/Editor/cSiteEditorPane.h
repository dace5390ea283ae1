// The editor pane of a placed site: whether its type is drawn at random when a game starts
// (decided by its city when that city draws every type at random, and fixed for a camp's
// site), its events and its deletion.
#pragma once

#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Scenario/cBuildingOptions.h"

class cSiteEditorPane : public cRandomChoicePane<cSiteEditorPane, cSiteOptions> {
public:
  enum : int32_t { kCategoryAfterDelete = cEditorMain::CATEGORY_CITY };
  cSiteEditorPane();
  void ShowValues();
};
