// A computer player's taskforces: it files them by id and kind and runs their updates.
#pragma once

#include <cstdint>

class cAIPlayer;
class cAITaskforce;

class cAIMilitaryManager {
public:
  explicit cAIMilitaryManager(cAIPlayer* owner) : m_owner(owner) {}

  // The per-think step: the taskforces' updates and the attack and defence plans.
  void Update();
  // Null for an id that names no taskforce.
  cAITaskforce* GetTaskforce(int32_t id) const;

  cAIPlayer* m_owner;  // not owned
};
