// The geometry both scroll bars share, stated once for either axis: the decrease arrow at the start
// of the long axis, the increase arrow at its end, the thumb between them. The bar's thickness is
// the hit size of the arrows and the thumb. cHorizontalScrollbar and cVerticalScrollbar only pick
// the axis.
#pragma once

#include "Framework/Widgets/cScrollbar.h"

template <bool kHorizontal>
class cAxisScrollbar : public cScrollbar {
public:
  using cScrollbar::cScrollbar;

  int16_t OnLDrag(int16_t x, int16_t y) override;
  int16_t OnKey(int16_t code) override;
  int16_t Draw() override;
  int16_t HitPart(int16_t x, int16_t y) override;
  void PlaceThumb() override;

  // The thumb's leading edge, in the parent's coordinates like the bar's own position.
  int16_t m_ThumbPos = static_cast<int16_t>(Own() + Thickness());

private:
  // The bar's own position along the long axis, its thickness across it and its length along it.
  int Own() const { return kHorizontal ? m_X : m_Y; }
  int Thickness() const { return kHorizontal ? m_Height : m_Width; }
  int Length() const { return kHorizontal ? m_Width : m_Height; }
};

extern template class cAxisScrollbar<true>;
extern template class cAxisScrollbar<false>;
