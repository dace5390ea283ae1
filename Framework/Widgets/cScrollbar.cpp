/*
 * Holds a position between m_Min and m_Max and changes it on presses, wheel and keys, reporting
 * each such step through Notify. SetValue and MoveTo clamp and place the thumb but send nothing,
 * so a list can mirror its top line into the bar without a loop. OnLDown records the pressed part
 * and OnTimer repeats its step. HitPart and PlaceThumb do nothing in this class; PartAlong,
 * ThumbAlong and DragAlong do the geometry along one axis, given as plain numbers.
 */
#include "Framework/Widgets/cScrollbar.h"

#include <cstdint>

#include "Framework/Core/RootWindow.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Framework/Widgets/cListBox.h"

namespace {

// Takes 64 bits so that a sum just outside the 32-bit range arrives intact and is clamped instead
// of wrapping.
int32_t Clamp(int64_t v, int32_t lo, int32_t hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return static_cast<int32_t>(v);
}

}  // namespace

cScrollbar::cScrollbar() {
  cGraphicAsset* const none[8] = {};
  Init(0, 0, 0, 0, 0, 0, 0, 1, 1, false, false, false, none);
}

cScrollbar::cScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t buttonSize,
                       int32_t minimum, int32_t maximum, int32_t page, bool arrowKeys, bool pageKeys, bool homeEndKeys,
                       cGraphicAsset* background, cGraphicAsset* thumb, cGraphicAsset* decActive,
                       cGraphicAsset* decPressed, cGraphicAsset* decGrayed, cGraphicAsset* incActive,
                       cGraphicAsset* incPressed, cGraphicAsset* incGrayed) {
  cGraphicAsset* const graphics[8] = {background, thumb,     decActive,  decPressed,
                                      decGrayed,  incActive, incPressed, incGrayed};
  Init(id, x, y, width, height, buttonSize, minimum, maximum, page, arrowKeys, pageKeys, homeEndKeys, graphics);
}

cScrollbar::cScrollbar(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t buttonSize,
                       int32_t minimum, int32_t maximum, int32_t page, bool arrowKeys, bool pageKeys, bool homeEndKeys,
                       const char* background, const char* thumb, const char* decActive, const char* decPressed,
                       const char* decGrayed, const char* incActive, const char* incPressed, const char* incGrayed) {
  cGraphicAsset* const graphics[8] = {FindGraphicAsset(background), FindGraphicAsset(thumb),
                                      FindGraphicAsset(decActive),  FindGraphicAsset(decPressed),
                                      FindGraphicAsset(decGrayed),  FindGraphicAsset(incActive),
                                      FindGraphicAsset(incPressed), FindGraphicAsset(incGrayed)};
  Init(id, x, y, width, height, buttonSize, minimum, maximum, page, arrowKeys, pageKeys, homeEndKeys, graphics);
}

cScrollbar::~cScrollbar() {}

void cScrollbar::Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t buttonSize,
                      int32_t minimum, int32_t maximum, int32_t page, bool arrowKeys, bool pageKeys, bool homeEndKeys,
                      cGraphicAsset* const graphics[8]) {
  m_State = 0;
  m_Input = true;
  m_Click = true;
  m_Id = id;
  m_Position = minimum;
  m_Min = minimum;
  m_Max = maximum;
  m_Page = page;
  m_ButtonSize = buttonSize;
  m_PressedPart = kPartNone;
  m_PartUnder = kPartNone;
  m_ArrowKeys = arrowKeys ? 1 : 0;
  m_PageKeys = pageKeys ? 1 : 0;
  m_HomeEndKeys = homeEndKeys ? 1 : 0;
  m_PressPosition = 0;
  m_PressX = m_PressY = 0;
  m_LastX = m_LastY = 0;
  SetSize(width, height);
  SetPos(x, y);
  // The index order is a contract with the constructors, which fill the array in this same
  // sequence.
  m_Background = graphics[0];
  m_Thumb = graphics[1];
  m_DecActive = graphics[2];
  m_DecPressed = graphics[3];
  m_DecGrayed = graphics[4];
  m_IncActive = graphics[5];
  m_IncPressed = graphics[6];
  m_IncGrayed = graphics[7];
  m_OwnerList = nullptr;
}

