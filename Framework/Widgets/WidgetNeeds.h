// STAND-IN SEAM of the widgets. The widgets draw with assets, fonts and textures and read the
// HUD toolkit's texture table; until those classes are in this tree, the parts the widgets
// use are declared here under their owners' own names, with minimal bodies in
// WidgetNeeds.cpp. Each owner replaces its block by an include of its own header:
//   asset kinds (cAsset, cGraphicAsset, cAudioAsset, cAssetFont) and the asset library's
//     lookup (cVorlAssetSystem::FindAsset): Framework/Text/cAsset.h, cVorlAssetSystem.h;
//   the HUD toolkit (cFloatingManager, cFloatingImage): the game's HUD.
// The menu stack's stand-in lives with the core's in Framework/Core/CoreNeeds.h.
#pragma once

#include <cstdint>

#include "Framework/Core/CoreNeeds.h"
#include "Framework/Text/cFont.h"
#include "Framework/Text/cVorlTexture.h"

// --- Asset kinds and the asset library ------------------------------------------------------
class cAsset {
public:
  cAsset() = default;
  virtual ~cAsset() = default;
  cAsset(const cAsset&) = delete;
  cAsset& operator=(const cAsset&) = delete;

  virtual bool IsGraphic() { return false; }
  virtual bool IsAudio() { return false; }
  virtual bool IsFont() { return false; }
};

// Draws into a rectangle of the virtual screen; the third value reaches user graphics only.
class cGraphicAsset : public cAsset {
public:
  bool IsGraphic() override { return true; }
  virtual void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) = 0;
  virtual int32_t GetWidth() { return 0; }
  virtual int32_t GetHeight() { return 0; }
};

class cAudioAsset : public cAsset {
public:
  bool IsAudio() override { return true; }
  virtual void Play() = 0;
  virtual void Stop() = 0;
};

class cFont;

// A font index and the font handle made from it.
class cAssetFont : public cAsset {
public:
  cAssetFont();
  ~cAssetFont() override;
  bool IsFont() override { return true; }
  void Init(const char* tag, int32_t index);

  int32_t m_Index;
  cFont* m_Font;  // owned
};

class cVorlAssetSystem {
public:
  static cVorlAssetSystem* GetInstance();
  // Null for a null or unknown tag.
  cAsset* FindAsset(const char* tag);
};

// --- HUD toolkit ----------------------------------------------------------------------------
// An image cut from a HUD texture: texture index, source rectangle, tint (all 255: none) and
// the destination offsets and size.
struct cFloatingImage {
  int16_t texture;
  int16_t sourceX, sourceY, sourceWidth, sourceHeight;
  int16_t red, green, blue, alpha;
  int16_t offsetX, offsetY, width, height;
};

class cFloatingManager {
public:
  enum { kMaxTextures = 500 };
  static cFloatingManager* GetInstance();
  // The entry's texture; null for an empty entry or an index outside the table.
  cVorlTexture* GetTexture(int16_t index) const;
  void SetTexture(int16_t index, cVorlTexture* texture);

private:
  cVorlTexture* m_Textures[kMaxTextures] = {};
};
