// An object's own missiles: where it looses them from, and the shot of its attack.
#pragma once

#include <cstdint>

#include "Platform/d3d9/D3D9Types.h"

class cMapObjectActiveInstance;
class cMissileInstance;

// Where the object looses a missile: its actor raised by three quarters of its body's radius,
// or, with an offset that is not zero, the actor's position plus the offset turned by its
// heading. An army off the map shoots from its garrison's actor. False without an actor.
bool GetLaunchOrigin(const cMapObjectActiveInstance& object, const D3DVECTOR* offset, D3DVECTOR* out);
// Fires the named missile type (null: the current attack's) at the target, from the launch
// origin with the current attack's offset; null when nothing was fired.
cMissileInstance* LaunchMissile(cMapObjectActiveInstance& object, int32_t targetId, const char* missileName);
