// Scenery features on the map use their displays directly; the type exists all the same.
#pragma once

#include "Game/GameData/cMapObject.h"

class cFeature : public cMapObject {
public:
  cFeature(int16_t id, const cMapObjectBase& base) : cMapObject(id, base) {}
};
