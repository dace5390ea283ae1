/*
 * Keeps a tree of windows and walks it to draw, to find the window under a point and to pass
 * events to a handler. Siblings form a doubly linked list with the newest at the head. The hit
 * test runs from the head and drawing runs from the tail, so the window drawn on top is also tried
 * first. Positions are relative to the parent: the hit test subtracts an offset at each level, and
 * GetAbsX and GetAbsY add the offsets up again. A parent deletes its remaining children; overlays
 * are only borrowed until DrawTree has drawn them.
 */
#include "Framework/Core/cWindow.h"

#include <cstdlib>
#include <cstring>

#include "Engine/ilib/LinkedChain.h"
#include "Framework/Core/RootWindow.h"

// Reset frees m_Text, so the pointer must be null before the first call.
cWindow::cWindow() : m_Text(nullptr), m_TextCapacity(0) { Reset(); }

cWindow::~cWindow() {
  if (InputState::GetFocus() == this) InputState::SetFocus(nullptr);
  InputState::Forget(this);
  while (m_FirstChild) {
    cWindow* child = m_FirstChild;
    // Unlinking first moves m_FirstChild on, which ends the loop, and the child's destructor runs
    // with no parent set.
    RemoveChild(child);
    delete child;
  }
  std::free(m_Text);
  m_Text = nullptr;
}

void cWindow::Reset() {
  std::memset(m_Name, 0, sizeof(m_Name));
  m_Visible = true;
  m_Input = false;
  m_Modal = false;
  m_Click = false;
  m_State = 0;
  m_X = m_Y = m_Width = m_Height = 0;
  // The links are dropped without telling parent, siblings or children, so reset a window only
  // while it is outside a tree.
  m_Prev = m_Next = m_FirstChild = m_LastChild = m_Parent = nullptr;
  // A buffer from before the reset is given back rather than lost.
  std::free(m_Text);
  m_Text = nullptr;
  m_TextCapacity = 0;
  m_Handler = nullptr;
  m_Value = 0;
  m_Group = 0;
}

void cWindow::SetPos(int16_t x, int16_t y) {
  m_X = x;
  m_Y = y;
}

void cWindow::SetSize(int16_t width, int16_t height) {
  m_Width = width;
  m_Height = height;
}

void cWindow::SetText(const char* text) {
  if (text == nullptr) {
    EnsureTextCapacity(16);
    if (m_Text) m_Text[0] = '\0';
    return;
  }
  const size_t length = std::strlen(text);
  // The clamp keeps the cast to int in range; a clamped length needs 0x10000 bytes, which
  // EnsureTextCapacity refuses.
  EnsureTextCapacity(static_cast<int>(length > 0xFFFF ? 0xFFFF : length));
  // A text too long for the buffer (or a buffer that could not be had) leaves the text as it was.
  if (m_Text == nullptr || length + 1 > m_TextCapacity) return;
  std::memcpy(m_Text, text, length + 1);
}

void cWindow::SetValue(int32_t value) { m_Value = value; }

int16_t cWindow::OnMove(int16_t, int16_t) { return 0; }
int16_t cWindow::OnMDown(int16_t, int16_t) { return 0; }
int16_t cWindow::OnMUp(int16_t, int16_t) { return 0; }
int16_t cWindow::OnRDown(int16_t, int16_t) { return 0; }
int16_t cWindow::OnRUp(int16_t, int16_t) { return 0; }
int16_t cWindow::OnRDrag(int16_t, int16_t) { return 0; }
int16_t cWindow::OnLDown(int16_t, int16_t) { return 0; }
int16_t cWindow::OnLUp(int16_t, int16_t) { return 0; }
int16_t cWindow::OnLDrag(int16_t, int16_t) { return 0; }
int16_t cWindow::OnLDbl(int16_t, int16_t) { return 0; }
int16_t cWindow::OnKey(int16_t) { return 0; }
int16_t cWindow::OnTimer(uint32_t) { return 0; }
int16_t cWindow::Draw() { return 0; }
int16_t cWindow::OnHover(bool) { return 0; }
int16_t cWindow::OnWheel(int16_t, int16_t, int16_t) { return 0; }
bool cWindow::WantsMove() { return false; }

