// Zone flags on the map use their displays directly; the type exists all the same.
#pragma once

#include "Game/GameData/cMapObject.h"

class cFlag : public cMapObject {
public:
  cFlag(int16_t id, const cMapObjectBase& base) : cMapObject(id, base) {}
};
