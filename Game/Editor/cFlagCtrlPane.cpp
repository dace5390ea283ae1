#include "Game/Editor/cFlagCtrlPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cFlagCtrlPane>*, int32_t) { return 0; }
}  // namespace

cFlagCtrlPane::cFlagCtrlPane() { Build("Assets\\Screens\\FlagsPane.xml", &Handle); }

// Not built yet: the pane's flag list; there is no list to fill.
void cFlagCtrlPane::RefreshFlagList() {}
