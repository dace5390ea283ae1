#include "Game/Editor/cParticlesPane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cParticlesPane>*, int32_t) { return 0; }
}  // namespace

cParticlesPane::cParticlesPane() { Build("Assets\\Screens\\ParticlesPane.xml", &Handle); }
