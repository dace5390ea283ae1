// A picture: one graphic and, over it, any number of images cut from the HUD's textures that
// a screen composes at run time.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/WidgetNeeds.h"

class cStaticIcon : public cWindow {
public:
  cStaticIcon();
  cStaticIcon(int16_t x, int16_t y, int16_t width, int16_t height, const char* graphic);
  cStaticIcon(int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* graphic);
  ~cStaticIcon() override;

  void Init(int16_t x, int16_t y, int16_t width, int16_t height, cGraphicAsset* graphic);
  int16_t Draw() override;

  void SetImage(cGraphicAsset* graphic) { m_Graphic = graphic; }
  // Replaces every image by this one.
  void SetFloatingImage(const VorlHudImage& image);
  void AddFloatingImage(const VorlHudImage& image);

  cGraphicAsset* m_Graphic;
  std::vector<VorlHudImage> m_Images;
};
