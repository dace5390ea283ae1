// A stock with an income per minute and a cap, which the computer player keeps for its plans.
#pragma once

#include <cstdint>

#include "Game/GameData/cResourceAmounts.h"

class cResourceAccount {
public:
  cResourceAccount();
  cResourceAccount(const cResourceAmounts& stock, const cResourceAmounts& ratePerMinute, int32_t cap);

  // Adds the income of the game time since the last update, at most every 5 seconds.
  void Update();

  cResourceAmounts m_stock;
  cResourceAmounts m_ratePerMinute;
  int32_t m_cap;
  int32_t m_lastUpdate;  // game ms
};
