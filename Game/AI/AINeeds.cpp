#include "Game/AI/AINeeds.h"

#include "Game/Objects/ObjectsNeeds.h"
#include "Game/VQRMain/NeedsTrace.h"

// The unit AI will bring the army's next think forward; armies have none yet.
void WakeUnitAI(cArmyInstance* army) { needs_call("cUnitAI::WakeUp %d", army ? army->m_id : -1); }
