// What the engine application object and its frame take from the actors, effects and
// environment subsystem, which is not built yet: the light system, the per-frame effect
// updates, the glow and HDR post effects and the water reflections.
// The bodies in EffectsNeeds.cpp are stand-ins that note their calls; the subsystem's own
// types replace this pair of files.
#pragma once

class View;
class Light;

struct LightSys {
  static void clear();
};

struct ParticleEffectList {
  static void update(View* view);
};

struct FlareList {
  static void update(View* view);
};

struct ModifyLightArray {
  static void update();
};

// The animated driver of a light's brightness; none exists until the light system is built,
// so no light is ever driven by one.
class LightModifier {
 public:
  // Drops the light from the modifier's list and clears the light's link to it.
  void remove_light(Light* light);
};

struct ScreenGlow {
  static void release();
};

// The HDR post effect; the render device holds one (or none).
class HdrBloom {
 public:
  bool busy = false;          // set while it renders
  bool bloom_marker = false;  // "hdrbloom.sys" was present at init
  bool bloom = false;
  float threshold = 0.0f;
  float gaussian_multiplier = 0.0f;
  float exposure = 0.0f;

  void init();
  void release();
  void render(View* view);
  void set_bloom(bool on);
  void update_weights();
  // Clears its render targets to black, so that turning HDR on shows no stale image.
  void clear_targets();
  // Rebuilds its render targets for a back buffer of another size.
  void ResizeTargets();
};

struct WaterReflections {
  static void init();
  static void release();
};
