// A push button with an icon over its face; the icon sinks by a pixel while pressed.
#pragma once

#include "Framework/Widgets/cButton.h"

// Shares position, state, graphics and sounds with cButton and adds just the icon and its
// rectangle. Init is the single place where these are filled in, so a new field needs its start
// value there.
class cIconButton : public cButton {
public:
  cIconButton();
  cIconButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* icon, int16_t iconX,
              int16_t iconY, int16_t iconWidth, int16_t iconHeight, cGraphicAsset* active, cGraphicAsset* highlight,
              cGraphicAsset* pressed, cGraphicAsset* grayed, cAudioAsset* pressSound, cAudioAsset* releaseSound);
  cIconButton(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, const char* icon, int16_t iconX,
              int16_t iconY, int16_t iconWidth, int16_t iconHeight, const char* active, const char* highlight,
              const char* pressed, const char* grayed, const char* pressSound, const char* releaseSound);
  ~cIconButton() override;

  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* icon, int16_t iconX,
            int16_t iconY, int16_t iconWidth, int16_t iconHeight, cGraphicAsset* active, cGraphicAsset* highlight,
            cGraphicAsset* pressed, cGraphicAsset* grayed, cAudioAsset* pressSound, cAudioAsset* releaseSound);

  int16_t Draw() override;

  // May be null, which means no icon. The destructor does not free it, so the asset has to outlive
  // the button.
  cGraphicAsset* m_Icon;
  int16_t m_IconX, m_IconY;  // relative to the button
  // Handed to the icon's Draw as given; nothing here fits it to the button's size.
  int16_t m_IconWidth, m_IconHeight;
};
