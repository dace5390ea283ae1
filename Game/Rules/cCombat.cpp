#include "Game/Rules/cCombat.h"

#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

cCombat* cCombat::GetInstance() {
  static cCombat combat;
  return &combat;
}

// Until the combat rules exist the victim only takes the damage by its own rule: no friendly
// fire, capture tally, attack notice, morale, last-combat times or unmasking.
// Not built yet: the rest of a hit in the combat rules
void cCombat::ApplyDamage(InstanceId attacker, InstanceId victim, int32_t amount) {
  cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(victim);
  if (object && object->m_alive) object->TakeDamage(attacker, amount);
}
