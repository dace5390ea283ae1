#include "Game/Editor/cBuildingPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cBuildingPane>*, int32_t) { return 0; }
}  // namespace

cBuildingPane::cBuildingPane() { Build("Assets\\Screens\\BuildingPane.xml", &Handle); }
