/*
 * Keeps a queue of timed pictures and paints them whenever Update runs. AddAnimation stamps an
 * entry with the current time and appends it; Update drops what has run out and draws the rest in
 * queue order, so a later picture lands on top of an earlier one.
 */
#include "Game/InGame/cAnimMenu.h"

#include "Framework/Core/cVorl.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Times compare by unsigned difference, so a clock that wraps keeps the order.
bool Expired(const cAnimMenu::Entry& e, uint32_t now) {
  // -1 never runs out and any other negative duration is over at once; 500 still shows at 500 ms
  // and is gone at 501.
  if (e.duration == -1) return false;
  return e.duration < 0 || now - e.start > static_cast<uint32_t>(e.duration);
}

}  // namespace

cAnimMenu::cAnimMenu() : cVorlMenu("Assets\\Screens\\AnimMenu.xml") {}
cAnimMenu::~cAnimMenu() = default;

bool cAnimMenu::Exists() { return Singleton<cAnimMenu>::Has(); }

void cAnimMenu::CloseIfOpen() {
  if (Exists()) GetInstance()->Close();
}

void cAnimMenu::Reopen() {
  if (cAnimMenu* overlay = GetInstance()) overlay->Open(-1, -1);
}

int32_t cAnimMenu::AddAnimation(const char* asset, int32_t x, int32_t y, int32_t duration) {
  cAsset* found = asset ? cVorlAssetSystem::GetInstance()->FindAsset(asset) : nullptr;
  if (!found) return -1;
  Entry e;
  // One above the last entry keeps ids unique within the queue; an empty queue starts again at 0.
  e.id = m_queue.empty() ? 0 : m_queue.back().id + 1;
  e.asset = found->IsGraphic() ? static_cast<cGraphicAsset*>(found) : nullptr;
  e.x = static_cast<float>(x);
  e.y = static_cast<float>(y);
  e.start = timeGetTime();
  e.duration = duration;
  m_queue.push_back(e);
  return e.id;
}

void cAnimMenu::RemoveAnimation(int32_t id) {
  for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
    if (it->id != id) continue;
    m_queue.erase(it);
    return;
  }
}

int16_t cAnimMenu::Update(uint32_t time) {
  while (!m_queue.empty() && Expired(m_queue.front(), time)) m_queue.pop_front();
  if (m_queue.empty() || !g_Vorl) return 0;
  const bool began = !g_Vorl->m_InSprites;
  if (began) g_Vorl->BeginSprites();
  for (const Entry& e : m_queue) {
    // An endless entry at the front holds back the removal of those behind it, so expired ones are
    // skipped here too.
    if (!e.asset || Expired(e, time)) continue;
    e.asset->Draw(static_cast<int32_t>(e.x), static_cast<int32_t>(e.y), 0, e.asset->GetWidth(), e.asset->GetHeight());
  }
  if (began) g_Vorl->EndSprites();
  return 0;
}
