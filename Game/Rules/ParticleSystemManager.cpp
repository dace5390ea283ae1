#include "Game/Rules/ParticleSystemManager.h"

#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScriptLibrary.h"
#include "Game/GameData/GameDataNeeds.h"
#include "Platform/win32/CRuntime.h"

int32_t ParticleSystemManager::LookupParticleSystemId(const char* name) {
  if (g_GameDataNeeds.lookupParticleSystemId) return g_GameDataNeeds.lookupParticleSystemId(name);
  if (!name || !name[0]) return -1;
  const int32_t count = ParticleScriptLibrary::count();
  for (int32_t id = 1; id <= count; ++id) {
    const ParticleEmitter* script = ParticleScriptLibrary::emitter(id);
    if (script && _strnicmp(script->name, name, kNameLength) == 0) return id;
  }
  return -1;
}
