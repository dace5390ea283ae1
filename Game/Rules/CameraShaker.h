// What shakes the camera when a missile strikes: the rules own this interface and the game's
// input handler implements it. The handler made last is the one in effect until it ends; while
// there is none, impacts shake nothing.
#pragma once

#include <cstdint>

class cCameraShaker {
public:
  // The shaker in effect, else null.
  static cCameraShaker* Get();

  // A shake centred on the cell, of that strength, for duration ms.
  virtual void AddCameraEpicenter(int16_t cellX, int16_t cellY, float magnitude, float duration) = 0;

  cCameraShaker(const cCameraShaker&) = delete;
  cCameraShaker& operator=(const cCameraShaker&) = delete;

protected:
  cCameraShaker();
  virtual ~cCameraShaker();
};
