// The particle scripts' ids by name, which game data types keep (an attack's effect, a blood
// spray, a building's dust). The particle system that compiles the scripts implements this and
// registers itself while it exists, so that the types name no simulation header; without it
// every name names nothing.
#pragma once

#include <cstdint>

class cParticleScriptIds {
public:
  // The id of the script whose declared name is `name`; -1 for none or an empty name.
  virtual int32_t ScriptIdOf(const char* name) const = 0;

  // The scripts in effect; null: none.
  static void Register(const cParticleScriptIds* ids);
  // As ScriptIdOf on the registered scripts; -1 while none are.
  static int32_t Lookup(const char* name);

protected:
  ~cParticleScriptIds() = default;
};
