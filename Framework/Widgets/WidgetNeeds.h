// STAND-IN SEAM of the widgets. The widgets draw with assets, fonts and textures and read the
// HUD toolkit's texture table; until those classes are in this tree, the parts the widgets
// use are declared here under their owners' own names, with minimal bodies in
// WidgetNeeds.cpp. Each owner replaces its block by an include of its own header:
//   asset kinds (cAsset, cGraphicAsset, cAudioAsset, cAssetFont) and the asset library's
//     lookup (cVorlAssetSystem::FindAsset): Framework/Text/cAsset.h, cVorlAssetSystem.h;
//   the font handle (cFont::GetTextWidth, cFont::DrawTextBox): Framework/Text/cFont.h;
//   the HUD toolkit (cFloatingManager, cFloatingImage): the game's HUD.
// The texture, font-system and menu-stack stand-ins live with the core's in
// Framework/Core/CoreNeeds.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Core/CoreNeeds.h"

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

// --- Fonts ----------------------------------------------------------------------------------
// Justification flags.
enum : uint32_t {
  kJustifyLeft = 0x1,
  kJustifyRight = 0x2,
  kJustifyCenter = 0x4,
  kJustifyTop = 0x8,
  kJustifyVCenter = 0x10,
  kJustifyBottom = 0x20,
  kJustifyEllipsis = 0x40,
  kJustifySingleLine = 0x800,
};

class cFont {
public:
  explicit cFont(int16_t font = 0) : m_Font(font) {}

  int32_t GetTextWidth(const char* text) const;
  // Colours -1 take the font's own; a null text draws nothing.
  void DrawTextBox(int16_t x, int16_t y, int16_t width, int16_t height, const char* text, uint32_t flags,
                   uint8_t alpha, int16_t red, int16_t green, int16_t blue) const;

private:
  int16_t m_Font;
};

// What the stand-in font queued, for the tests until the font system's queue takes its place.
struct StandInTextRequest {
  int16_t x, y, width, height;
  std::string text;
  uint32_t flags;
  uint8_t alpha;
  int16_t red, green, blue;
};
std::vector<StandInTextRequest>& StandInTextLog();
// Width of every character in the stand-in font.
enum { kStandInCharWidth = 8 };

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
