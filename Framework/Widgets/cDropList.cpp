/*
 * Runs a drop-down list as a small state machine and draws it as box and rows. A press on the box
 * opens the list, moves and drags light the row under the pointer, and the release either keeps
 * the list open or picks a row and sends an event. The pointer handlers and Draw share OpensDown
 * and ListHeight, so a row is hit where it is painted. An open list goes with m_State 2 and the
 * input capture, which Close undoes together. Items fill the front of a fixed array, and the
 * selection and highlight are indexes into it, with -1 for none.
 */
#include "Framework/Widgets/cDropList.h"

#include "Framework/Text/cFontSystem.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/WidgetAssetLookup.h"

namespace {

// The list opens upward when it would reach below this line of the virtual screen.
const int kListBottomLimit = 755;
// A release this close to the press is a click: the list stays open.
const int kClickSlop = 2;
// One line.
const uint32_t kBoxTextFormat = 2049;
// One line, vertically centred.
const uint32_t kRowTextFormat = 2065;

}  // namespace

cDropList::cDropList() {
  cGraphicAsset* const none[kGraphicCount] = {};
  Init(0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, none, none);
}

cDropList::cDropList(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t leftEdge, int16_t topEdge,
                     int16_t topHeight, int16_t lineHeight, cAssetFont* font, cAssetFont* highlightFont,
                     cGraphicAsset* const boxGraphics[kGraphicCount],
                     cGraphicAsset* const listGraphics[kGraphicCount]) {
  Init(id, x, y, width, height, leftEdge, topEdge, topHeight, lineHeight, font, highlightFont, boxGraphics,
       listGraphics);
}

// Either array may be null, which leaves its four graphics null. Names are looked up once here,
// and drawing then uses the assets found.
cDropList::cDropList(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t leftEdge, int16_t topEdge,
                     int16_t topHeight, int16_t lineHeight, const char* font, const char* highlightFont,
                     const char* const boxGraphics[kGraphicCount], const char* const listGraphics[kGraphicCount]) {
  cGraphicAsset* box[kGraphicCount] = {};
  cGraphicAsset* list[kGraphicCount] = {};
  for (int i = 0; i < kGraphicCount; ++i) {
    box[i] = boxGraphics ? FindGraphicAsset(boxGraphics[i]) : nullptr;
    list[i] = listGraphics ? FindGraphicAsset(listGraphics[i]) : nullptr;
  }
  Init(id, x, y, width, height, leftEdge, topEdge, topHeight, lineHeight, FindFontAsset(font),
       FindFontAsset(highlightFont), box, list);
}

cDropList::~cDropList() {}

// All three constructors end here, so a list starts out closed and without items, selection or
// highlight, whichever way it was built.
void cDropList::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t leftEdge, int16_t topEdge,
                     int16_t topHeight, int16_t lineHeight, cAssetFont* font, cAssetFont* highlightFont,
                     cGraphicAsset* const boxGraphics[kGraphicCount],
                     cGraphicAsset* const listGraphics[kGraphicCount]) {
  m_Font = font;
  m_HighlightFont = highlightFont;
  for (int i = 0; i < kGraphicCount; ++i) {
    m_BoxGraphics[i] = boxGraphics ? boxGraphics[i] : nullptr;
    m_ListGraphics[i] = listGraphics ? listGraphics[i] : nullptr;
  }
  m_Id = id;
  m_LineHeight = lineHeight;
  m_TopHeight = topHeight;
  m_LeftEdge = leftEdge;
  m_TopEdge = topEdge;
  m_Count = 0;
  m_Highlighted = -1;
  m_Selected = -1;
  m_Open = 0;
  m_Input = true;
  m_Click = true;
  m_PressX = m_PressY = 0;
  m_StayOpen = 0;
  SetPos(x, y);
  SetSize(width, height);
}

// The bounds test lets callers pass -1 or an index past the end and get null back, which Draw uses
// to leave the box without text.
const char* cDropList::ItemText(int index) const {
  if (index < 0 || index >= m_Count) return nullptr;
  return m_Items[index].GetText();
}

