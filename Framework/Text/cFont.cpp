/*
 * Measures text and turns it into positioned lines for one font, asking cFontSystem for the
 * metrics by font index. WrapText and FitLength walk the text a character at a time, using the pen
 * and right edge that AdvanceChar reports. DrawTextBox fills a local line buffer, places the block
 * by the flags and queues its lines; DrawTextLine and DrawTextInRect go through it. Nothing
 * appears until the font system flushes its queue.
 */
#include "Framework/Text/cFont.h"

#include "Engine/ilib/TextPtr.h"
#include "Framework/Text/cFontSystem.h"

#include <cstring>

namespace {

bool IsBlank(uint32_t c) { return c == ' ' || c == '\t'; }

}  // namespace

cFont::cFont(int16_t font) : m_Font(0), m_LineHeight(0) { SetFont(font); }

// Replaces a height set through SetLineHeight too. A font the system does not know gets 0, which
// DrawTextBox raises to 1.
void cFont::SetFont(int16_t font) {
  m_Font = font;
  const FontInfo* info = cFontSystem::GetInstance()->GetFontInfo(font);
  if (!info) {
    m_LineHeight = 0;
    return;
  }
  if (info->LineHeight > 0) {
    m_LineHeight = static_cast<int16_t>(info->LineHeight);
    return;
  }
  // Without a height in the font list, the face height plus a quarter is used: 20 gives 25.
  const int32_t h = GetTextHeight("Ay");
  m_LineHeight = static_cast<int16_t>(h + h / 4);
}

int32_t cFont::GetTextWidth(const char* text) const { return cFontSystem::GetInstance()->GetTextWidth(m_Font, text); }

int32_t cFont::GetTextHeight(const char* text) const { return cFontSystem::GetInstance()->GetFontHeight(m_Font, text); }

bool cFont::AdvanceChar(uint32_t c, int n, int x, int* pen, int* right) const {
  return cFontSystem::GetInstance()->AdvanceChar(m_Font, c, n, x, pen, right);
}

