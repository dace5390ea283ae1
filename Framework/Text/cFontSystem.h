// The font system: the font list of "Font.ini", one glyph face per distinct font picture, the
// glyph archives, and the per-frame queue of text requests that cFont fills and FlushText draws.
// A font is addressed by its 0-based index into the font list.
#pragma once

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

#include <cstdint>

class cFace;
class GlyphArchive;

struct FontInfo {
  cString File;
  int32_t PointSize = 0;
  int32_t Baseline = 0;
  uint8_t ColorRed = 0, ColorGreen = 0, ColorBlue = 0, ColorAlpha = 0;
  int32_t FaceIndex = 0;
  int32_t LineHeight = 0;
  uint8_t Scale = 0;
  cString ExtendFile;
  uint8_t ExtendRed = 255, ExtendGreen = 255, ExtendBlue = 255, ExtendAlpha = 255;
  int32_t ExtendYOffset = 0;
};

struct TextDrawRequest {
  char text[256];
  int16_t font;
  int32_t x, y;
  uint8_t alpha, red, green, blue;
  uint8_t extendAlpha, extendRed, extendGreen, extendBlue;
};

class cFontSystem : public SingletonBase<cFontSystem> {
public:
  static const int kMaxQueued = 120;

  static void DestroyInstance();

  bool Load(const char* path);
  void Unload();
  bool IsLoaded() const { return m_Loaded != 0; }

  int32_t GetFontHeight(int16_t font, const char* text);
  int32_t GetTextWidth(int16_t font, const char* text);
  bool AdvanceChar(int16_t font, uint32_t c, int n, int x, int* pen, int* right);
  void ReleaseFaces();
  void RestoreFaces();
  // -1 for an invalid font index, else 0.
  int16_t CheckFont(int16_t font) const;

  // -1 (nothing queued) for an invalid font or a full queue, else 0. A colour of -1 takes the
  // font's own.
  int16_t QueueText(int16_t font, const char* text, int32_t x, int32_t y, uint8_t alpha, int16_t red, int16_t green,
                    int16_t blue);
  void FlushText();

  int16_t GetFontCount() const { return m_FontCount; }
  int16_t GetFaceCount() const { return m_FaceCount; }
  int16_t GetArchiveCount() const { return m_ArchiveCount; }
  int16_t GetQueueCount() const { return m_QueueCount; }
  const FontInfo* GetFontInfo(int16_t font) const;
  cFace* GetFace(int16_t face) const;
  cFace* GetFontFace(int16_t font) const;
  const TextDrawRequest* GetRequest(int i) const { return i >= 0 && i < m_QueueCount ? &m_Queue[i] : nullptr; }

private:
  cFontSystem();
  ~cFontSystem();
  friend class Singleton<cFontSystem>;
  cFontSystem(const cFontSystem&) = delete;
  cFontSystem& operator=(const cFontSystem&) = delete;

  bool Valid(int16_t font) const { return font >= 0 && font < m_FontCount && m_Fonts; }

  int16_t m_FontCount;
  int16_t m_FaceCount;
  FontInfo* m_Fonts;
  cFace** m_Faces;
  int16_t m_ArchiveCount;
  GlyphArchive** m_Archives;
  TextDrawRequest m_Queue[kMaxQueued];
  int16_t m_QueueCount;
  uint8_t m_Loaded;
};

// Copies the whole characters of the text that fit in `limit` bytes, then a terminator unit:
// `out` holds limit + text_unit_size() bytes. A character the limit would cut is left out.
void CopyWholeCharacters(char* out, const char* text, int limit);
