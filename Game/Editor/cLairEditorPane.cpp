#include "Game/Editor/cLairEditorPane.h"

#include "Game/Editor/cBuildingEvents.h"

namespace {
// Not built yet: the pane's fields; only the events button does anything.
int16_t Handle(cSimpleMenu<cLairEditorPane>*, int32_t widget) {
  return OpenBuildingEventsFrom<cLairEditorPane>(widget);
}
}  // namespace

cLairEditorPane::cLairEditorPane() { Build("Assets\\Screens\\LairEditorPane.xml", &Handle); }
