// A glyph archive: a resx library of code blocks holding 1-bit glyph bitmaps, for the
// characters of large character sets that a face's texture page does not hold. Each item:
// 6 bytes not read, the first and last code (u16), a 7-byte record per code (top s8, advance
// width u8, height u8, bitmap offset u32 from the start of the bitmap area) and the bitmap area
// of MonoBitmaps. A block is found by the high byte of a code.
#pragma once

#include "Engine/ilib/Pixel.h"
#include "Framework/Base/cString.h"

#include <cstdint>

class ResX;

class GlyphArchive {
public:
  GlyphArchive();
  ~GlyphArchive();

  GlyphArchive(const GlyphArchive&) = delete;
  GlyphArchive& operator=(const GlyphArchive&) = delete;

  // Reads the library whole. False, with the archive left empty, when it cannot be read.
  bool Load(const char* name);
  void Close();

  // The code's record; false when no block covers it or its record or bitmap lies outside
  // the item. `bitmap` points into the library.
  bool GetGlyph(uint32_t code, int* top, int* width, int* height, const MonoBitmap** bitmap) const;

  const cString& GetName() const { return m_Name; }
  uint16_t GetLowestCode() const { return m_LowestCode; }
  uint16_t GetHighestCode() const { return m_HighestCode; }

private:
  cString m_Name;
  ResX* m_Library;
  int16_t m_BlockIndex[256];  // archive item (1-based, 0 none) by high byte
  uint16_t m_LowestCode;
  uint16_t m_HighestCode;
};
