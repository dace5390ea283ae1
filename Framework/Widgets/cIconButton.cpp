/*
 * Builds a button with an icon over its face. Each constructor ends in Init, which hands the
 * button part to cButton::Init and keeps the icon and its rectangle here. The constructor that
 * takes names looks each asset up first, so Init deals in pointers only. Draw lets cButton paint,
 * then places the icon relative to the button's absolute position.
 */
#include "Framework/Widgets/cIconButton.h"

#include "Framework/Widgets/WidgetAssets.h"

cIconButton::cIconButton() {
  // A null icon makes Draw stop after the button itself.
  Init(0, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

cIconButton::cIconButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* icon,
                         int16_t iconX, int16_t iconY, int16_t iconWidth, int16_t iconHeight, cGraphicAsset* active,
                         cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed,
                         cAudioAsset* pressSound, cAudioAsset* releaseSound) {
  Init(id, x, y, width, height, icon, iconX, iconY, iconWidth, iconHeight, active, highlight, pressed, grayed,
       pressSound, releaseSound);
}

cIconButton::cIconButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* icon,
                         int16_t iconX, int16_t iconY, int16_t iconWidth, int16_t iconHeight, const char* active,
                         const char* highlight, const char* pressed, const char* grayed, const char* pressSound,
                         const char* releaseSound) {
  Init(id, x, y, width, height, FindGraphicAsset(icon), iconX, iconY, iconWidth, iconHeight, FindGraphicAsset(active),
       FindGraphicAsset(highlight), FindGraphicAsset(pressed), FindGraphicAsset(grayed), FindAudioAsset(pressSound),
       FindAudioAsset(releaseSound));
}

cIconButton::~cIconButton() = default;

void cIconButton::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* icon,
                       int16_t iconX, int16_t iconY, int16_t iconWidth, int16_t iconHeight, cGraphicAsset* active,
                       cGraphicAsset* highlight, cGraphicAsset* pressed, cGraphicAsset* grayed, cAudioAsset* pressSound,
                       cAudioAsset* releaseSound) {
  cButton::Init(id, x, y, width, height, active, highlight, pressed, grayed, pressSound, releaseSound);
  m_Icon = icon;
  m_IconX = iconX;
  m_IconY = iconY;
  m_IconWidth = iconWidth;
  m_IconHeight = iconHeight;
}

int16_t cIconButton::Draw() {
  if (!m_Visible) return 0;
  // The face goes first, because painted after the icon it could cover it.
  cButton::Draw();
  if (m_Icon) {
    // Pressed moves the icon one pixel down: with the button at y 100 and m_IconY 4 it is drawn at
    // 105 instead of 104.
    const int sink = m_State == kButtonPressed ? 1 : 0;
    m_Icon->Draw(GetAbsX() + m_IconX, GetAbsY() + m_IconY + sink, 0, m_IconWidth, m_IconHeight);
  }
  return 0;
}
