// The scenario editor's tools.
#include "Game/VQRMain/VQRMainNeeds.h"

// Not built yet: the zone tool's radius choice; it offers the smallest, a new flag's own
int32_t cEditorMain::GetZoneRadius() { return 5; }
