#include "Game/Hud/cDiplomacyMessageBar.h"

// Not built yet: the result bar over a site
bool cDiplomacyMessageBar::Show(int32_t, const char*, bool) { return false; }
// Not built yet: the result bar over a site
void cDiplomacyMessageBar::Remove() {}
