// A graphic the game draws itself: the named user function gets the rectangle.
#pragma once

#include "Framework/Text/cAsset.h"

class cAssetUserGraphic : public cGraphicAsset {
public:
  cAssetUserGraphic();

  bool IsUserDefined() override { return true; }
  void Init(const char* tag, const char* callback, int32_t userValue, int32_t width, int32_t height);

  // Always true: a function registered later is picked up then.
  bool Resolve() override;
  // A negative width or height is the default size.
  void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) override;
  int32_t GetWidth() override { return m_Width; }
  int32_t GetHeight() override { return m_Height; }

  cString m_Callback;
  int32_t m_Width, m_Height;
  int32_t m_UserValue;
  UserAssetFunction m_Function;
};
