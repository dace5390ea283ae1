// What the engine application object and its frame take from the actors, effects and
// environment subsystem, which is not built yet: the light system, the per-frame effect
// updates, the glow post effect and the water reflections.
// The bodies in EffectsNeeds.cpp are stand-ins that note their calls; the subsystem's own
// types replace this pair of files.
#pragma once

class View;
class Light;
class Scene;

struct LightSys {
  static void clear();
  // Clears the system, loads its "common" set and the named one into the scene, and sets up
  // the sun and the lens flares.
  static void load(const char* set_name, Scene* scene);
};

struct ParticleEffectList {
  static void update(View* view);
  // The whole list stopped (every effect stops advancing) or running again.
  static bool is_frozen();
  static void freeze_all();
  static void unfreeze_all();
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

struct WaterReflections {
  static void init();
  static void release();
};
