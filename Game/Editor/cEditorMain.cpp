// The scenario editor's tools.
#include "Game/Editor/cEditorMain.h"

// Not built yet: the zone tool's radius choice; it offers the smallest, a new flag's own
int32_t cEditorMain::GetZoneRadius() { return 5; }

// Not built yet: the scenario editor; there is nothing to destroy.
void cEditorMain::DestroyInstance() {}
// Not built yet: the scenario editor; no editor runs, so its information display is off.
bool cEditorMain::IsInfoDisplayOn() { return false; }
// Not built yet: the editor's blocking tool; the blocked cells are not shown.
bool cEditorMain::GetShowBlocked() { return false; }
