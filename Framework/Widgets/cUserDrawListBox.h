// A list box whose lines the screen draws itself through a function it sets once the screen
// is built; the list keeps its lines, selection and scrolling as any list box.
#pragma once

#include "Framework/Widgets/cListBox.h"

// The screen's drawing of one line: absolute x and y, the line, and whether it is selected.
typedef void (*ListBoxDrawFunction)(int16_t x, int16_t y, int16_t line, bool selected);

class cUserDrawListBox : public cListBox {
public:
  cUserDrawListBox();
  cUserDrawListBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge, int16_t lineHeight,
                   cGraphicAsset* background);
  cUserDrawListBox(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t edge, int16_t lineHeight,
                   const char* background);
  ~cUserDrawListBox() override;

  int16_t Draw() override;

  // Set by the screen once it is built; null draws the background only.
  ListBoxDrawFunction m_DrawFunction;
};
