/*
 * Shows one balloon of wrapped text beside a map object and removes it after a fixed time. Show
 * takes down the old balloon, then builds a new one whose constructor wraps the text, centres the
 * lines and adds background and lines as children. s_Balloon points to the current balloon; the
 * destructor clears it, so every way of closing leaves it valid. Update follows the object while
 * it exists and checks the expiry in any case.
 */
#include "Game/Hud/HudObject.h"
#include "Game/Hud/cDiplomacyMessageBar.h"

#include <cstring>

#include "Framework/Text/cFont.h"
#include "Framework/Text/cFontSystem.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cHealthBar.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Platform/win32/Win32Time.h"

namespace {

cDiplomacyMessageBar* s_Balloon = nullptr;

cMapObjectActiveInstance* ObjectOf(InstanceId id) { return HudObject(id); }

}  // namespace

cDiplomacyMessageBar* cDiplomacyMessageBar::Current() { return s_Balloon; }

bool cDiplomacyMessageBar::Show(int32_t siteId, const char* text, bool diplomacy) {
  // The old balloon goes first, so it is removed even when the new object is not found and false
  // is returned.
  Remove();
  cMapObjectActiveInstance* object = ObjectOf(siteId);
  if (!object) return false;
  s_Balloon = new cDiplomacyMessageBar(object, text ? text : "", diplomacy);
  return true;
}

void cDiplomacyMessageBar::Remove() {
  if (s_Balloon) s_Balloon->OnClose();
}

cDiplomacyMessageBar::cDiplomacyMessageBar(cMapObjectActiveInstance* object, const char* text, bool diplomacy)
    : cAttachedPanel(256, 256, object, 4) {
  // The sum may wrap round with the 32-bit clock. Update takes the signed difference to it, which
  // stays negative until the time is up even across the wrap.
  m_expiry = timeGetTime() + kShowTime;
  m_font = cPopupHelp::FontOf("font_plain");
  m_diplomatic = diplomacy ? 1 : 0;
  cFont::LineBuffer wrapped;
  const int count = cFontSystem::HasInstance() ? cFont(m_font).WrapText(text, kWrapWidth, kLines, true, wrapped) : 0;
  for (int i = 0; i < count && i < kLines; ++i) {
    // Blank lines are dropped and the later ones close up, so m_lineCount may be lower than count.
    if (!wrapped[i][0]) continue;
    CopyCutText(m_lines[m_lineCount++], kLineBytes, wrapped[i], std::strlen(wrapped[i]));
  }
  // Centres the block on y 90: three lines of 16 start at 66 and end at 114, ten start at 10.
  m_textTop = static_cast<int16_t>(90 - m_lineCount * kLineHeight / 2);
  m_alignment = 4;
  m_skin = cFloatingManager::GetInstance()->LoadTexture("VQR Diplomacy.tga");
  auto* background = new cFloatingGraphic(PackPosition(0, 0), 256, 256);
  background->m_mouseEnabled = 0;
  // The two backgrounds share one texture: the diplomatic one at x 0, the other at x 256.
  background->SetImage(PackImage(m_skin, diplomacy ? 0 : 256, 0, 256, 256, 255, -1, -1, 256, 256));
  m_background = AddChild(background);
  if (m_background < 0) delete background;
  for (int16_t i = 0; i < m_lineCount; ++i) {
    auto* line = new cFloatingText(PackPosition(m_textX, static_cast<int16_t>(m_textTop + kLineHeight * i)), kWrapWidth,
                                   kLineHeight, m_font, m_lines[i]);
    line->m_justification = 0x14;
    line->m_mouseEnabled = 0;
    m_lineTexts[i] = AddChild(line);
    if (m_lineTexts[i] < 0) delete line;
  }
  m_offset[0] = 100;
  m_offset[1] = 100;
  m_priority = 0;
  Reproject();
}

cDiplomacyMessageBar::~cDiplomacyMessageBar() {
  if (s_Balloon == this) s_Balloon = nullptr;
}

void cDiplomacyMessageBar::OnClose() {
  Unregister();
  delete this;
}

// The expiry check has to stay last, because Remove deletes this balloon.
void cDiplomacyMessageBar::Update(uint32_t now) {
  if (AttachedObject()) {
    cAttachedPanel::Update(now);
    float point[3];
    if (cAttachedPanel::GetWorldPoint(point)) m_priority = cHealthBar::ViewPriority(point);
  }
  // The balloon expires on time even when its site is gone; it would otherwise stay for ever.
  if (static_cast<int32_t>(timeGetTime() - m_expiry) >= 0) Remove();
}
