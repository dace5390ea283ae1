/*
 * Lays a scroll bar out from top to bottom and draws it. Hit tests, thumb placing and drags are
 * reduced to the y axis and passed to the base class's PartAlong, ThumbAlong and DragAlong, with
 * the width as thickness and the height as length. PlaceThumb writes m_ThumbPos, which HitPart and
 * Draw read. It is kept in the parent's coordinates, so both subtract m_Y.
 */
#include "Framework/Widgets/cVerticalScrollbar.h"

#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/WidgetAssetLookup.h"

// The thumb starts just under the top button, whose hit length is the bar's width: y 50 and width
// 16 would give 66.
cVerticalScrollbar::cVerticalScrollbar() { m_ThumbPos = static_cast<int16_t>(m_Y + m_Width); }

cVerticalScrollbar::cVerticalScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                                       int16_t buttonSize, int32_t minimum, int32_t maximum, int32_t page,
                                       bool arrowKeys, bool pageKeys, bool homeEndKeys, cGraphicAsset* background,
                                       cGraphicAsset* thumb, cGraphicAsset* decActive, cGraphicAsset* decPressed,
                                       cGraphicAsset* decGrayed, cGraphicAsset* incActive, cGraphicAsset* incPressed,
                                       cGraphicAsset* incGrayed)
    : cScrollbar(id, x, y, width, height, buttonSize, minimum, maximum, page, arrowKeys, pageKeys, homeEndKeys,
                 background, thumb, decActive, decPressed, decGrayed, incActive, incPressed, incGrayed) {
  // Set in this body because a virtual call made while the base constructor runs does not reach
  // this class's PlaceThumb.
  m_ThumbPos = static_cast<int16_t>(m_Y + m_Width);
}

cVerticalScrollbar::cVerticalScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                                       int16_t buttonSize, int32_t minimum, int32_t maximum, int32_t page,
                                       bool arrowKeys, bool pageKeys, bool homeEndKeys, const char* background,
                                       const char* thumb, const char* decActive, const char* decPressed,
                                       const char* decGrayed, const char* incActive, const char* incPressed,
                                       const char* incGrayed)
    : cScrollbar(id, x, y, width, height, buttonSize, minimum, maximum, page, arrowKeys, pageKeys, homeEndKeys,
                 background, thumb, decActive, decPressed, decGrayed, incActive, incPressed, incGrayed) {
  m_ThumbPos = static_cast<int16_t>(m_Y + m_Width);
}

cVerticalScrollbar::~cVerticalScrollbar() {}

int16_t cVerticalScrollbar::HitPart(int16_t x, int16_t y) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return kPartNone;
  return PartAlong(y, m_Width, m_Height, m_ThumbPos - m_Y);
}

// The result includes m_Y, so a bar that has moved needs this again before the next hit test or
// draw.
void cVerticalScrollbar::PlaceThumb() { m_ThumbPos = ThumbAlong(m_Y, m_Width, m_Height); }

int16_t cVerticalScrollbar::OnLDrag(int16_t x, int16_t y) {
  m_LastX = x;
  m_LastY = y;
  m_PartUnder = HitPart(x, y);
  // The distance runs from m_PressY, not from the last move, so it is the whole drag so far. It is
  // passed on even when the pointer has left the bar and m_PartUnder is kPartNone.
  if (m_PressedPart == kPartThumb) DragAlong(y - m_PressY, m_Width, m_Height);
  return 0;
}

int16_t cVerticalScrollbar::OnKey(int16_t code) {
  if (m_ArrowKeys) {
    if (code == KEY_UP) {
      StepBack();
      return 1;
    }
    if (code == KEY_DOWN) {
      StepForward();
      return 1;
    }
  }
  // Arrow keys reach the base too when m_ArrowKeys is off.
  return cScrollbar::OnKey(code);
}

int16_t cVerticalScrollbar::Draw() {
  // Without a background the buttons and the thumb are left out too.
  if (!m_Visible || m_Background == nullptr) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  const int b = m_ButtonSize;
  // The track is what the two buttons leave: height 200 and button size 16 give 168 pixels from y
  // + 16.
  DrawGraphic(m_Background, x, y + b, m_Width, m_Height - 2 * b);

  // Pressed wins over the other two pictures; active needs room to move and m_Input set; what
  // remains is grayed.
  cGraphicAsset* dec = m_DecGrayed;
  if (m_PressedPart == kPartDecrease) dec = m_DecPressed;
  else if (m_Position > m_Min && m_Input) dec = m_DecActive;
  DrawGraphic(dec, x, y, b, b);

  cGraphicAsset* inc = m_IncGrayed;
  if (m_PressedPart == kPartIncrease) inc = m_IncPressed;
  else if (m_Position < m_Max && m_Input) inc = m_IncActive;
  DrawGraphic(inc, x, y + m_Height - b, b, b);

  if (m_State != 3 && m_Input) DrawGraphic(m_Thumb, x, y + (m_ThumbPos - m_Y), b, b);
  return 0;
}
