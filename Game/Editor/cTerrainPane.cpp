#include "Game/Editor/cTerrainPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cTerrainPane>*, int32_t) { return 0; }
}  // namespace

cTerrainPane::cTerrainPane() { Build("Assets\\Screens\\TerrainPane.xml", &Handle); }
