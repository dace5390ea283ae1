// A scroll bar laid out vertical: the decrease arrow on top, the increase arrow at the bottom,
// the thumb between them. Its thickness is the hit size of the arrows and the thumb.
#pragma once

#include "Framework/Widgets/cScrollbar.h"

class cVerticalScrollbar : public cScrollbar {
public:
  cVerticalScrollbar();
  cVerticalScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t buttonSize,
                     int32_t minimum, int32_t maximum, int32_t page, bool arrowKeys, bool pageKeys, bool homeEndKeys,
                     cGraphicAsset* background, cGraphicAsset* thumb, cGraphicAsset* decActive,
                     cGraphicAsset* decPressed, cGraphicAsset* decGrayed, cGraphicAsset* incActive,
                     cGraphicAsset* incPressed, cGraphicAsset* incGrayed);
  cVerticalScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t buttonSize,
                     int32_t minimum, int32_t maximum, int32_t page, bool arrowKeys, bool pageKeys, bool homeEndKeys,
                     const char* background, const char* thumb, const char* decActive, const char* decPressed,
                     const char* decGrayed, const char* incActive, const char* incPressed, const char* incGrayed);
  ~cVerticalScrollbar() override;

  int16_t OnLDrag(int16_t x, int16_t y) override;
  int16_t OnKey(int16_t code) override;
  int16_t Draw() override;
  int16_t HitPart(int16_t x, int16_t y) override;
  void PlaceThumb() override;

  // The thumb's leading edge, in the parent's coordinates like the bar's own position.
  int16_t m_ThumbPos;
};