int cFont::WrapText(const char* text, int width, int maxLines, bool ellipsis, LineBuffer lines) const {
  // MeasureWrappedText finds the end by the first empty line and ignores the returned count, so
  // unused lines must be zero.
  std::memset(lines, 0, sizeof(LineBuffer));
  if (!text) return 0;
  if (maxLines > kMaxLines) maxLines = kMaxLines;
  if (maxLines <= 0) return 0;
  const int unit = text_unit_size();
  // A line keeps room for its terminator, which is a whole unit of the text.
  const int lineMax = kLineBytes - unit;
  char dots[16] = {};
  TextPtr(dots).put('.').put('.').put('.').put(0);
  const int dotsBytes = 3 * unit;
  const int dotsWidth = GetTextWidth(dots);

  // A snapshot of the line being built. Going back to one needs only a terminator at its byte
  // offset and a restart from src.
  struct Pos {
    const char* src;
    int pen, right, chars, bytes;
  };
  int count = 0;
  const char* lineStart = text;
  Pos cur = {text, 0, 0, 0, 0};
  // brk stands before the latest run of blanks, prev before the last copied character, and ell
  // normally one character before prev.
  Pos brk = cur, ell = cur, prev = cur;
  uint32_t lastChar = 0;

  // Ends the current line at `end`; the next one starts at `next`. True when that was the last.
  auto endLine = [&](const Pos& end, const char* next) {
    char* line = lines[count];
    std::memset(line + end.bytes, 0, static_cast<size_t>(unit));
    if (ellipsis && count == maxLines - 1 && TextPtr(next).get() != 0) {
      if (dotsWidth + end.right <= width && end.bytes + dotsBytes + unit <= kLineBytes) {
        std::memcpy(line + end.bytes, dots, static_cast<size_t>(dotsBytes + unit));
      } else if (ell.src > lineStart) {
        // With no room after the text, the dots normally overwrite its last two characters: a word
        // cut after "abcd" becomes "ab...".
        std::memcpy(line + ell.bytes, dots, static_cast<size_t>(dotsBytes + unit));
      }
    }
    ++count;
    if (count >= maxLines) return true;
    lineStart = next;
    cur = {next, 0, 0, 0, 0};
    brk = ell = prev = cur;
    lastChar = 0;
    return false;
  };

  for (;;) {
    TextPtr p(cur.src);
    const uint32_t c = p.get();
    if (c == 0) break;
    TextPtr after = p;
    after.next();
    if (c == '\n') {
      if (endLine(cur, after.ptr())) return count;
      continue;
    }
    if (c == '\r') {
      if (after.get() == '\n') after.next();
      if (endLine(cur, after.ptr())) return count;
      continue;
    }
    if (c == '\\' && after.get() == 'n') {
      after.next();
      if (endLine(cur, after.ptr())) return count;
      continue;
    }
    int pen = 0, right = 0;
    // A character the font cannot place is dropped, taking neither width nor bytes in the line.
    if (!AdvanceChar(c, cur.chars, cur.pen, &pen, &right)) {
      cur.src = after.ptr();
      continue;
    }
    const int bytes = static_cast<int>(after.ptr() - p.ptr());
    if (right > width || cur.bytes + bytes > lineMax) {
      Pos end = cur;
      // The character that did not fit is read again on the new line, where the pen starts from 0.
      const char* next = cur.src;
      // A break at a blank is taken only if it leaves the line at least half full. With width 100,
      // a blank after 60 moves the whole word down; with the blank after 30, the word is split
      // here instead.
      if (brk.src > lineStart && brk.right >= width / 2) {
        end = brk;
        next = brk.src;
      }
      TextPtr skip(next);
      while (IsBlank(skip.get())) skip.next();
      if (endLine(end, skip.ptr())) return count;
      continue;
    }
    if (IsBlank(c) && !IsBlank(lastChar)) brk = cur;
    if (ellipsis && prev.bytes + dotsBytes + unit <= kLineBytes) ell = prev;
    prev = cur;
    std::memcpy(lines[count] + cur.bytes, p.ptr(), static_cast<size_t>(bytes));
    cur.pen = pen;
    cur.right = right;
    cur.chars += 1;
    cur.bytes += bytes;
    cur.src = after.ptr();
    lastChar = c;
  }
  // Text ending in a line break adds no empty line here. count is still below maxLines, since
  // reaching the limit in endLine returns from the function.
  if (cur.chars > 0) {
    std::memset(lines[count] + cur.bytes, 0, static_cast<size_t>(unit));
    ++count;
  }
  return count;
}

int cFont::FitLength(int width, const char* text) const {
  if (!text) return 0;
  int used = 0, n = 0, pen = 0;
  for (TextPtr p(text); p.get() != 0;) {
    TextPtr after = p;
    after.next();
    int next = 0, right = 0;
    if (AdvanceChar(p.get(), n, pen, &next, &right)) {
      // The right edge decides, not the pen: with edges at 10, 20 and 31, a width of 30 takes two
      // characters.
      if (right > width) break;
      pen = next;
      ++n;
      used += static_cast<int>(after.ptr() - p.ptr());
    }
    p = after;
  }
  return used;
}

