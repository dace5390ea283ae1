#include "Game/AI/cAIMilitaryManager.h"

#include <new>

#include "Game/AI/cAITaskforce.h"

cAIMilitaryManager::cAIMilitaryManager(cAIPlayer* owner) : m_owner(owner) {}

cAIMilitaryManager::~cAIMilitaryManager() = default;

// Not built yet: the military manager's taskforce updates and plans
void cAIMilitaryManager::Update() {}

cAITaskforce* cAIMilitaryManager::GetTaskforce(int32_t id) const {
  if (id < 0) return nullptr;
  for (const std::unique_ptr<cAITaskforce>& taskforce : m_taskforces)
    if (taskforce->m_id == id) return taskforce.get();
  return nullptr;
}

int32_t cAIMilitaryManager::CreateTaskforce(int32_t kind) {
  if (m_nextId == INT32_MAX) return -1;
  std::unique_ptr<cAITaskforce> taskforce(new (std::nothrow) cAITaskforce(m_nextId, kind));
  if (!taskforce) return -1;
  m_taskforces.push_back(std::move(taskforce));
  return m_nextId++;
}

cAITaskforce* cAIMilitaryManager::FindAttackTaskforceByHome(int32_t building) const {
  if (building < 0) return nullptr;
  for (const std::unique_ptr<cAITaskforce>& taskforce : m_taskforces)
    if (taskforce->m_kind == AI_TASKFORCE_ATTACK && taskforce->GetBase() == building) return taskforce.get();
  return nullptr;
}

// Not built yet: the taskforces' unit groups; no member moves
void cAIMilitaryManager::TransferUnits(cAITaskforce*, cAITaskforce*, int32_t) {}
