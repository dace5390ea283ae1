// The framed name box over a map object while the mouse is over it: the object's name and, for
// some objects, a second line. The selection manager's marker of the object keeps it.
#pragma once

#include <cstdint>

#include "Game/Hud/cAttachedPanel.h"

class cMapObjectActiveInstance;

class cNameBar final : public cAttachedPanel {
public:
  enum { kTextBytes = 256 };

  explicit cNameBar(cMapObjectActiveInstance* object);
  ~cNameBar() override;
  // The width for the wider of the two texts: 128, else the smallest multiple of 64 holding it.
  static int16_t WidthFor(int32_t widest);

  bool OnMouse(int32_t position, int32_t button) override;
  void Update(uint32_t now) override;
  void OnClose() override;
  bool GetWorldPoint(float out[3]) override;
  // The height follows the last text shown; the frame is refitted to it.
  void Layout();

  int16_t m_nameFont = 0;
  int16_t m_smallFont = 0;
  int16_t m_frameFirst = 0;
  int16_t m_nameText = -1;
  int16_t m_secondText = -1;
};