void cFont::DrawTextBox(int16_t x, int16_t y, int16_t width, int16_t height, const char* text, uint32_t flags,
                        uint8_t alpha, int16_t red, int16_t green, int16_t blue) const {
  if (!text) return;
  // At least 1, so that a font without a height does not divide by zero below.
  const int h = m_LineHeight > 1 ? m_LineHeight : 1;
  int allowed = 1;
  if (!(flags & kJustifySingleLine)) {
    // A box 100 high with lines of 30 takes 3; one lower than a line still takes 1.
    allowed = height / h;
    if (allowed > kMaxLines) allowed = kMaxLines;
    if (allowed < 1) allowed = 1;
  }
  LineBuffer lines;
  int count = 0;
  const int lineMax = kLineBytes - text_unit_size();
  if (flags & kJustifySingleLine) {
    std::memset(lines, 0, sizeof(lines));
    count = 1;
    if (flags & kJustifyEllipsis) {
      const int fit = FitLength(width, text);
      if (fit >= 1) CopyWholeCharacters(lines[0], text, fit < lineMax ? fit : lineMax);
    } else {
      CopyWholeCharacters(lines[0], text, lineMax);
    }
  } else {
    count = WrapText(text, width, allowed, (flags & kJustifyEllipsis) != 0, lines);
  }

  int anchor = x;
  if (flags & kJustifyCenter)
    anchor = x + (width >> 1);
  else if (flags & kJustifyRight)
    anchor = x + width - 1;
  int top = y;
  if (flags & kJustifyVCenter)
    top = y + (height >> 1) - ((h * count) >> 1);
  else if (flags & kJustifyBottom)
    top = y + height - 1 - ((h * count) >> 1);

  cFontSystem* fonts = cFontSystem::GetInstance();
  for (int i = 0; i < count; ++i, top += h) {
    // An empty line takes no place in the queue, but top still moves down by h.
    if (TextPtr(lines[i]).get() == 0) continue;
    int lineX = anchor;
    if (flags & kJustifyCenter)
      lineX = anchor - (GetTextWidth(lines[i]) >> 1);
    else if (flags & kJustifyRight)
      lineX = anchor - GetTextWidth(lines[i]);
    fonts->QueueText(m_Font, lines[i], lineX, top, alpha, red, green, blue);
  }
}

void cFont::DrawText(int32_t x, int32_t y, const char* text, uint8_t alpha, int16_t red, int16_t green,
                     int16_t blue) const {
  if (!text) return;
  cFontSystem::GetInstance()->QueueText(m_Font, text, x, y, alpha, red, green, blue);
}

void cFont::DrawTextCentred(int32_t x, int32_t y, const char* text, uint8_t alpha, int16_t red, int16_t green,
                            int16_t blue) const {
  if (!text) return;
  DrawText(x - (GetTextWidth(text) >> 1), y, text, alpha, red, green, blue);
}

void cFont::DrawTextRight(int32_t x, int32_t y, const char* text, uint8_t alpha, int16_t red, int16_t green,
                          int16_t blue) const {
  if (!text) return;
  DrawText(x - GetTextWidth(text), y, text, alpha, red, green, blue);
}

void cFont::DrawTextLine(int16_t x, int16_t y, const char* text, uint32_t flags, int16_t red, int16_t green,
                         int16_t blue) const {
  // The large box only gives the flags something to work against: kJustifyCenter centres on x +
  // 800.
  DrawTextBox(x, y, 1600, 1200, text, flags | kJustifySingleLine, 255, red, green, blue);
}

void cFont::DrawTextInRect(const int16_t rect[4], const char* text, uint32_t flags, int16_t red, int16_t green,
                           int16_t blue) const {
  DrawTextBox(rect[0], rect[1], rect[2], rect[3], text, flags, 255, red, green, blue);
}

void cFont::MeasureText(const char* text, int16_t rect[4]) const {
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = static_cast<int16_t>(GetTextWidth(text));
  rect[3] = static_cast<int16_t>(GetTextHeight(text));
}

void cFont::MeasureWrappedText(const char* text, int width, int16_t rect[4]) const {
  LineBuffer lines;
  WrapText(text, width, kMaxLines, false, lines);
  int n = 0;
  while (n < kMaxLines && TextPtr(lines[n]).get() != 0) ++n;
  rect[0] = 0;
  rect[1] = 0;
  if (n == 0) {
    rect[2] = 1;
    rect[3] = 1;
  } else if (n == 1) {
    rect[2] = static_cast<int16_t>(GetTextWidth(text));
    rect[3] = m_LineHeight;
  } else {
    rect[2] = static_cast<int16_t>(width);
    // One unit is added between lines: 3 lines of 20 give 62.
    rect[3] = static_cast<int16_t>(n * m_LineHeight + n - 1);
  }
}
