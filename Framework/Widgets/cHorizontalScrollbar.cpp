/*
 * Lays the shared scrollbar behaviour of cScrollbar out along the x axis. Hit tests, thumb
 * placement and drags pass the bar's height and width to the base class's helpers, which work
 * along one axis, while drawing sizes the arrows and thumb by m_ButtonSize. m_ThumbPos is counted
 * in the same coordinates as m_X, so code that needs a place within the bar subtracts m_X first.
 */
#include "Framework/Widgets/cHorizontalScrollbar.h"

#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/WidgetAssetLookup.h"

// Puts the thumb one bar height in from the left edge, its place until PlaceThumb works out
// another.
cHorizontalScrollbar::cHorizontalScrollbar() { m_ThumbPos = static_cast<int16_t>(m_X + m_Height); }

cHorizontalScrollbar::cHorizontalScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                                       int16_t buttonSize, int32_t minimum, int32_t maximum, int32_t page,
                                       bool arrowKeys, bool pageKeys, bool homeEndKeys, cGraphicAsset* background,
                                       cGraphicAsset* thumb, cGraphicAsset* decActive, cGraphicAsset* decPressed,
                                       cGraphicAsset* decGrayed, cGraphicAsset* incActive, cGraphicAsset* incPressed,
                                       cGraphicAsset* incGrayed)
    : cScrollbar(id, x, y, width, height, buttonSize, minimum, maximum, page, arrowKeys, pageKeys, homeEndKeys,
                 background, thumb, decActive, decPressed, decGrayed, incActive, incPressed, incGrayed) {
  m_ThumbPos = static_cast<int16_t>(m_X + m_Height);
}

cHorizontalScrollbar::cHorizontalScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                                       int16_t buttonSize, int32_t minimum, int32_t maximum, int32_t page,
                                       bool arrowKeys, bool pageKeys, bool homeEndKeys, const char* background,
                                       const char* thumb, const char* decActive, const char* decPressed,
                                       const char* decGrayed, const char* incActive, const char* incPressed,
                                       const char* incGrayed)
    : cScrollbar(id, x, y, width, height, buttonSize, minimum, maximum, page, arrowKeys, pageKeys, homeEndKeys,
                 background, thumb, decActive, decPressed, decGrayed, incActive, incPressed, incGrayed) {
  m_ThumbPos = static_cast<int16_t>(m_X + m_Height);
}

cHorizontalScrollbar::~cHorizontalScrollbar() {}

// The right and bottom edges are outside: in a bar 200 wide, x 199 can hit a part and x 200
// cannot.
int16_t cHorizontalScrollbar::HitPart(int16_t x, int16_t y) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return kPartNone;
  return PartAlong(x, m_Height, m_Width, m_ThumbPos - m_X);
}

void cHorizontalScrollbar::PlaceThumb() { m_ThumbPos = ThumbAlong(m_X, m_Height, m_Width); }

// The part under the pointer is refreshed on every drag, but only a drag that began on the thumb
// scrolls. It passes on the whole distance from the press point, not the step since the last move.
int16_t cHorizontalScrollbar::OnLDrag(int16_t x, int16_t y) {
  m_LastX = x;
  m_LastY = y;
  m_PartUnder = HitPart(x, y);
  if (m_PressedPart == kPartThumb) DragAlong(x - m_PressX, m_Height, m_Width);
  return 0;
}

// Left and Right are used up here only when arrow keys are enabled; otherwise they go on to the
// base class like other keys.
int16_t cHorizontalScrollbar::OnKey(int16_t code) {
  if (m_ArrowKeys) {
    if (code == KEY_LEFT) {
      StepBack();
      return 1;
    }
    if (code == KEY_RIGHT) {
      StepForward();
      return 1;
    }
  }
  return cScrollbar::OnKey(code);
}

int16_t cHorizontalScrollbar::Draw() {
  if (!m_Visible || m_Background == nullptr) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  const int b = m_ButtonSize;
  DrawGraphic(m_Background, x + b, y, m_Width - 2 * b, m_Height);

  // Unlike the vertical bar, a disabled horizontal bar never shows its arrows pressed.
  cGraphicAsset* dec = m_DecGrayed;
  // A pressed arrow shows as pressed even at the end of the range. Otherwise it is grey once there
  // is nothing left that way: with a range of 0 to 10 and position 0, the left arrow is grey and
  // the right one active.
  if (m_PressedPart == kPartDecrease && m_Input) dec = m_DecPressed;
  else if (m_Position > m_Min && m_Input) dec = m_DecActive;
  DrawGraphic(dec, x, y, b, b);

  cGraphicAsset* inc = m_IncGrayed;
  if (m_PressedPart == kPartIncrease && m_Input) inc = m_IncPressed;
  else if (m_Position < m_Max && m_Input) inc = m_IncActive;
  DrawGraphic(inc, x + m_Width - b, y, b, b);

  // Moves the thumb from the parent's coordinates to the screen: with m_X 100, m_ThumbPos 116 and
  // the bar at screen x 300, it is drawn at 316. A disabled bar, or one in state 3, shows no
  // thumb.
  if (m_State != 3 && m_Input) DrawGraphic(m_Thumb, x + (m_ThumbPos - m_X), y, b, b);
  return 0;
}
