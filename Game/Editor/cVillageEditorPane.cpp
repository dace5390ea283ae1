#include "Game/Editor/cVillageEditorPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cVillageEditorPane>*, int32_t) { return 0; }
}  // namespace

cVillageEditorPane::cVillageEditorPane() { Build("Assets\\Screens\\VillageEditorPane.xml", &Handle); }
