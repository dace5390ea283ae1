/*
 * Lets a stock grow with game time by adding the income for the time passed and then capping the
 * stock.
 */
#include "Game/GameData/cResourceAccount.h"

#include "Game/Scenario/cGameTimer.h"

cResourceAccount::cResourceAccount() : m_cap(0), m_lastUpdate(0) {}

cResourceAccount::cResourceAccount(const cResourceAmounts& stock, const cResourceAmounts& ratePerMinute, int32_t cap)
    : m_stock(stock), m_ratePerMinute(ratePerMinute), m_cap(cap), m_lastUpdate(0) {}

void cResourceAccount::Update() {
  const int32_t now = cGameTimer::GetInstance()->m_total;
  const float seconds = static_cast<float>(static_cast<int64_t>(now) - m_lastUpdate) / 1000.0f;
  // m_lastUpdate stays unchanged here, so short spans add up until they reach 5 seconds.
  if (seconds < 5.0f) return;
  m_lastUpdate = now;
  cResourceAmounts income = m_ratePerMinute * (seconds / 60.0f);
  // At 600 a minute, 5 seconds give 50; 10 seconds would give 100 but are cut to 50.
  income.Clamp(0.0f, 50.0f);
  m_stock += income;
  m_stock.Clamp(0.0f, static_cast<float>(m_cap));
}
