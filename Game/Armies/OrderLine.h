// An order's dotted line on screen, from the army (or the order before it) to the order's target.
// The HUD draws the lines; the orders only say where they run, through a view the HUD makes for
// each line. The orders own the list of makers and call it; the application registers the HUD's
// in one place when it starts and takes it off when it ends.
#pragma once

#include <memory>

class cOrderLineView {
public:
  virtual ~cOrderLineView() = default;
  // The line from start to end, drawn this frame; the end marked with its arrow or not.
  virtual void Draw(const float start[3], const float end[3], bool endMarker) = 0;
};

class cOrderLineMaker {
public:
  virtual ~cOrderLineMaker() = default;
  virtual std::unique_ptr<cOrderLineView> MakeLine() = 0;

  // Null while none is registered: the orders then keep their lines' ends and draw nothing.
  static void Register(cOrderLineMaker* maker);
  static cOrderLineMaker* Registered();
};

// The last ends given to an order's line, and its view (none until the lines are first shown).
struct OrderLine {
  float start[3] = {0.0f, 0.0f, 0.0f};
  float end[3] = {0.0f, 0.0f, 0.0f};
  std::unique_ptr<cOrderLineView> view;
};
