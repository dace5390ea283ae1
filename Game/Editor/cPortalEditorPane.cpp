#include "Game/Editor/cPortalEditorPane.h"

#include "Game/Editor/cBuildingEvents.h"

namespace {
// Not built yet: the pane's fields; only the events button does anything.
int16_t Handle(cSimpleMenu<cPortalEditorPane>*, int32_t widget) {
  return OpenBuildingEventsFrom<cPortalEditorPane>(widget);
}
}  // namespace

cPortalEditorPane::cPortalEditorPane() { Build("Assets\\Screens\\PortalEditorPane.xml", &Handle); }
