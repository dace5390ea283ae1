/*
 * Runs a top-level HUD window: it registers itself with the manager, owns its child widgets, and
 * can slide across the screen over time. Now stamps the start of a slide, Update moves the panel
 * along it, and while it lasts OnMouse refuses the mouse and DrawPanel applies the slide's clip.
 * The mouse goes to the children first and then to the panel's own idle, hover and pressed states,
 * while drawing goes from the panel's images to its children. m_shown holds the wanted visibility
 * and m_visible the current one; they differ while a hidden panel finishes its slide.
 */
#include "Game/Hud/cFloatingPanel.h"

#include <cstring>

#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingManager.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Reads the alpha byte of one texel of the top level; false (transparent) when the texel lies
// outside the texture or the texture cannot be read, so that a piece whose source rectangle
// reaches past its texture never reads beyond the locked rows.
bool OpaqueTexel(IDirect3DTexture9* texture, int32_t u, int32_t v) {
  D3DSURFACE_DESC desc;
  if (FAILED(texture->GetLevelDesc(0, &desc))) return false;
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return false;
  if (u < 0 || v < 0 || u >= static_cast<int32_t>(desc.Width) || v >= static_cast<int32_t>(desc.Height)) return false;
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits) return false;
  uint32_t texel = 0;
  // Rows are stepped by Pitch, since a locked row can be longer than width * 4 bytes.
  std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(v) * locked.Pitch + u * 4, 4);
  texture->UnlockRect(0);
  return (texel >> 24) != 0;
}

}  // namespace

int32_t cFloatingPanel::Now() { return static_cast<int32_t>(timeGetTime()); }

// These anchors measure x from the right edge of the 1024-wide screen: x -200 becomes 824.
int16_t cFloatingPanel::AnchorX(int32_t anchor, int16_t x) {
  return anchor == 4 || anchor == 6 || anchor == 12 ? static_cast<int16_t>(x + 1024) : x;
}

int16_t cFloatingPanel::AnchorY(int32_t anchor, int16_t y) {
  return anchor == 8 || anchor == 9 || anchor == 12 ? static_cast<int16_t>(y + 768) : y;
}

cFloatingPanel::cFloatingPanel(int32_t position, int16_t width, int16_t height, int32_t anchor)
    : cFloatingButton(position, width, height), m_anchor(anchor) {
  m_id = -1;
  m_mouseState = kStateIdle;
  m_clickCallback = nullptr;
  // AddPanel returns 0 when it refuses the panel, and the destructor then has nothing to
  // unregister.
  m_registered = cFloatingManager::GetInstance()->AddPanel(this);
  m_position = PackPosition(AnchorX(anchor, X()), AnchorY(anchor, Y()));
}

cFloatingPanel::~cFloatingPanel() {
  if (m_registered) Unregister();
  DeleteChildren();
}

// On success the panel owns the child and overwrites its m_id with the slot index, which HoverOnly
// then reports to the callback. On -1 the child stays with the caller.
int16_t cFloatingPanel::AddChild(cFloatingObject* child) {
  if (!child || m_childCount >= kMaxChildren) return -1;
  const int16_t index = m_childCount++;
  m_children[index] = child;
  child->m_parent = this;
  child->m_id = index;
  return index;
}

void cFloatingPanel::DeleteChildren() {
  for (cFloatingObject*& child : m_children) {
    delete child;
    child = nullptr;
  }
  m_childCount = 0;
}

void cFloatingPanel::SetPriority(int16_t priority) {
  m_priority = priority;
  cFloatingManager::GetInstance()->SortPanels();
}

void cFloatingPanel::Unregister() {
  if (cFloatingManager::HasInstance()) cFloatingManager::GetInstance()->RemovePanel(this);
  m_registered = 0;
}

void cFloatingPanel::Show() {
  m_shown = 1;
  m_visible = 1;
}

void cFloatingPanel::Hide() {
  m_shown = 0;
  // A sliding panel stays visible until its slide is over; Update then clears m_visible.
  if (!m_slide.active) m_visible = 0;
}

void cFloatingPanel::Slide(int32_t from, int32_t to, int32_t duration, const int16_t* clip) {
  const int16_t fromX = AnchorX(m_anchor, PositionX(from)), fromY = AnchorY(m_anchor, PositionY(from));
  m_slide.active = 1;
  m_slide.targetX = AnchorX(m_anchor, PositionX(to));
  m_slide.targetY = AnchorY(m_anchor, PositionY(to));
  m_slide.startX = fromX;
  m_slide.startY = fromY;
  m_position = PackPosition(fromX, fromY);
  m_slide.startTime = Now();
  m_slide.endTime = m_slide.startTime + duration;
  // DrawPanel reads a clip[0] of -1 as no clip, so a real clip cannot start at x -1.
  for (int i = 0; i < 4; ++i) m_slide.clip[i] = clip ? clip[i] : -1;
  if (!clip) m_slide.clip[0] = -1;
  m_visible = 1;
}

