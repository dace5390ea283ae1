// The editor pane that chooses the features to place, and their placement scale.
#pragma once

#include "Game/Editor/cSimpleMenu.h"

class cFeaturePane : public cEditorPane<cFeaturePane> {
public:
  enum : int16_t { kScaleSteps = 40, kDefaultScaleStep = 10 };
  cFeaturePane();
  // The slider value, clamped to 0 to 40, gives the scale v x 0.05 + 0.5 (1.0 at 10), shown
  // on the bar and its label and handed to the editor input handler for what it places next.
  void SetScale(int16_t value);

  int16_t m_scaleStep = kDefaultScaleStep;
  float m_scale = 1.0f;
};