void cScrollbar::SetValue(int32_t value) {
  m_Position = Clamp(value, m_Min, m_Max);
  PlaceThumb();
}

// Like SetValue, but wide enough for a step past either end of the 32-bit range.
void cScrollbar::MoveTo(int64_t position) {
  m_Position = Clamp(position, m_Min, m_Max);
  PlaceThumb();
}

// With no part reported, a press takes no capture and OnTimer repeats nothing.
int16_t cScrollbar::HitPart(int16_t, int16_t) { return kPartNone; }

void cScrollbar::PlaceThumb() {}

// The position is not clamped to the new range here; cListBox::UpdateScrollbar follows with
// SetValue, which does that.
void cScrollbar::SetRange(int32_t minimum, int32_t maximum, int32_t pageHint) {
  m_Min = minimum;
  // The thumb divides by the range, so an empty or reversed range is widened to one step.
  m_Max = maximum > minimum ? maximum : Clamp(static_cast<int64_t>(minimum) + 1, INT32_MIN, INT32_MAX);
  if (pageHint < 0 && m_Page < 0) PageStep();
  PlaceThumb();
}

void cScrollbar::SetKeyFlags(bool arrows, bool pageKeys, bool homeEndKeys) {
  m_ArrowKeys = arrows ? 1 : 0;
  m_PageKeys = pageKeys ? 1 : 0;
  m_HomeEndKeys = homeEndKeys ? 1 : 0;
}

int32_t cScrollbar::PageStep() {
  // A negative page size means not yet decided. It becomes a tenth of the range, at least 1, and
  // is then kept: 0 to 250 gives 25, 0 to 6 gives 1.
  if (m_Page < 0) {
    const int64_t tenth = (static_cast<int64_t>(m_Max) - m_Min) / 10;
    m_Page = tenth < 1 ? 1 : static_cast<int32_t>(tenth);
  }
  return m_Page;
}

void cScrollbar::StepForward() {
  MoveTo(static_cast<int64_t>(m_Position) + 1);
  Notify();
}

void cScrollbar::StepBack() {
  MoveTo(static_cast<int64_t>(m_Position) - 1);
  Notify();
}

void cScrollbar::PageForward() {
  const int32_t step = PageStep();
  MoveTo(static_cast<int64_t>(m_Position) + step);
  Notify();
}

void cScrollbar::PageBack() {
  const int32_t step = PageStep();
  MoveTo(static_cast<int64_t>(m_Position) - step);
  Notify();
}

// Links both ways: the bar scrolls the list, and the list sets the bar's range and value.
void cScrollbar::SetOwnerList(cListBox* list) {
  m_OwnerList = list;
  if (list) list->AttachScrollbar(this);
}

void cScrollbar::Notify() {
  WidgetEvent event;
  event.Set(8, m_Id, m_Position, -1, -1, -1, -1, 0);
  SendEvent(&event);
  // ScrollTo may answer by setting this bar's range and value, but neither notifies, so the
  // exchange ends after one round.
  if (m_OwnerList) m_OwnerList->ScrollTo(static_cast<int16_t>(m_Position));
}

// Nothing moves yet; the first step for an arrow or page area comes with the next OnTimer.
int16_t cScrollbar::OnLDown(int16_t x, int16_t y) {
  const int16_t part = HitPart(x, y);
  m_PressedPart = part;
  m_PartUnder = part;
  if (part != kPartNone) InputState::SetCapture(this);
  m_PressX = m_LastX = x;
  m_PressY = m_LastY = y;
  // DragAlong adds the whole movement to this start, so rounding does not build up over a long
  // drag.
  m_PressPosition = m_Position;
  return 0;
}

