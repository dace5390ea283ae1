#include "Game/Editor/cFeaturePane.h"

namespace {
// Not built yet: the pane's widgets; no widget event changes anything.
int16_t Handle(cSimpleMenu<cFeaturePane>*, int32_t) { return 0; }
}  // namespace

cFeaturePane::cFeaturePane() { Build("Assets\\Screens\\FeaturesPane.xml", &Handle); }
