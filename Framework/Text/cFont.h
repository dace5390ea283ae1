// A font handle: the font's index in the font system and its line height. It measures, wraps
// and lays text out in boxes, and queues each line in the font system, which draws the queue
// when it is flushed. Positions and sizes are in the 1024x768 virtual screen.
#pragma once

#include <cstdint>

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
  static const int kMaxLines = 32;
  static const int kLineBytes = 192;
  typedef char LineBuffer[kMaxLines][kLineBytes];

  explicit cFont(int16_t font = 0);

  void SetFont(int16_t font);
  int16_t GetFont() const { return m_Font; }
  int16_t GetLineHeight() const { return m_LineHeight; }
  void SetLineHeight(int16_t height) { m_LineHeight = height; }

  int32_t GetTextWidth(const char* text) const;
  int32_t GetTextHeight(const char* text) const;
  bool AdvanceChar(uint32_t c, int n, int x, int* pen, int* right) const;

  // Lines of the text wrapped to the width; at most maxLines (and 32).
  int WrapText(const char* text, int width, int maxLines, bool ellipsis, LineBuffer lines) const;
  // Bytes of the leading characters whose right edge stays within the width.
  int FitLength(int width, const char* text) const;

  void DrawTextBox(int16_t x, int16_t y, int16_t width, int16_t height, const char* text, uint32_t flags, uint8_t alpha,
                   int16_t red, int16_t green, int16_t blue) const;
  void DrawText(int32_t x, int32_t y, const char* text, uint8_t alpha, int16_t red, int16_t green, int16_t blue) const;
  void DrawTextCentred(int32_t x, int32_t y, const char* text, uint8_t alpha, int16_t red, int16_t green,
                       int16_t blue) const;
  void DrawTextRight(int32_t x, int32_t y, const char* text, uint8_t alpha, int16_t red, int16_t green,
                     int16_t blue) const;
  void DrawTextLine(int16_t x, int16_t y, const char* text, uint32_t flags, int16_t red, int16_t green,
                    int16_t blue) const;
  void DrawTextInRect(const int16_t rect[4], const char* text, uint32_t flags, int16_t red, int16_t green,
                      int16_t blue) const;
  void MeasureText(const char* text, int16_t rect[4]) const;
  void MeasureWrappedText(const char* text, int width, int16_t rect[4]) const;

private:
  int16_t m_Font;
  int16_t m_LineHeight;
};
