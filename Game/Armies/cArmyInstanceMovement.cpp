// An army's movement along a path, cell by cell.
#include "Game/Armies/cArmyInstance.h"

// Not built yet: path requests for armies; no path is ever found
bool cArmyInstance::RequestPath(GridPos, bool, bool) { return false; }
// Not built yet: movement along a path; the army does not move
void cArmyInstance::FollowPath() {}
// Not built yet: movement along a path; a moving army's step does not advance
void cArmyInstance::UpdateMove(int32_t) {}
// Not built yet: cautious movement along a path; the army's step does not advance
void cArmyInstance::UpdateCautiousMove(int32_t) {}
