// A scrolling column of single-line texts of which one may be selected. The lines live in one
// block of capacity x line width bytes; a line holds at most line width - 1 bytes and its
// terminator. An attached vertical scroll bar mirrors the top line and, when it owns the list,
// drives it.
#pragma once

#include <cstdint>

#include "Framework/Core/cWindow.h"

class cAssetFont;
class cGraphicAsset;
class cScrollbar;

class cListBox : public cWindow {
public:
  enum { kDefaultCapacity = 256, kDefaultLineWidth = 64 };

  cListBox();
  cListBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge, int16_t lineHeight,
           cAssetFont* font, cAssetFont* highlightFont, cGraphicAsset* background);
  cListBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge, int16_t lineHeight,
           const char* font, const char* highlightFont, const char* background);
  ~cListBox() override;

  // Also recomputes how many lines fit.
  void SetSize(int16_t width, int16_t height) override;
  int16_t OnLDown(int16_t x, int16_t y) override;
  int16_t OnLUp(int16_t x, int16_t y) override;
  int16_t OnLDrag(int16_t x, int16_t y) override;
  int16_t OnLDbl(int16_t x, int16_t y) override;
  int16_t OnKey(int16_t code) override;
  // Auto-scrolls while the pointer is held above or below the box and selects under it.
  int16_t OnTimer(uint32_t time) override;
  int16_t Draw() override;

  void Clear();
  // A full list ignores the line; a longer text is cut to line width - 1 bytes.
  void AddLine(const char* text);
  // Selection and top line stay as they are.
  void RemoveLine(int16_t index);
  void RemoveLineByText(const char* text);
  // Exact and case-sensitive; -1 when absent.
  int16_t FindLine(const char* text) const;
  // False, and nothing written, for an index that names no line.
  bool SetLineText(int16_t index, const char* text);
  int16_t GetLineCount() const { return m_LineCount; }
  // -1 clears the selection; any other index must name a line, else false and nothing changes.
  // With notify, a change sends a selection event.
  bool SetSelection(int16_t index, bool ensureVisible, bool notify);
  int16_t GetSelection() const { return m_Selection; }
  void EnsureVisible(int16_t index);
  // Clamped so that the last page stays full and the top line is never negative.
  void ScrollTo(int16_t index);
  // Both empty the list. False, and nothing changes, for a size below 1 or memory refused.
  bool SetLineWidth(int16_t width);
  bool SetCapacity(int16_t lines);
  void AttachScrollbar(cScrollbar* scrollbar);
  void SetBackground(cGraphicAsset* background) { m_Background = background; }
  void SetFonts(int16_t edge, int16_t lineHeight, cAssetFont* font, cAssetFont* highlightFont);

  // The list's own events go up as any widget's; a scroll event scrolls the list instead.
  bool SendEvent(WidgetEvent* event);
  // After every change of lines or top line.
  void UpdateScrollbar();

  // The text of a line, for the list's drawing; null for an index that names no line.
  const char* LineText(int index) const;

  cGraphicAsset* m_Background;
  cAssetFont* m_Font;
  cAssetFont* m_HighlightFont;
  int16_t m_Id;
  int16_t m_LineCount;
  int16_t m_TopLine;
  int16_t m_VisibleLines;
  int16_t m_Selection;
  char* m_Lines;
  int16_t m_Capacity;
  int16_t m_LineWidth;
  int16_t m_LineHeight;
  int16_t m_Edge;
  int16_t m_DragAbove;
  int16_t m_DragBelow;
  int16_t m_LastX, m_LastY;
  cScrollbar* m_Scrollbar;

protected:
  // The lines on show: from the top line, at most the visible count.
  int ShownLines() const;
  // The line at local y when y lies over a shown line, else -1.
  int LineAt(int y) const;

private:
  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge, int16_t lineHeight,
            cAssetFont* font, cAssetFont* highlightFont, cGraphicAsset* background);
  bool ReplaceBuffer(int16_t capacity, int16_t lineWidth);
  void Notify(int16_t kind, int32_t value);
};
