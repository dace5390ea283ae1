// What views take from subsystems not built yet: the object glow effect of the environment
// subsystem. The bodies in ViewNeeds.cpp are stand-ins that it replaces: a glow can never be
// switched on, so the view falls back to its plain paths.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9Types.h"

class View;

class ObjectGlow {
public:
  uint8_t enabled = 0;

  void init();
  void release();
  // False when the glow cannot run on this device; no glow can be drawn yet.
  bool set_enabled(bool on);
  // The glow system's current pass; drawing is always outside one.
  static int32_t get_pass();
  // Renders the view through the glow passes; while off, only the view as the flag chooses.
  void render(View* view, int unused, int with_shadow_maps);
};
