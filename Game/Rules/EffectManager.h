// The effects that spells and abilities lay on objects over time.
#pragma once

struct EffectManager {
  static void Update();
};
