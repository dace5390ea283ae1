/*
 * Keeps a column of texts in one heap block of equal slots and converts between line indexes,
 * pixels and scroll positions. Line i starts at i times m_LineWidth, so adding, removing and
 * finding lines work directly on that block. The mouse handlers record the pointer and the drag
 * direction, and OnTimer turns these into scrolling and selection. ScrollTo clamps the top line
 * and passes it on through UpdateScrollbar, which sets the attached bar without causing a new
 * scroll event.
 */
#include "Framework/Widgets/cListBox.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Framework/Widgets/cScrollbar.h"

namespace {

// One line, cut to the line width and terminated.
void CopyLine(char* line, int lineWidth, const char* text) {
  size_t n = 0;
  // One byte of the slot is kept for the terminator: a line width of 64 takes at most 63 bytes of
  // text. ReplaceBuffer refuses widths below 1, so this does not go negative.
  const size_t most = static_cast<size_t>(lineWidth - 1);
  while (n < most && text[n] != '\0') ++n;
  std::memcpy(line, text, n);
  line[n] = '\0';
}

// One line, cut to the box; left and top aligned.
const uint32_t kLineFormat = 2633;

}  // namespace

// m_Lines has to be null before Init runs, because ReplaceBuffer frees whatever it points to.
cListBox::cListBox() : m_Lines(nullptr) { Init(0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr); }

cListBox::cListBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge, int16_t lineHeight,
                   cAssetFont* font, cAssetFont* highlightFont, cGraphicAsset* background)
    : m_Lines(nullptr) {
  Init(id, x, y, width, height, edge, lineHeight, font, highlightFont, background);
}

cListBox::cListBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge, int16_t lineHeight,
                   const char* font, const char* highlightFont, const char* background)
    : m_Lines(nullptr) {
  Init(id, x, y, width, height, edge, lineHeight, FindFontAsset(font), FindFontAsset(highlightFont),
       FindGraphicAsset(background));
}

cListBox::~cListBox() {
  std::free(m_Lines);
  m_Lines = nullptr;
}

void cListBox::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge, int16_t lineHeight,
                    cAssetFont* font, cAssetFont* highlightFont, cGraphicAsset* background) {
  m_Background = background;
  m_Font = font;
  m_HighlightFont = highlightFont;
  m_LineHeight = lineHeight;
  m_Edge = edge;
  m_Id = id;
  m_State = 0;
  m_Input = true;
  m_Click = true;
  m_LineCount = 0;
  m_TopLine = 0;
  m_VisibleLines = 0;
  m_DragAbove = m_DragBelow = 0;
  m_LastX = m_LastY = 0;
  m_Selection = -1;
  m_Scrollbar = nullptr;
  m_Capacity = 0;
  m_LineWidth = 0;
  // Without the block the list stays at capacity 0 and refuses every line.
  ReplaceBuffer(kDefaultCapacity, kDefaultLineWidth);
  // Comes after m_LineHeight and m_Edge are set, since the number of visible lines is worked out
  // from them.
  SetSize(width, height);
  SetPos(x, y);
}

// Old lines are not carried over and m_LineCount is not touched, so a caller with lines in the
// list must call Clear after success.
bool cListBox::ReplaceBuffer(int16_t capacity, int16_t lineWidth) {
  if (capacity < 1 || lineWidth < 1) return false;
  // The new block is obtained before the old one is freed, so a failure leaves the list as it was.
  // Zeroed memory makes each slot an empty string.
  char* lines = static_cast<char*>(std::calloc(static_cast<size_t>(capacity), static_cast<size_t>(lineWidth)));
  if (lines == nullptr) return false;
  std::free(m_Lines);
  m_Lines = lines;
  m_Capacity = capacity;
  m_LineWidth = lineWidth;
  return true;
}

void cListBox::SetSize(int16_t width, int16_t height) {
  cWindow::SetSize(width, height);
  // No screen gives a line height of 0 or a box lower than its edges; such a list shows nothing.
  const int fit = m_LineHeight > 0 ? (height - 2 * m_Edge) / m_LineHeight : 0;
  // Only whole lines count: height 100, edge 4 and line height 20 give 92 / 20 = 4.
  m_VisibleLines = static_cast<int16_t>(fit > 0 ? fit : 0);
}

void cListBox::SetFonts(int16_t edge, int16_t lineHeight, cAssetFont* font, cAssetFont* highlightFont) {
  m_Edge = edge;
  m_LineHeight = lineHeight;
  m_Font = font;
  m_HighlightFont = highlightFont;
  // The size stays the same; the call recomputes m_VisibleLines from the new edge and line height.
  SetSize(m_Width, m_Height);
}

