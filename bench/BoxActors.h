// Actors over one definition of the box mesh, for the benchmarks of what buildings and armies
// show over their actors.
#pragma once

#include <memory>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "tests/Game/Objects/BoxMesh.h"

struct BoxActors {
  ActorDef def;
  std::vector<std::unique_ptr<Actor>> actors;

  // False when the box mesh could not be set up.
  bool Make(int count) {
    Plane* box = BoxMesh();
    if (!box) return false;
    def.init_from_plane(box, nullptr);
    for (int i = 0; i < count; ++i) {
      actors.emplace_back(new Actor());
      actors.back()->def = &def;
      actors.back()->init();
    }
    return true;
  }
};
