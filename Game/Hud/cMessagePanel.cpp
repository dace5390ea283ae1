/*
 * Every message goes through one full-screen text child, which Update reuses: PostMessage appends
 * to the queue, and Update takes the front entry, moves and fades it, then clears it. The start,
 * fade and end times are set when a message reaches the screen, so waiting in the queue costs it
 * no display time.
 */
#include "Game/Hud/cMessagePanel.h"

#include "Game/Hud/cFloatingText.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"

namespace {
constexpr int32_t kCentredBothWays = 0x14;
}  // namespace

cMessagePanel::cMessagePanel() : cFloatingPanel(PackPosition(0, 0), 1024, 768, 0) {
  SetPriority(kPriority);
  auto* text = new cFloatingText(PackPosition(0, kTextY), 1024, kTextHeight, kFont, "");
  text->m_justification = kCentredBothWays;
  text->m_mouseEnabled = 0;
  m_textChild = AddChild(text);
  // A negative index means the panel did not take the child, so it is freed here; Text() then
  // gives null and Update stops early.
  if (m_textChild < 0) delete text;
}

cMessagePanel::~cMessagePanel() { ForgetInstance(this); }

cFloatingText* cMessagePanel::Text() const {
  return m_textChild >= 0 ? static_cast<cFloatingText*>(m_children[m_textChild]) : nullptr;
}

bool cMessagePanel::PostMessage(const char* text, int32_t durationMs) {
  const cGameMode& mode = cGameMode::Get();
  if (durationMs <= 0 || !mode.IsRunningGame() || cVictoryConditions::IsDecided() ||
      cVictoryConditions::IsSideOut(mode.GetLocalSide()))
    return false;
  m_queue.push_back(Queued{text ? text : "", durationMs});
  return true;
}

bool cMessagePanel::OnMouse(int32_t, int32_t) { return false; }

void cMessagePanel::Update(uint32_t time) {
  cFloatingPanel::Update(time);
  cFloatingText* text = Text();
  if (!text) return;
  const int32_t now = static_cast<int32_t>(time);
  if (m_showing) {
    if (now > m_endTime) {
      text->m_text = "";
      m_showing = 0;
    } else {
      // In 64 bits: a message of hours would overflow the products.
      const int64_t span = int64_t{m_endTime} - m_startTime;
      text->m_position = PackPosition(0, static_cast<int16_t>(kTextY - (int64_t{now} - m_startTime) * kRise / span));
      int64_t alpha = 255;
      // A 2000 ms message begun at 10000 fades from 11500; at 11750 alpha is 255 - 250 * 255 / 500
      // = 128.
      if (now > m_fadeStart) alpha = 255 - (int64_t{now} - m_fadeStart) * 255 / (int64_t{m_endTime} - m_fadeStart);
      text->m_alpha = static_cast<uint8_t>(alpha < 0 ? 0 : alpha);
    }
  }
  if (m_showing || m_queue.empty()) return;
  // Copied, since pop_front destroys the entry whose text is read below.
  const Queued next = m_queue.front();
  m_queue.pop_front();
  text->m_text = next.text.c_str();
  text->m_position = PackPosition(0, kTextY);
  text->m_alpha = 255;
  m_showing = 1;
  m_startTime = now;
  m_endTime = m_startTime + next.duration;
  m_fadeStart = m_endTime - kFadeTime;
  // A 300 ms message begun at 1000 fades from 1150, its midpoint.
  if (m_fadeStart < m_startTime) m_fadeStart = (m_startTime + m_endTime) / 2;
}

void cMessagePanel::OnClose() { DestroyInstance(); }
