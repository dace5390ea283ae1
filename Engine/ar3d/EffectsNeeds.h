// What the engine application object and its frame take from the actors, effects and
// environment subsystem that is not built yet: the per-frame particle effect update. The bodies in EffectsNeeds.cpp are stand-ins that note their calls; the
// subsystem's own types replace this pair of files.
#pragma once

class View;

struct ParticleEffectList {
  static void update(View* view);
};
