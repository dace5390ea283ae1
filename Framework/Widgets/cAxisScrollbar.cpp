/*
 * Implements hit testing, dragging, arrow keys and drawing for a scroll bar on either axis. The
 * template flag picks which coordinate runs along the bar, and the shared arithmetic is left to
 * cScrollbar. The thumb position is kept in parent coordinates, so Own() is subtracted wherever an
 * offset within the bar is needed.
 */
#include "Framework/Widgets/cAxisScrollbar.h"

#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/WidgetAssetLookup.h"

template <bool kHorizontal>
int16_t cAxisScrollbar<kHorizontal>::HitPart(int16_t x, int16_t y) {
  // x and y are relative to the bar and the far edges are excluded: a width of 200 accepts 0 to
  // 199.
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return kPartNone;
  return PartAlong(kHorizontal ? x : y, Thickness(), Length(), m_ThumbPos - Own());
}

template <bool kHorizontal>
void cAxisScrollbar<kHorizontal>::PlaceThumb() {
  m_ThumbPos = ThumbAlong(Own(), Thickness(), Length());
}

template <bool kHorizontal>
int16_t cAxisScrollbar<kHorizontal>::OnLDrag(int16_t x, int16_t y) {
  m_LastX = x;
  m_LastY = y;
  m_PartUnder = HitPart(x, y);
  // The drag distance is measured from the press point, not from the last event: pressed at 40 and
  // now at 55 gives 15.
  if (m_PressedPart == kPartThumb) DragAlong(kHorizontal ? x - m_PressX : y - m_PressY, Thickness(), Length());
  return 0;
}

template <bool kHorizontal>
int16_t cAxisScrollbar<kHorizontal>::OnKey(int16_t code) {
  if (m_ArrowKeys) {
    if (code == (kHorizontal ? KEY_LEFT : KEY_UP)) {
      StepBack();
      return 1;
    }
    if (code == (kHorizontal ? KEY_RIGHT : KEY_DOWN)) {
      StepForward();
      return 1;
    }
  }
  // Arrow keys of the other axis also end up here.
  return cScrollbar::OnKey(code);
}

template <bool kHorizontal>
int16_t cAxisScrollbar<kHorizontal>::Draw() {
  if (!m_Visible || m_Background == nullptr) return 0;
  const int x = GetAbsX(), y = GetAbsY();
  const int b = m_ButtonSize;
  // Where a piece starting at offset s along the long axis is drawn.
  const auto atX = [&](int s) { return kHorizontal ? x + s : x; };
  const auto atY = [&](int s) { return kHorizontal ? y : y + s; };
  // The background fills only the space between the arrows: with length 200 and b 20 it starts at
  // 20 and is 160 long, and the increase arrow starts at 180.
  if (kHorizontal)
    DrawGraphic(m_Background, x + b, y, m_Width - 2 * b, m_Height);
  else
    DrawGraphic(m_Background, x, y + b, m_Width, m_Height - 2 * b);

  // Unlike the vertical bar, a disabled horizontal bar never shows its arrows pressed.
  const bool pressable = m_Input || !kHorizontal;
  cGraphicAsset* dec = m_DecGrayed;
  if (m_PressedPart == kPartDecrease && pressable)
    dec = m_DecPressed;
  else if (m_Position > m_Min && m_Input)
    dec = m_DecActive;
  DrawGraphic(dec, x, y, b, b);

  cGraphicAsset* inc = m_IncGrayed;
  if (m_PressedPart == kPartIncrease && pressable)
    inc = m_IncPressed;
  else if (m_Position < m_Max && m_Input)
    inc = m_IncActive;
  DrawGraphic(inc, atX(Length() - b), atY(Length() - b), b, b);

  if (m_State != 3 && m_Input) DrawGraphic(m_Thumb, atX(m_ThumbPos - Own()), atY(m_ThumbPos - Own()), b, b);
  return 0;
}

// The member bodies live in this file and the header declares both instantiations extern, so
// without these lines the two bars would not link.
template class cAxisScrollbar<true>;
template class cAxisScrollbar<false>;
