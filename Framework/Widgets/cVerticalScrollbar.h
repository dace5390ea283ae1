// A scroll bar laid out vertical: the decrease arrow on top, the increase arrow at the bottom,
// the thumb between them. Its thickness is the hit size of the arrows and the thumb.
#pragma once

#include "Framework/Widgets/cAxisScrollbar.h"

class cVerticalScrollbar : public cAxisScrollbar<false> {
public:
  using cAxisScrollbar<false>::cAxisScrollbar;
};
