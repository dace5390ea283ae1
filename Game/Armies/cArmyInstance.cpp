#include "Game/Armies/cArmyInstance.h"

cArmyInstance::cArmyInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats)
    : cMapObjectActiveInstance(id, side, typeId, KIND_ARMY) {
  m_stats = stats;
}

// Not built yet: the army's own step (orders, movement, morale); it only runs the shared one
void cArmyInstance::Update(int32_t g, int32_t r) { cMapObjectActiveInstance::Update(g, r); }
// Not built yet: the army's concealment
void cArmyInstance::EndConceal() {}
// Not built yet: the army type's concealment
void cArmyInstance::ApplyTypeConcealment() {}
// Not built yet: an army's claim of the cells it stands on
bool cArmyInstance::PlaceAtCell(GridPos, int) { return false; }