int16_t cWindow::DrawTree() {
  Draw();
  // Only the children's own Draw is called, not their DrawTree, so deeper levels appear only if a
  // child draws them itself.
  for (cWindow* child = m_LastChild; child; child = child->m_Prev) child->Draw();
  // An overlay's Draw may add further overlays; index access survives the growth.
  for (size_t i = 0; i < m_Overlays.size(); ++i) m_Overlays[i]->Draw();
  m_Overlays.clear();
  return 0;
}

void cWindow::EnsureTextCapacity(int length) {
  if (length < 0) length = 0;
  int needed = length + 1;
  if (needed <= m_TextCapacity) return;
  // Rounds up to a multiple of 32: a length of 40 needs 41 bytes and gets 64. The largest capacity
  // is 65504, for 65503 characters.
  needed = (needed + 31) / 32 * 32;
  // The capacity is a 16-bit count: a larger text is refused and the old one kept.
  if (needed > 0xFFFF) return;
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(needed)));
  if (buffer == nullptr) return;
  buffer[0] = '\0';
  std::free(m_Text);
  m_Text = buffer;
  m_TextCapacity = static_cast<uint16_t>(needed);
}

// The child must not be in another list: its old links are overwritten, not undone.
void cWindow::AddChild(cWindow* child) {
  if (child == nullptr) return;
  child->m_Parent = this;
  child->m_Prev = nullptr;
  child->m_Next = m_FirstChild;
  if (m_FirstChild) m_FirstChild->m_Prev = child;
  m_FirstChild = child;
  if (m_LastChild == nullptr) m_LastChild = child;
}

// A window of another parent is left alone. Afterwards the caller owns the child.
void cWindow::RemoveChild(cWindow* child) {
  if (child == nullptr || child->m_Parent != this) return;
  linked_chain::unlink(m_FirstChild, m_LastChild, child, &cWindow::m_Next, &cWindow::m_Prev);
  child->m_Prev = child->m_Next = nullptr;
  child->m_Parent = nullptr;
}

void cWindow::BringToFront() {
  // RemoveChild clears m_Parent, so the parent is kept in a local for the AddChild that follows.
  cWindow* parent = m_Parent;
  if (parent == nullptr) return;
  parent->RemoveChild(this);
  parent->AddChild(this);
}

int cWindow::GetAbsX() const {
  int x = 0;
  for (const cWindow* w = this; w; w = w->m_Parent) x += w->m_X;
  return x;
}

int cWindow::GetAbsY() const {
  int y = 0;
  for (const cWindow* w = this; w; w = w->m_Parent) y += w->m_Y;
  return y;
}

bool cWindow::Contains(int x, int y) const {
  // Both edges are inclusive: at x 10 with width 5 the window covers 10 to 14, and a width of 0
  // covers nothing.
  return x >= m_X && x <= m_X + m_Width - 1 && y >= m_Y && y <= m_Y + m_Height - 1;
}

cWindow* cWindow::Hit(int x, int y, bool claiming) {
  if (!m_Visible || !m_Input || !Contains(x, y)) return nullptr;
  const int lx = x - m_X, ly = y - m_Y;
  for (cWindow* child = m_FirstChild; child; child = child->m_Next) {
    if (child->m_Input && child->m_Visible && child->Contains(lx, ly)) {
      cWindow* found = child->Hit(lx, ly, claiming);
      // Hit falls back to the child itself when nothing inside it matches. In a claiming test a
      // child without m_Click is then passed over and the older siblings get their turn, while a
      // clickable window inside that child still counts.
      if (found && (!claiming || found->m_Click)) return found;
    }
    // A modal child hides every older sibling, also outside its own rectangle.
    if (child->m_Modal) break;
  }
  return this;
}

cWindow* cWindow::HitTest(int x, int y) { return Hit(x, y, true); }

cWindow* cWindow::HitTestPlain(int x, int y) { return Hit(x, y, false); }

// The result tells only whether this window has its own handler. What the handler returned is
// dropped, and an event taken by a parent's handler still gives false here.
bool cWindow::SendEvent(WidgetEvent* event) {
  if (m_Handler) {
    m_Handler(event);
    return true;
  }
  if (m_Parent) m_Parent->SendEvent(event);
  return false;
}

void cWindow::AddOverlay(cWindow* window) {
  for (cWindow* w : m_Overlays)
    if (w == window) return;
  m_Overlays.push_back(window);
}
