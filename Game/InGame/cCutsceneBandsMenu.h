// The two letterbox bands of a scripted cinematic: they slide 80 pixels into the screen from
// above and below and out again. The tutorial panel makes way for them while they stand.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cCutsceneBandsMenu : public cVorlMenu, public SingletonBase<cCutsceneBandsMenu> {
public:
  enum { kBandX = -32, kTopOut = -112, kTopIn = -32, kBottomOut = 768, kBottomIn = 688 };

  ~cCutsceneBandsMenu() override;
  // Opens the bands and slides them in over the duration (ms; 0 or less: at once).
  void ShowBands(int32_t duration);
  // Slides them out over the duration; the screen closes when they are gone.
  void HideBands(int32_t duration);
  int16_t Update(uint32_t time) override;

  bool Moving() const { return m_moving; }

private:
  friend class Singleton<cCutsceneBandsMenu>;
  cCutsceneBandsMenu();
  void Start(int32_t duration, bool comingIn);
  void Place(int32_t top, int32_t bottom);

  uint32_t m_start = 0, m_end = 0;
  bool m_comingIn = false;
  bool m_moving = false;
  bool m_tutorialWasOpen = false;
};
