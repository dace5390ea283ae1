#include "Game/Editor/cEditorMain.h"

// Not built yet: the scenario editor; there is nothing to destroy.
void cEditorMain::DestroyInstance() {}
// Not built yet: the scenario editor; no editor runs, so its information display is off.
bool cEditorMain::IsInfoDisplayOn() { return false; }
// Not built yet: the editor's blocking tool; the blocked cells are not shown.
bool cEditorMain::GetShowBlocked() { return false; }
