#include "Game/GameData/ParticleScriptIds.h"

namespace {
const cParticleScriptIds* s_ids = nullptr;
}  // namespace

void cParticleScriptIds::Register(const cParticleScriptIds* ids) { s_ids = ids; }

int32_t cParticleScriptIds::Lookup(const char* name) { return s_ids ? s_ids->ScriptIdOf(name) : -1; }
