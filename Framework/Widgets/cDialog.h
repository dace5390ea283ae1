// The frame of a screen: the window a menu attaches to the root window, which holds the
// screen's widgets as its children and hands the screen the input that no widget took.
//
// Minimal stand-in: construction, the background and attaching and detaching are here, as the
// menu stack needs them; the dialog code replaces this pair of files with the whole frame
// (its drawing, and the key, timer, move and wheel events it sends to the screen).
#pragma once

#include <cstdint>

#include "Framework/Core/cWindow.h"

class cGraphicAsset;

class cDialog : public cWindow {
public:
  cDialog();
  cDialog(cGraphicAsset* background, int16_t width, int16_t height);
  ~cDialog() override;

  void Reset() override;
  // The frame takes a graphic's size.
  void SetBackground(cGraphicAsset* background);
  // Nothing when attached; -1 centres the frame in the display.
  void Attach(int16_t x, int16_t y, WidgetEventHandler handler);
  void Detach();

  cGraphicAsset* m_Background;
  uint8_t m_Attached;
  uint8_t m_WantsMove;
};
