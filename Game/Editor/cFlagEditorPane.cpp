#include "Game/Editor/cFlagEditorPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cFlagEditorPane>*, int32_t) { return 0; }
}  // namespace

cFlagEditorPane::cFlagEditorPane() { Build("Assets\\Screens\\FlagEditorPane.xml", &Handle); }
