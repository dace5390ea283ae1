// The missile types' ids by name, which an attack set keeps for a ranged attack. The combat
// rules' missile table implements this and registers itself while it exists, so that the types
// name no simulation header; without it every name names nothing and the attack is read as a
// melee one.
#pragma once

#include <cstdint>

class cMissileTypeIds {
public:
  // The type id of a name, -1 when none.
  virtual int32_t MissileIdOf(const char* name) const = 0;

  // The table in effect; null: none.
  static void Register(const cMissileTypeIds* ids);
  // As MissileIdOf on the registered table; -1 while none is.
  static int32_t Lookup(const char* name);

protected:
  ~cMissileTypeIds() = default;
};
