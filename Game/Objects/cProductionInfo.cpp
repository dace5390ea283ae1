#include "Game/Objects/cProductionInfo.h"

void cProductionInfo::Step(int32_t) {}
void cProductionInfo::CancelAll() { m_itemCount = 0; }
bool cProductionInfo::AddItem(const ProductionOption&) { return false; }
bool cProductionInfo::FirstQueuedUnit(int16_t*) const { return false; }
