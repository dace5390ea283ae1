#include "Game/Editor/cPortalEditorPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cPortalEditorPane>*, int32_t) { return 0; }
}  // namespace

cPortalEditorPane::cPortalEditorPane() { Build("Assets\\Screens\\PortalEditorPane.xml", &Handle); }