// The selection and highlight go with the items, as their indexes would name nothing in an empty
// list. No event is sent.
void cDropList::Clear() {
  for (int i = 0; i < m_Count; ++i) m_Items[i] = "";
  m_Count = 0;
  m_Highlighted = -1;
  m_Selected = -1;
}

// A null text still takes a slot, as an empty item, so later items keep the index the caller
// expects.
void cDropList::AddItem(const char* text) {
  if (m_Count >= kMaxItems) return;
  m_Items[m_Count] = text ? text : "";
  ++m_Count;
}

bool cDropList::SetSelection(int16_t index) {
  // The box shows the selected item's text, so the selection always names an item or none.
  if (index < -1 || index >= m_Count) return false;
  m_Selected = index;
  return true;
}

// Of several equal texts the first one is found.
int16_t cDropList::FindItem(const char* text) const {
  if (text == nullptr) return -1;
  for (int i = 0; i < m_Count; ++i)
    if (m_Items[i].Compare(text, false) == 0) return static_cast<int16_t>(i);
  return -1;
}

// Closes the gap by moving later items down one, then empties the slot left over at the end.
// Indexes above the removed one move along: with item 3 selected, removing item 1 makes the
// selection 2, which is the same text.
void cDropList::RemoveItem(int16_t index) {
  if (index < 0 || index >= m_Count) return;
  for (int i = index; i + 1 < m_Count; ++i) m_Items[i] = m_Items[i + 1];
  --m_Count;
  m_Items[m_Count] = "";
  if (m_Highlighted > index) --m_Highlighted;
  if (m_Selected > index) --m_Selected;
}

// Removes just the first match; further items with the same text stay.
void cDropList::RemoveItemByText(const char* text) {
  const int16_t index = FindItem(text);
  if (index >= 0) RemoveItem(index);
}

void cDropList::SetItemText(int16_t index, const char* text) {
  if (index < 0 || index >= m_Count) return;
  m_Items[index] = text ? text : "";
}

void cDropList::SetHighlight(int16_t index) {
  if (index < 0 || index >= m_Count) return;
  m_Highlighted = index;
}

int cDropList::ListHeight() const { return m_LineHeight * m_Count + 2 * m_TopHeight; }

// The sum starts from the top edge of the box. A list 56 high opens down from a box at 699, since
// 699 + 56 is 755, and up from one at 700.
bool cDropList::OpensDown() const { return GetAbsY() + ListHeight() <= kListBottomLimit; }

int16_t cDropList::ItemAt(int x, int y) const {
  if (!m_Input) return kItemNone;
  if (x >= 0 && x < m_Width && y >= 0 && y < m_Height) return kItemBox;
  if (x < 0 || x >= m_Width) return kItemNone;
  const bool down = OpensDown();
  if ((down && y < 0) || (!down && y > m_Height)) return kItemNone;
  // Rows can be hit only in the pressed state, so OnLUp must ask for the item before Close resets
  // it.
  if (m_State != 2) return kItemNone;
  // A point on the boundary of two rows belongs to the upper one.
  const int first = down ? m_Height + m_TopHeight : m_TopHeight - ListHeight();
  for (int i = 0; i < m_Count; ++i) {
    const int top = first + i * m_LineHeight;
    if (y >= top && y <= top + m_LineHeight) return static_cast<int16_t>(i);
  }
  return kItemNone;
}

// Gives up the capture only if this list holds it, so another widget's capture survives.
// m_StayOpen is left to the callers: were it still set, the release of the next opening click
// would close the list at once.
void cDropList::Close() {
  if (InputState::GetCapture() == this) InputState::SetCapture(nullptr);
  m_Open = 0;
  m_State = 0;
}

void cDropList::Notify(int16_t kind, int32_t value) {
  WidgetEvent event;
  event.Set(kind, m_Id, value, -1, -1, -1, -1, 0);
  SendEvent(&event);
}

// A press while the list is open is ignored, so in the second click it is the release that picks
// or closes.
int16_t cDropList::OnLDown(int16_t x, int16_t y) {
  if (!m_Input || m_Open) return 0;
  m_PressX = x;
  m_PressY = y;
  if (ItemAt(x, y) == kItemBox) {
    // The rows lie outside the box, so the capture is what brings the later moves and the release
    // here.
    InputState::SetCapture(this);
    m_State = 2;
    m_Open = 1;
    m_Highlighted = m_Selected;
  }
  return 0;
}

