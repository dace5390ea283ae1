#include "Game/Editor/cCharacterPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cCharacterPane>*, int32_t) { return 0; }
}  // namespace

cCharacterPane::cCharacterPane() { Build("Assets\\Screens\\CharacterPane.xml", &Handle); }
