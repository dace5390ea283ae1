// The combat rules: how a hit resolves between attacker and victim.
#pragma once

#include <cstdint>

#include "Game/Objects/cMapObjectInstance.h"

struct cCombat {
  static cCombat* GetInstance();
  // Deals damage already resolved (a chest's trap, a message's hit) from the attacker (-1 none)
  // to the victim.
  void ApplyDamage(InstanceId attacker, InstanceId victim, int32_t amount);
};
