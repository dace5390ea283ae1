#include "Game/Editor/cCityEditorPane.h"

#include "Game/Editor/cBuildingEvents.h"

namespace {
// Not built yet: the pane's fields; only the events button does anything.
int16_t Handle(cSimpleMenu<cCityEditorPane>*, int32_t widget) {
  return OpenBuildingEventsFrom<cCityEditorPane>(widget);
}
}  // namespace

cCityEditorPane::cCityEditorPane() { Build("Assets\\Screens\\CityEditorPane.xml", &Handle); }
