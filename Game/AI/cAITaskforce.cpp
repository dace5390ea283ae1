#include "Game/AI/cAITaskforce.h"

// Not built yet: the computer players' taskforces; every target is kept
void cAITaskforce::DropDistantTargets(const cArmyInstance*, VectorDynArray<int32_t>&) {}
// Not built yet: the taskforces' unit groups; none holds a unit
bool cAITaskforce::HasUnits() const { return false; }
// Not built yet: the taskforces' unit groups; none holds a unit
cArmyInstance* cAITaskforce::GetFirstUnit() const { return nullptr; }
// Not built yet: the taskforces' answer to damage; none reacts
bool cAITaskforce::OnUnitDamaged(cArmyInstance*, int32_t, float) { return false; }
// Not built yet: the taskforces' unit groups; none holds a unit
int32_t cAITaskforce::GetUnitCount() const { return 0; }
// Not built yet: the taskforces' unit groups; none holds a unit
int32_t cAITaskforce::CountSupportRole(int32_t) const { return 0; }
// Not built yet: the taskforces' unit groups; no position is known
bool cAITaskforce::GetPosition(GridPos*) const { return false; }
// Not built yet: the attack taskforces' missions; the taskforce stays where it is
void cAITaskforce::Launch() {}
// Not built yet: the taskforces' unit groups; none holds a unit
cArmyInstance* cAITaskforce::GetMember(int32_t) const { return nullptr; }
// Not built yet: the taskforces' target choice; none is found
InstanceId cAITaskforce::ChooseAttackTarget(GridPos) { return -1; }
// Not built yet: the taskforces' target choice; none is found
InstanceId cAITaskforce::ChooseDemonstoneTarget(GridPos) { return -1; }
// Not built yet: the taskforces' target choice; none is found
InstanceId cAITaskforce::ChooseDiplomaticTarget(GridPos) { return -1; }
// Not built yet: the taskforces' strength against a neutral target; none is judged strong enough
bool cAITaskforce::CanTakeNeutralTarget(InstanceId) const { return false; }