int16_t cDropList::OnLDrag(int16_t x, int16_t y) {
  if (m_Open && m_State == 2) {
    const int16_t item = ItemAt(x, y);
    // ItemAt answers -2 over the box; both negative answers become -1, the one value for no
    // highlight.
    m_Highlighted = item >= 0 ? item : -1;
  }
  return 0;
}

// Once a click has left the list open no button is held, so plain moves light the rows as a drag
// would.
int16_t cDropList::OnMove(int16_t x, int16_t y) {
  if (m_StayOpen) return OnLDrag(x, y);
  return 0;
}

int16_t cDropList::OnLUp(int16_t x, int16_t y) {
  if (!m_Open) return 0;
  const int dx = x - m_PressX, dy = y - m_PressY;
  // Pressed at (10, 5) and released at (12, 4), the pointer moved by 2 and -1, so the list stays
  // open; released at (13, 5) it moved by 3 and the release counts as a pick. The test is skipped
  // when m_StayOpen is set, or a second click near the first could not close the list.
  if (!m_StayOpen && dx >= -kClickSlop && dx <= kClickSlop && dy >= -kClickSlop && dy <= kClickSlop) {
    m_StayOpen = 1;
    return 0;
  }
  m_StayOpen = 0;
  const int16_t item = ItemAt(x, y);
  Close();
  if (item >= 0) {
    m_Highlighted = item;
    // Picking the item already selected closes the list without an event.
    if (item != m_Selected) {
      m_Selected = item;
      Notify(24, item);
    }
  }
  return 0;
}

int16_t cDropList::OnKey(int16_t) {
  if (m_Open && m_State == 2) {
    Close();
    m_StayOpen = 0;
  }
  return 0;
}

// Hover is ignored while the list is open, since it would overwrite the pressed state that row
// hits and drags depend on.
int16_t cDropList::OnHover(bool on) {
  if (!m_Input || m_Open) return 0;
  m_State = on ? 1 : 0;
  Notify(16, on ? 1 : 0);
  return 0;
}

int16_t cDropList::Draw() {
  if (!m_Visible) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  const int w = m_Width, h = m_Height;
  // Disabled input, or a state outside 0 to 2, takes the fourth graphic; otherwise the state
  // itself is the index.
  const int look = !m_Input || m_State < 0 || m_State > 2 ? 3 : m_State;
  DrawGraphic(m_BoxGraphics[look], x, y, w, h);
  // ItemText is null unless the selection names an item.
  if (const char* shown = ItemText(m_Selected))
    DrawFontTextBox(m_Font, x + m_LeftEdge, y + m_TopEdge, w - 2 * m_LeftEdge, h, shown, kBoxTextFormat);
  if (!m_Open) return 0;

  // The list covers the text queued so far; opened upward it lies over older siblings too.
  if (cFontSystem* fonts = cFontSystem::GetInstance()) fonts->FlushText();
  const bool down = OpensDown();
  if (!down && m_Parent) m_Parent->AddOverlay(this);
  int rowY = down ? y + h : y - ListHeight();
  DrawGraphic(m_ListGraphics[0], x, rowY, w, m_TopHeight);
  rowY += m_TopHeight;
  // The row picture lies once behind all the rows: a framed list picture then frames the list,
  // where one drawn for each row framed every line. Only the lit row is drawn apart.
  DrawGraphic(m_ListGraphics[2], x, rowY, w, m_LineHeight * m_Count);
  for (int i = 0; i < m_Count; ++i, rowY += m_LineHeight) {
    const bool lit = i == m_Highlighted;
    if (lit) DrawGraphic(m_ListGraphics[3], x, rowY, w, m_LineHeight);
    DrawFontTextBox(lit ? m_HighlightFont : m_Font, x + m_LeftEdge, rowY, w - 2 * m_LeftEdge, m_LineHeight, ItemText(i),
                    kRowTextFormat);
  }
  // The loop has left rowY just below the last row. Without items it still stands under the top
  // cap, so the two caps meet.
  DrawGraphic(m_ListGraphics[1], x, rowY, w, m_TopHeight);
  return 0;
}
