#include "Game/Rules/cCombat.h"

#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

cCombat* cCombat::GetInstance() {
  static cCombat combat;
  return &combat;
}

// Not built yet: the rest of a hit (friendly fire, the capture tally and attack notice, morale,
// the last-combat times, unmasking); the victim only takes the damage by its own rule
void cCombat::ApplyDamage(InstanceId attacker, InstanceId victim, int32_t amount) {
  cMapObjectActiveInstance* object = cActiveObjectInstanceManager::HasInstance()
                                         ? cActiveObjectInstanceManager::GetInstance()->GetObject(victim)
                                         : nullptr;
  if (object && object->m_alive) object->TakeDamage(attacker, amount);
}