// One opaque texel in a piece is enough to stop the mouse, but a piece reached earlier that has no
// loaded texture makes the point transparent.
bool cFloatingPanel::IsTransparentAt(int32_t position) const {
  if (m_images.size() == 0 || m_clickThrough) return true;
  if (m_width <= 0 || m_height <= 0) return true;
  const int32_t dx = PositionX(position) - X(), dy = PositionY(position) - Y();
  cFloatingManager* manager = cFloatingManager::GetInstance();
  for (int i = 0; i < m_images.size(); ++i) {
    const cFloatingImage& image = m_images[i];
    cVorlTexture* texture = manager->GetTexture(image.texture);
    if (!texture || !texture->GetTexture()) return true;
    // Treats the piece as stretched over the whole panel: 50 pixels into a panel 200 wide, a
    // source 64 wide gives an offset of 50 * 64 / 200 = 16.
    const int32_t u = image.sourceX + dx * image.sourceWidth / m_width;
    const int32_t v = image.sourceY + dy * image.sourceHeight / m_height;
    if (OpaqueTexel(texture->GetTexture(), u, v)) return false;
  }
  return true;
}

bool cFloatingPanel::OnMouse(int32_t position, int32_t button) {
  if (!m_visible || m_slide.active || !m_mouseEnabled) return false;
  const int32_t x = PositionX(position), y = PositionY(position);
  const bool inside = x > X() && x < X() + m_width && y > Y() && y < Y() + m_height;
  // Outside, children see (-1, -1), so that they always get their leave callbacks.
  const int32_t childPosition =
      inside ? PackPosition(static_cast<int16_t>(x - X()), static_cast<int16_t>(y - Y())) : PackPosition(-1, -1);
  // Last child first, the reverse of the drawing order, so that the topmost child gets the mouse.
  for (int i = m_childCount - 1; i >= 0; --i)
    if (m_children[i]) m_children[i]->OnMouse(childPosition, button);

  cFloatingManager* manager = cFloatingManager::GetInstance();
  bool claimed = inside && manager->m_mouseTaken;
  if (!claimed && inside && m_images.size() > 0 && manager->GetTexture(m_images[0].texture) &&
      !IsTransparentAt(position)) {
    manager->m_mouseTaken = 1;
    claimed = true;
  }
  if (claimed) {
    const int32_t held = m_mouseState - kStateLeft + 1;
    // A pass makes at most one step: a button already down on entry is reported as a press only in
    // the next pass, and changing from left to right releases left first and presses right one
    // pass later.
    if (m_mouseState == kStateIdle) {
      if (m_hoverCallback) m_hoverCallback(m_id, 1);
      m_mouseState = kStateHover;
    } else if (m_mouseState == kStateHover) {
      if (button >= 1 && button <= 3) {
        if (m_clickCallback) m_clickCallback(m_id, 1, button);
        m_mouseState = static_cast<int16_t>(kStateLeft + button - 1);
      }
    } else if (button != held) {
      if (m_clickCallback) m_clickCallback(m_id, 0, held);
      m_mouseState = kStateHover;
    }
  } else {
    // Leaving while pressed calls only the hover callback, not the click callback.
    if (m_mouseState != kStateIdle && m_hoverCallback) m_hoverCallback(m_id, 0);
    m_mouseState = kStateIdle;
  }
  return m_mouseState != kStateIdle;
}

void cFloatingPanel::Update(uint32_t now) {
  if (m_shown)
    m_visible = 1;
  else if (!m_slide.active)
    m_visible = 0;
  if (!m_visible) return;
  // Children fill the slots from the first on: the rest are empty.
  for (int i = 0; i < m_childCount; ++i)
    if (m_children[i]) m_children[i]->Update(now);
  if (!m_slide.active) return;
  // The + 1 gives a zero duration a span of 1. With a duration of 199 the span is 200, so after 50
  // ms the slide is at 25 percent.
  const int64_t span = static_cast<int64_t>(m_slide.endTime) + 1 - m_slide.startTime;
  int64_t percent = span > 0 ? (static_cast<int64_t>(static_cast<int32_t>(now)) - m_slide.startTime) * 100 / span : 100;
  if (percent > 100) percent = 100;
  if (percent < 0) percent = 0;
  const int32_t x = m_slide.startX + (m_slide.targetX - m_slide.startX) * static_cast<int32_t>(percent) / 100;
  const int32_t y = m_slide.startY + (m_slide.targetY - m_slide.startY) * static_cast<int32_t>(percent) / 100;
  m_position = PackPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
  if (percent >= 100) m_slide.active = 0;
}

void cFloatingPanel::DrawPanel(int32_t offset) {
  if (!m_visible) return;
  const int32_t origin =
      PackPosition(static_cast<int16_t>(PositionX(offset) + X()), static_cast<int16_t>(PositionY(offset) + Y()));
  const int16_t* clip = m_slide.active && m_slide.clip[0] != -1 ? m_slide.clip : nullptr;
  // The graphic's Draw adds the panel's position itself, so it takes the offset, while the
  // children take the origin.
  cFloatingGraphic::Draw(offset, clip);
  for (int i = 0; i < m_childCount; ++i)
    if (m_children[i]) m_children[i]->Draw(origin, clip);
  // Flushed per panel, before the manager draws the next one, which may lie on top.
  if (cFontSystem::HasInstance()) cFontSystem::GetInstance()->FlushText();
}
