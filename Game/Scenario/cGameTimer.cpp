#include "Game/Scenario/cGameTimer.h"

#include "Game/Scenario/GameMode.h"
#include "Platform/win32/Win32Time.h"

const float cGameTimer::kSpeedMultipliers[SPEED_COUNT] = {0.0f, 0.35f, 0.7f, 1.0f, 1.5f, 2.0f, 3.0f};

namespace {
DWORD (*s_Clock)() = nullptr;
}  // namespace

void cGameTimer::SetClock(DWORD (*clock)()) { s_Clock = clock; }

int32_t cGameTimer::Now() { return static_cast<int32_t>(s_Clock ? s_Clock() : timeGetTime()); }

cGameTimer::cGameTimer()
    : m_total(-1), m_speed(SPEED_NORMAL), m_lastTime(-1), m_pauseStart(-1), m_scaledDelta(0), m_realDelta(0) {}

cGameTimer::~cGameTimer() {}

void cGameTimer::HouseKeep() {
  m_scaledDelta = 0;
  m_realDelta = 0;
  if (m_speed == SPEED_PAUSED) return;
  const int32_t now = Now();
  if (m_lastTime == -1) {
    m_total = 0;
  } else {
    // Differences of the wrapping millisecond counter.
    const int32_t real = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_lastTime));
    // The game's timing was made in single precision: the product is rounded to a float first.
    const float product = static_cast<float>(real) * kSpeedMultipliers[m_speed];
    const int32_t scaled = static_cast<int32_t>(product);
    m_realDelta = real;
    m_scaledDelta = scaled;
    if (scaled >= 0) m_total += scaled;
  }
  m_lastTime = now;
}

void cGameTimer::SetSpeed(int32_t speed) {
  // The machines of a network game share one clock: one that stopped or sped up its own, under a
  // screen that pauses a single player's game, would stay behind or ahead of the others for good.
  if (speed == m_speed || cGameMode::Get().IsMultiplayer()) return;
  if (cGameMode::Get().IsRunningGame()) {
    const int32_t now = Now();
    if (m_speed != SPEED_PAUSED && speed == SPEED_PAUSED) {
      m_pauseStart = now;
    } else if (m_speed == SPEED_PAUSED && speed != SPEED_PAUSED && m_pauseStart > 0) {
      if (m_lastTime == -1) {
        m_lastTime = m_pauseStart;
      } else {
        const int32_t paused = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_pauseStart));
        if (paused > 0) m_lastTime += paused;
      }
      m_pauseStart = -1;
    }
  }
  if (speed < 0) speed = 0;
  if (speed > SPEED_COUNT - 1) speed = SPEED_COUNT - 1;
  m_speed = speed;
}

void cGameTimer::Resync() {
  m_lastTime = Now();
  // A pause under way counts from here too: its time before was left out already, and counting
  // it again on resuming would put the clock's last update ahead of the time.
  if (m_speed == SPEED_PAUSED && m_pauseStart > 0) m_pauseStart = m_lastTime;
}
