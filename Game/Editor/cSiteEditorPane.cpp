#include "Game/Editor/cSiteEditorPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cSiteEditorPane>*, int32_t) { return 0; }
}  // namespace

cSiteEditorPane::cSiteEditorPane() { Build("Assets\\Screens\\SiteEditorPane.xml", &Handle); }
