// A computer player's taskforces: it files them by id and kind and runs their updates.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cAIPlayer;
class cAITaskforce;

class cAIMilitaryManager {
public:
  explicit cAIMilitaryManager(cAIPlayer* owner);
  ~cAIMilitaryManager();
  cAIMilitaryManager(const cAIMilitaryManager&) = delete;
  cAIMilitaryManager& operator=(const cAIMilitaryManager&) = delete;

  // The per-think step: the taskforces' updates and the attack and defence plans.
  void Update();
  // Null for an id that names no taskforce.
  cAITaskforce* GetTaskforce(int32_t id) const;
  // A new taskforce of the kind; its id, -1 when none could be made.
  int32_t CreateTaskforce(int32_t kind);
  // The attack taskforce whose home is the building; null for none.
  cAITaskforce* FindAttackTaskforceByHome(int32_t building) const;
  // The first `count` members of `from` join `to`.
  void TransferUnits(cAITaskforce* to, cAITaskforce* from, int32_t count);

  cAIPlayer* m_owner;  // not owned

private:
  std::vector<std::unique_ptr<cAITaskforce>> m_taskforces;
  int32_t m_nextId = 0;
};
