// The black bands a scripted cut scene shows above and below the view.
#pragma once

#include <cstdint>

struct cCutsceneBandsMenu {
  static void Show(int32_t duration);
  static void Hide(int32_t duration);
};
