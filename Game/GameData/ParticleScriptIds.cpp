/*
 * Keeps a bare pointer it never frees; the last Register wins, and null makes lookups give -1.
 */
#include "Game/GameData/ParticleScriptIds.h"

namespace {
const cParticleScriptIds* s_particleScriptIds = nullptr;
}  // namespace

void cParticleScriptIds::Register(const cParticleScriptIds* ids) { s_particleScriptIds = ids; }

int32_t cParticleScriptIds::Lookup(const char* name) {
  return s_particleScriptIds ? s_particleScriptIds->ScriptIdOf(name) : -1;
}
