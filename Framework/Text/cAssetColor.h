// A colour that screens and widgets read by tag.
#pragma once

#include "Framework/Text/cAsset.h"

class cAssetColor : public cAsset {
public:
  cAssetColor();

  bool IsColor() override { return true; }
  void Init(const char* tag, int32_t red, int32_t green, int32_t blue, int32_t alpha);

  int32_t m_Red, m_Green, m_Blue, m_Alpha;  // 0 to 255
  float m_R, m_G, m_B, m_A;                 // the same over 255
};