int16_t cScrollbar::OnLUp(int16_t, int16_t) {
  // Reset before the capture check, so the repeat stops even if the capture has gone elsewhere.
  m_PressedPart = kPartNone;
  if (InputState::GetCapture() != this) return 0;
  InputState::SetCapture(nullptr);
  return 1;
}

int16_t cScrollbar::OnTimer(uint32_t) {
  if (m_PressedPart == kPartNone) return 0;
  m_PartUnder = HitPart(m_LastX, m_LastY);
  // Stepping pauses when the recorded point no longer lies on the pressed part, as when paging has
  // brought the thumb there.
  if (m_PartUnder != m_PressedPart) return 0;
  switch (m_PressedPart) {
    case kPartDecrease: StepBack(); break;
    case kPartPageBack: PageBack(); break;
    case kPartPageForward: PageForward(); break;
    case kPartIncrease: StepForward(); break;
    default: break;
  }
  return 0;
}

// One step per call, whatever the size of delta; 0 is reported as not handled.
int16_t cScrollbar::OnWheel(int16_t, int16_t, int16_t delta) {
  if (delta > 0) {
    StepForward();
    return 1;
  }
  if (delta < 0) {
    StepBack();
    return 1;
  }
  return 0;
}

int16_t cScrollbar::OnKey(int16_t code) {
  if (m_PageKeys) {
    if (code == KEY_PAGEDOWN) {
      PageForward();
      return 1;
    }
    if (code == KEY_PAGEUP) {
      PageBack();
      return 1;
    }
  }
  if (m_HomeEndKeys && (code == KEY_HOME || code == KEY_END)) {
    // Both values are ends of the range, so no clamping is needed.
    m_Position = code == KEY_HOME ? m_Min : m_Max;
    PlaceThumb();
    Notify();
    return 1;
  }
  return 0;
}

// The tests run from start to end, so each needs only its upper bound. With thickness 16, length
// 200 and thumbStart 50: up to 15 is decrease, 16 to 49 page back, 50 to 65 thumb, 66 to 183 page
// forward, the rest increase. s and thumbStart must share one origin, whereas ThumbAlong's result
// includes own.
int16_t cScrollbar::PartAlong(int s, int thickness, int length, int thumbStart) {
  if (s < thickness) return kPartDecrease;
  if (s < thumbStart) return kPartPageBack;
  if (s < thumbStart + thickness) return kPartThumb;
  if (s < length - thickness) return kPartPageForward;
  return kPartIncrease;
}

int16_t cScrollbar::ThumbAlong(int own, int thickness, int length) const {
  const int64_t start = own + thickness;
  // The furthest start that leaves room for the thumb itself and the increase arrow.
  const int64_t end = own + length - 2 * thickness;
  // A description may give an empty range; the thumb then stays at the start of the track.
  if (m_Max <= m_Min) return static_cast<int16_t>(start);
  // Multiplies before dividing to keep the fraction. With own 0, thickness 16, length 200, range 0
  // to 100 and position 25, start is 16 and end 168, so the offset is 152 * 25 / 100 = 38 and the
  // thumb starts at 54.
  const int64_t offset =
      (end - start) * (static_cast<int64_t>(m_Position) - m_Min) / (static_cast<int64_t>(m_Max) - m_Min);
  return static_cast<int16_t>(start + offset);
}

// d is the signed distance from the press. With length 200, thickness 16 and range 0 to 100, the
// track is 168, so d 42 moves the position by 25.
void cScrollbar::DragAlong(int d, int thickness, int length) {
  const int track = length - 2 * thickness;
  // A bar too short for a track has nowhere to drag to.
  const int64_t moved = track > 0 ? (static_cast<int64_t>(m_Max) - m_Min) * d / track : 0;
  // Narrowed to 32 bits first because SetValue takes no more; SetValue then applies the bar's own
  // range.
  SetValue(Clamp(static_cast<int64_t>(m_PressPosition) + moved, INT32_MIN, INT32_MAX));
  Notify();
}
