// The player's choices that change how live objects show: how a building between the camera
// and what it looks at is shown (0 as it is, 1 half transparent, 2 marked by a render flag) and
// whether hits draw blood. The game's settings implement this and register themselves while they
// exist, so that the objects name no settings header. The program makes its settings before any
// object; where none were made (a tool, a test of the objects alone) the objects show as a new
// player's settings would have them.
#pragma once

#include <cstdint>

class cObjectSettings {
public:
  virtual int32_t GetBuildingVisibility() const = 0;
  virtual bool ShowsBlood() const = 0;
  // Above 0 the computer players' research is announced too.
  virtual int32_t GetAiDebugLevel() const = 0;

  static void Register(cObjectSettings* settings);
  // Nothing when another is registered.
  static void Unregister(const cObjectSettings* settings);
  // The settings in effect.
  static const cObjectSettings& Get();

protected:
  ~cObjectSettings() = default;
};