const char* cListBox::LineText(int index) const {
  if (m_Lines == nullptr || index < 0 || index >= m_LineCount) return nullptr;
  return m_Lines + static_cast<size_t>(index) * static_cast<size_t>(m_LineWidth);
}

void cListBox::Clear() {
  m_LineCount = 0;
  if (m_Lines) std::memset(m_Lines, 0, static_cast<size_t>(m_Capacity) * static_cast<size_t>(m_LineWidth));
  UpdateScrollbar();
}

void cListBox::AddLine(const char* text) {
  if (text == nullptr || m_Lines == nullptr || m_LineCount >= m_Capacity) return;
  CopyLine(m_Lines + static_cast<size_t>(m_LineCount) * static_cast<size_t>(m_LineWidth), m_LineWidth, text);
  ++m_LineCount;
  UpdateScrollbar();
}

void cListBox::RemoveLine(int16_t index) {
  if (m_Lines == nullptr || index < 0 || index >= m_LineCount) return;
  const size_t width = static_cast<size_t>(m_LineWidth);
  char* line = m_Lines + static_cast<size_t>(index) * width;
  // Source and target overlap, hence memmove. With 5 lines and index 1, three slots move up by
  // one; for the last line nothing moves.
  std::memmove(line, line + width, static_cast<size_t>(m_LineCount - index - 1) * width);
  --m_LineCount;
  std::memset(m_Lines + static_cast<size_t>(m_LineCount) * width, 0, width);
  UpdateScrollbar();
}

// Takes out the first match only; later duplicates stay. A null or absent text changes nothing.
void cListBox::RemoveLineByText(const char* text) {
  const int16_t index = FindLine(text);
  if (index >= 0) RemoveLine(index);
}

// Compares with the text as stored, so one longer than line width - 1 bytes is not found even if
// it was added.
int16_t cListBox::FindLine(const char* text) const {
  if (text == nullptr) return -1;
  for (int i = 0; i < m_LineCount; ++i)
    if (std::strcmp(LineText(i), text) == 0) return static_cast<int16_t>(i);
  return -1;
}

bool cListBox::SetLineText(int16_t index, const char* text) {
  if (text == nullptr || index < 0 || index >= m_LineCount || m_Lines == nullptr) return false;
  CopyLine(m_Lines + static_cast<size_t>(index) * static_cast<size_t>(m_LineWidth), m_LineWidth, text);
  return true;
}

bool cListBox::SetSelection(int16_t index, bool ensureVisible, bool notify) {
  // A selection that names no line would reach the screen in the event and in GetSelection.
  if (index < -1 || index >= m_LineCount) return false;
  const bool changed = notify && index != m_Selection;
  m_Selection = index;
  if (ensureVisible) EnsureVisible(index);
  // Sent last, so a receiver that asks for the selection already gets the new one.
  if (changed) Notify(7, index);
  return true;
}

void cListBox::EnsureVisible(int16_t index) {
  // A line already on show leaves the list where it is; any other becomes the top line as far as
  // ScrollTo's clamping allows.
  if (m_TopLine <= index && index < m_TopLine + m_VisibleLines) return;
  ScrollTo(index);
}

void cListBox::ScrollTo(int16_t index) {
  int top = index;
  // With 10 lines and 4 visible, index 8 would leave a gap, so the top becomes 10 - 4 = 6. A list
  // shorter than the box gives a negative top here, which the next step raises to 0.
  if (m_LineCount < index + m_VisibleLines) top = m_LineCount - m_VisibleLines;
  m_TopLine = static_cast<int16_t>(top > 0 ? top : 0);
  UpdateScrollbar();
}

bool cListBox::SetLineWidth(int16_t width) {
  if (width == m_LineWidth) return true;
  if (!ReplaceBuffer(m_Capacity, width)) return false;
  Clear();
  return true;
}

bool cListBox::SetCapacity(int16_t lines) {
  if (lines == m_Capacity) return true;
  if (!ReplaceBuffer(lines, m_LineWidth)) return false;
  Clear();
  return true;
}

void cListBox::AttachScrollbar(cScrollbar* scrollbar) {
  m_Scrollbar = scrollbar;
  UpdateScrollbar();
}

void cListBox::UpdateScrollbar() {
  if (m_Scrollbar == nullptr) return;
  if (m_LineCount > m_VisibleLines) {
    m_Scrollbar->m_Input = true;
    // The bar's range is the set of possible top lines: 10 lines with 4 visible give 0 to 6.
    m_Scrollbar->SetRange(0, m_LineCount - m_VisibleLines, m_VisibleLines - 1);
    m_Scrollbar->SetValue(m_TopLine);
  } else {
    m_Scrollbar->m_Input = false;
  }
}

