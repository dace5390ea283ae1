// Colour controllers: an RGBA colour of four floats as a function of time over [t0, t1];
// particle systems fade their particles' colours with them.
#pragma once

#include "Framework/Services/cController.h"

// Laid out as four floats in the order red, green, blue, alpha.
struct ControllerColour {
  float r, g, b, a;
};

class cControllerRGBA : public cController<ControllerColour> {
public:
  using cController::cController;
};

class cLinearControllerRGBA : public cControllerRGBA {
public:
  cLinearControllerRGBA(float t0, float t1, const ControllerColour& c0, const ControllerColour& c1);
  ControllerColour Evaluate(float t) override;

  ControllerColour m_C0;
  ControllerColour m_C1;
};
