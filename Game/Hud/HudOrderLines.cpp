/*
 * Lets the armies' orders draw lines through cAnimatedLine while they know only the view and maker
 * interfaces. Each view owns its line; the single maker is static, so callers must not delete it.
 */
#include "Game/Hud/HudOrderLines.h"

#include "Game/Armies/OrderLine.h"
#include "Game/Objects/cAnimatedLine.h"

namespace {

class AnimatedOrderLine : public cOrderLineView {
public:
  void Draw(const float start[3], const float end[3], bool endMarker) override {
    m_line.SetEnds(start, end);
    m_line.m_endMarker = endMarker ? 1 : 0;
    m_line.m_visible = 1;
    m_line.Draw();
  }

private:
  cAnimatedLine m_line;
};

class AnimatedOrderLines : public cOrderLineMaker {
public:
  std::unique_ptr<cOrderLineView> MakeLine() override { return std::make_unique<AnimatedOrderLine>(); }
};

}  // namespace

cOrderLineMaker* HudOrderLineMaker() {
  static AnimatedOrderLines maker;
  return &maker;
}
