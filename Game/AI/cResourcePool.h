// A stock that fills itself at a steady rate per minute of game time, up to a cap: a computer
// player's bonus income and its bases' spending pools.
#pragma once

#include <cstdint>

#include "Game/GameData/cResourceAmounts.h"

class cResourcePool {
public:
  // Stores them; the next accrual counts from game time 0.
  void Set(const cResourceAmounts& amount, const cResourceAmounts& ratePerMinute, int32_t cap);
  // At `now` (game ms): nothing within 5 s of the last accrual; else each resource gains its
  // rate for the elapsed minutes (at most 50 a time, never a loss) and the amounts stay within
  // 0..cap.
  void Accrue(uint32_t now);
  cResourceAmounts GetAmount() const { return m_amount; }

  static constexpr uint32_t kMinimumStep = 5000;
  static constexpr float kMostGain = 50.0f;

  cResourceAmounts m_amount;
  cResourceAmounts m_rate;
  int32_t m_cap = 0;
  uint32_t m_lastAccrual = 0;
};
