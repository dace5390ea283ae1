// The strategic point (the hill of king-of-the-hill games): while a side holds it the host adds
// control points to that side's score at the game data's pace; it is never destroyed, but
// changes hands with its life restored.
#pragma once

#include <cstdint>

#include "Game/Objects/cBuildingInstance.h"

class cStrategicPointInstance : public cBuildingInstance {
public:
  cStrategicPointInstance();
  explicit cStrategicPointInstance(const cBuildingStart& start);

  void AttachActors() override;
  void Update(int32_t gameTime, int32_t realTime) override;
  // The capture in place of death.
  void Die(cMapObjectActiveInstance* killer) override;

  // The side whose holding time is counted; -1 none. Not stored: a loaded point starts anew.
  int16_t m_holderSide = -1;
  // The start of the current period, game ms.
  int32_t m_periodStart = 0;

private:
  void PostCaptureNotices(cMapObjectActiveInstance* killer);
};
