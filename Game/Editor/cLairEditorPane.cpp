#include "Game/Editor/cLairEditorPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cLairEditorPane>*, int32_t) { return 0; }
}  // namespace

cLairEditorPane::cLairEditorPane() { Build("Assets\\Screens\\LairEditorPane.xml", &Handle); }
