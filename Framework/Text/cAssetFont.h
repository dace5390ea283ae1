// A font of the font list, by index.
#pragma once

#include "Framework/Text/cAsset.h"

class cFont;

class cAssetFont : public cAsset {
public:
  cAssetFont();
  ~cAssetFont() override;

  bool IsFont() override { return true; }
  void Init(const char* tag, int32_t index);

  int32_t m_Index;
  cFont* m_Font;  // owned
};
