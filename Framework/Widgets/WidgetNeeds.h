// STAND-IN SEAM. What the list boxes, drop lists and scroll bars take from the asset kinds
// and the asset system, which are not in this tree yet. The declarations use the owners' own
// names and only the members these widgets call; the bodies in WidgetNeeds.cpp are minimal
// stand-ins. When the asset kinds (cAsset, cGraphicAsset, cAssetFont) and the asset system
// (cVorlAssetSystem) arrive, this header includes theirs instead and WidgetNeeds.cpp goes away.
#pragma once

#include <cstdint>

#include "Framework/Text/cFont.h"

class cAsset {
public:
  virtual ~cAsset();
  virtual bool IsGraphic() { return false; }
  virtual bool IsFont() { return false; }
};

class cGraphicAsset : public cAsset {
public:
  bool IsGraphic() override { return true; }
  // The third value reaches user graphics only; widgets pass 0.
  virtual void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) = 0;
};

class cAssetFont : public cAsset {
public:
  bool IsFont() override { return true; }
  cFont* m_Font = nullptr;
};

class cVorlAssetSystem {
public:
  static cVorlAssetSystem* GetInstance();
  // Null for a null or unknown tag. Stand-in: no library is loaded, so always null.
  cAsset* FindAsset(const char* tag);
};
