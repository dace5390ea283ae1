#include "Game/Editor/cCharacterEditorPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cCharacterEditorPane>*, int32_t) { return 0; }
}  // namespace

cCharacterEditorPane::cCharacterEditorPane() { Build("Assets\\Screens\\CharacterEditorPane.xml", &Handle); }
