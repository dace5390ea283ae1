#include "Game/Editor/cSiteEditorPane.h"

#include "Game/Editor/cBuildingEvents.h"

namespace {
// Not built yet: the pane's fields; only the events button does anything.
int16_t Handle(cSimpleMenu<cSiteEditorPane>*, int32_t widget) {
  return OpenBuildingEventsFrom<cSiteEditorPane>(widget);
}
}  // namespace

cSiteEditorPane::cSiteEditorPane() { Build("Assets\\Screens\\SiteEditorPane.xml", &Handle); }
