// Builds a screen from its XML screen description ("Assets\Screens\*.xml"): the frame's
// graphic, position, size and flags from the element "Menu", and one widget per child.
#pragma once

#include <cstdint>

class cVorlMenu;

class ScreenFactory {
public:
  enum { kUnreadable = 25 };
  // 0, or 25 when the file cannot be read as XML.
  static int16_t Build(cVorlMenu* menu);
};
