// A glyph face: a texture page with its glyph table from a FontData XML file, and optionally
// a glyph archive whose characters are rendered on demand into a region of the page, a cache
// of fixed-size slots reused least recently used first.
#pragma once

#include "Framework/Base/cString.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>

class cVorlTexture;
class GlyphArchive;

struct Glyph {
  int16_t x, y, width, height;  // rectangle in the texture page; width <= 0: no glyph
  int16_t trailing;             // advance of the pen
  int16_t leading;              // how far the glyph starts left of the pen
  int16_t next;                 // first or next sub-glyph, 0 = none
  int16_t offsetX, offsetY;     // sub-glyphs: position relative to the glyph's drawing position
};

struct GlyphSlot {
  Glyph glyph;
  int16_t x, y, width, height;
  uint16_t code;  // 0 = free
  int16_t next, previous;
};

class cFace {
public:
  cFace();
  virtual ~cFace();

  cFace(const cFace&) = delete;
  cFace& operator=(const cFace&) = delete;

  bool Load(const char* fontDataPath, const char* texturePath);
  bool LoadTexture();
  bool LoadFontData();
  void ReleaseTexture();

  int GetTextWidth(const char* text);
  bool AdvanceChar(uint32_t c, int n, int x, int* pen, int* right);
  void DrawText(float x, float y, const char* text, const uint8_t colour[4], const uint8_t extendColour[4]);
  void DrawTextDefault(float x, float y, const char* text);

  void AttachGlyphArchive(GlyphArchive* archive);
  void SetupSlots(int16_t x, int16_t y, int16_t width, int16_t height, int16_t slotWidth, int16_t slotHeight);
  void ResetSlots();
  int16_t FindSlot(uint32_t code);

  int32_t GetHeight() const { return m_Height; }
  int32_t GetLineHeight() const { return m_LineHeight; }
  int32_t GetLowestCode() const { return m_LowestCode; }
  int32_t GetHighestCode() const { return m_HighestCode; }
  int16_t GetSlotCount() const { return m_SlotCount; }
  int32_t GetSubGlyphCount() const { return m_SubGlyphCount; }
  const GlyphSlot* GetSlot(int i) const { return i >= 0 && i < m_SlotCount ? &m_Slots[i] : nullptr; }
  // The table glyph of a code; null outside the table.
  const Glyph* GetTableGlyph(uint32_t code) const;
  cVorlTexture* GetTexturePage() const { return m_Texture; }
  const cString& GetFontDataPath() const { return m_FontDataPath; }
  const cString& GetTexturePath() const { return m_TexturePath; }
  void SetExtendedYOffset(int16_t offset) { m_ExtendedYOffset = offset; }

private:
  // The glyph that measures and draws character c outside the slot cache: the table record,
  // else "_" when the face has it; null when neither exists.
  const Glyph* FallbackGlyph(uint32_t c) const;
  void ClearSlotRegion();
  bool FillSlot(GlyphSlot& slot, uint32_t code);

  cString m_FontDataPath;
  cString m_TexturePath;
  cVorlTexture* m_Texture;
  int32_t m_TextureWidth, m_TextureHeight;
  int32_t m_Height, m_LineHeight;
  int32_t m_HighestCode, m_LowestCode;
  int32_t m_GlyphCount;
  Glyph* m_Glyphs;
  int32_t m_SubGlyphCount, m_SubGlyphCapacity;
  Glyph* m_SubGlyphs;
  uint8_t m_DefaultColour[4];
  int32_t m_HighestExtendedCode, m_LowestExtendedCode, m_ExtendedCodeCount;
  int16_t* m_CodeToSlot;
  GlyphArchive* m_Archive;
  int16_t m_SlotX, m_SlotY, m_SlotWidth, m_SlotHeight;
  int16_t m_SlotCellWidth, m_SlotCellHeight;
  int16_t m_SlotCount;
  int16_t m_LockCount;
  GlyphSlot* m_Slots;
  int16_t m_LruHead, m_LruTail;
  int16_t m_ExtendedYOffset;
};
