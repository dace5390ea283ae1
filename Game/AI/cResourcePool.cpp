#include "Game/AI/cResourcePool.h"

#include <algorithm>
#include <cmath>

void cResourcePool::Set(const cResourceAmounts& amount, const cResourceAmounts& ratePerMinute, int32_t cap) {
  m_amount = amount;
  m_rate = ratePerMinute;
  m_cap = cap;
  m_lastAccrual = 0;
}

void cResourcePool::Accrue(uint32_t now) {
  // Times compare unsigned: a clock that went back is a long wait, never a negative gain.
  const uint32_t elapsed = now - m_lastAccrual;
  if (elapsed < kMinimumStep) return;
  m_lastAccrual = now;
  const float minutes = static_cast<float>(static_cast<double>(elapsed) / 60000.0);
  const float cap = static_cast<float>(m_cap);
  for (int r = 0; r < cResourceAmounts::COUNT; ++r) {
    float gain = m_rate.m_amount[r] * minutes;
    // A non-finite rate would poison the stock it is paid into.
    gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, kMostGain) : 0.0f;
    const float sum = m_amount.m_amount[r] + gain;
    m_amount.m_amount[r] = std::isfinite(sum) ? std::clamp(sum, 0.0f, std::max(cap, 0.0f)) : 0.0f;
  }
}
