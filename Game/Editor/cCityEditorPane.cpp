#include "Game/Editor/cCityEditorPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cCityEditorPane>*, int32_t) { return 0; }
}  // namespace

cCityEditorPane::cCityEditorPane() { Build("Assets\\Screens\\CityEditorPane.xml", &Handle); }
