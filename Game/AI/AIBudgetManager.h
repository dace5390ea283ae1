// A computer player's spending purposes, and its count of the side's stone drainers, which the
// computer player's hooks keep.
#pragma once

#include <cstdint>

class cAIPlayer;

class AIBudgetManager {
public:
  explicit AIBudgetManager(cAIPlayer* owner) : m_owner(owner) {}

  // The per-think grant of the purposes' budgets.
  void Think();

  int16_t m_stoneDrainers = 0;
  cAIPlayer* m_owner;  // not owned
};
