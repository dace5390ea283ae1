#include "Game/Editor/cVillageEditorPane.h"

#include "Game/Editor/cBuildingEvents.h"

namespace {
// Not built yet: the pane's fields; only the events button does anything.
int16_t Handle(cSimpleMenu<cVillageEditorPane>*, int32_t widget) {
  return OpenBuildingEventsFrom<cVillageEditorPane>(widget);
}
}  // namespace

cVillageEditorPane::cVillageEditorPane() { Build("Assets\\Screens\\VillageEditorPane.xml", &Handle); }