bool cListBox::SendEvent(WidgetEvent* event) {
  // Kind 8 is what cScrollbar::Notify sends, with the position as value. It ends here and is not
  // passed on to cWindow.
  if (event && event->kind == 8) {
    ScrollTo(static_cast<int16_t>(event->value));
    return true;
  }
  return cWindow::SendEvent(event);
}

void cListBox::Notify(int16_t kind, int32_t value) {
  WidgetEvent event;
  event.Set(kind, m_Id, value, -1, -1, -1, -1, 0);
  SendEvent(&event);
}

int cListBox::ShownLines() const {
  const int shown = m_LineCount - m_TopLine < m_VisibleLines ? m_LineCount - m_TopLine : m_VisibleLines;
  return shown > 0 ? shown : 0;
}

int cListBox::LineAt(int y) const {
  // Rejects the top edge and the empty space below the last shown line, so a click there selects
  // nothing.
  if (m_LineHeight <= 0 || y < m_Edge || y >= m_Edge + ShownLines() * m_LineHeight) return -1;
  return m_TopLine + (y - m_Edge) / m_LineHeight;
}

int16_t cListBox::OnLDown(int16_t x, int16_t y) {
  // The capture keeps drags and the release coming to the list when the pointer leaves the box,
  // which the auto-scroll depends on.
  InputState::SetCapture(this);
  m_State = 2;
  m_LastX = x;
  m_LastY = y;
  const int line = LineAt(y);
  if (line >= 0 && line < m_LineCount) SetSelection(static_cast<int16_t>(line), true, true);
  return 0;
}

int16_t cListBox::OnLDrag(int16_t x, int16_t y) {
  // Only flags are set here. OnTimer does the scrolling, so it continues while the pointer is held
  // still outside.
  m_DragAbove = y < 0 ? 1 : 0;
  m_DragBelow = y >= m_Height ? 1 : 0;
  m_LastX = x;
  m_LastY = y;
  return 0;
}

int16_t cListBox::OnLUp(int16_t, int16_t) {
  // Checked first so that a capture held by another window is not dropped.
  if (InputState::GetCapture() == this) InputState::SetCapture(nullptr);
  m_State = 0;
  m_DragAbove = m_DragBelow = 0;
  return 0;
}

int16_t cListBox::OnLDbl(int16_t, int16_t y) {
  // A double click in the space below the shown lines is ignored, though a selection may exist.
  if (m_Selection >= 0 && m_Selection < m_LineCount && y < m_Edge + ShownLines() * m_LineHeight) Notify(9, m_Selection);
  return 0;
}

int16_t cListBox::OnKey(int16_t code) {
  if (m_FirstChild) m_FirstChild->OnKey(code);
  return 0;
}

int16_t cListBox::OnTimer(uint32_t) {
  if (m_DragAbove) {
    ScrollTo(static_cast<int16_t>(m_TopLine - 1));
    // One line per tick; SetSelection also brings the line into view and reports the change.
    if (m_Selection > 0) SetSelection(static_cast<int16_t>(m_Selection - 1), true, true);
  } else if (m_DragBelow) {
    ScrollTo(static_cast<int16_t>(m_TopLine + 1));
    if (m_Selection < m_LineCount - 1) SetSelection(static_cast<int16_t>(m_Selection + 1), true, true);
  }
  // Follows the pointer while the button is held. Above or below the lines LineAt gives -1, so
  // this does not undo the auto-scroll step.
  if (m_State == 2 && m_LastX >= m_Edge && m_LastX < m_Width - m_Edge) {
    const int line = LineAt(m_LastY);
    if (line >= 0) SetSelection(static_cast<int16_t>(line), true, true);
  }
  return 0;
}

int16_t cListBox::Draw() {
  if (!m_Visible) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  DrawGraphic(m_Background, x, y, m_Width, m_Height);
  // Both fonts are needed for the lines; with either missing, only the background is drawn.
  if (m_Font == nullptr || m_HighlightFont == nullptr) return 0;
  const int shown = ShownLines();
  for (int i = 0; i < shown; ++i) {
    const int line = m_TopLine + i;
    cAssetFont* font = line == m_Selection ? m_HighlightFont : m_Font;
    DrawFontTextBox(font, x + m_Edge, y + m_Edge + i * m_LineHeight, m_Width - 2 * m_Edge, m_LineHeight, LineText(line),
                    kLineFormat);
  }
  return 0;
}
