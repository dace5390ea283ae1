// A scroll bar laid out horizontal: the decrease arrow on the left, the increase arrow on the right,
// the thumb between them. Its thickness is the hit size of the arrows and the thumb.
#pragma once

#include "Framework/Widgets/cAxisScrollbar.h"

class cHorizontalScrollbar : public cAxisScrollbar<true> {
public:
  using cAxisScrollbar<true>::cAxisScrollbar;
};
