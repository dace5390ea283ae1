// A position within a range that the user changes with two arrow buttons, the track on either
// side of a thumb, the thumb itself, the wheel and optional keys. This base class knows no
// geometry and draws nothing: cVerticalScrollbar and cHorizontalScrollbar give it one. A list
// box may own the bar; the bar then scrolls it, and the list sets the bar's range and value.
#pragma once

#include <cstdint>

#include "Framework/Core/cWindow.h"

class cGraphicAsset;
class cListBox;

class cScrollbar : public cWindow {
public:
  // The parts along the bar's long axis, as HitPart returns them.
  enum {
    kPartNone = -1,
    kPartDecrease = 0,
    kPartPageBack = 1,
    kPartThumb = 2,
    kPartPageForward = 3,
    kPartIncrease = 4
  };

  cScrollbar();
  cScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t buttonSize, int32_t minimum,
             int32_t maximum, int32_t page, bool arrowKeys, bool pageKeys, bool homeEndKeys, cGraphicAsset* background,
             cGraphicAsset* thumb, cGraphicAsset* decActive, cGraphicAsset* decPressed, cGraphicAsset* decGrayed,
             cGraphicAsset* incActive, cGraphicAsset* incPressed, cGraphicAsset* incGrayed);
  cScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t buttonSize, int32_t minimum,
             int32_t maximum, int32_t page, bool arrowKeys, bool pageKeys, bool homeEndKeys, const char* background,
             const char* thumb, const char* decActive, const char* decPressed, const char* decGrayed,
             const char* incActive, const char* incPressed, const char* incGrayed);
  ~cScrollbar() override;

  // Clamped into the range; moves the thumb and tells nobody.
  void SetValue(int32_t value) override;
  int16_t OnLDown(int16_t x, int16_t y) override;
  int16_t OnLUp(int16_t x, int16_t y) override;
  int16_t OnKey(int16_t code) override;
  int16_t OnTimer(uint32_t time) override;
  int16_t OnWheel(int16_t x, int16_t y, int16_t delta) override;

  // Local point to part; none in the base class.
  virtual int16_t HitPart(int16_t x, int16_t y);
  virtual void PlaceThumb();

  // A maximum not above the minimum becomes minimum + 1. A negative page hint gives an unset
  // page step a tenth of the range; the position is left as it is.
  void SetRange(int32_t minimum, int32_t maximum, int32_t pageHint);
  void SetPage(int32_t step) { m_Page = step; }
  void SetKeyFlags(bool arrows, bool pageKeys, bool homeEndKeys);
  void StepForward();
  void StepBack();
  void PageForward();
  void PageBack();
  // The list follows the bar and keeps the bar's range and value up to date.
  void SetOwnerList(cListBox* list);

  cGraphicAsset* m_Background;
  cGraphicAsset* m_Thumb;
  cGraphicAsset* m_DecActive;
  cGraphicAsset* m_DecPressed;
  cGraphicAsset* m_DecGrayed;
  cGraphicAsset* m_IncActive;
  cGraphicAsset* m_IncPressed;
  cGraphicAsset* m_IncGrayed;
  int16_t m_Id;
  int32_t m_Position;
  int32_t m_Min;
  int32_t m_Max;
  int32_t m_Page;  // negative: not set yet
  int16_t m_ButtonSize;
  int16_t m_PressedPart;
  int16_t m_PartUnder;
  uint8_t m_ArrowKeys;
  uint8_t m_PageKeys;
  uint8_t m_HomeEndKeys;
  int32_t m_PressPosition;
  int16_t m_PressX, m_PressY;
  int16_t m_LastX, m_LastY;
  cListBox* m_OwnerList;

protected:
  // Sends the position as a scroll event, then scrolls the owner list to it.
  void Notify();
  // The page step, made a tenth of the range first when it is not set.
  int32_t PageStep();
  // Position and step moves go through here: clamp, place the thumb.
  void MoveTo(int64_t position);

  // Shared by the two geometries, along the long axis: s the local coordinate, thickness T,
  // length L, thumb start relative to the bar.
  static int16_t PartAlong(int s, int thickness, int length, int thumbStart);
  // The thumb's leading edge in the parent's coordinates; own the bar's own x or y.
  int16_t ThumbAlong(int own, int thickness, int length) const;
  // Thumb drag by d pixels along a track of length - 2 x thickness.
  void DragAlong(int d, int thickness, int length);

private:
  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t buttonSize, int32_t minimum,
            int32_t maximum, int32_t page, bool arrowKeys, bool pageKeys, bool homeEndKeys,
            cGraphicAsset* const graphics[8]);
};
