#include "Game/Rules/ParticleSystemManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Engine/ParticleEffect.h"
#include "Engine/ParticleEmitter.h"
#include "Engine/ParticleScript.h"
#include "Engine/ParticleScriptLibrary.h"
#include "Engine/ParticleSequence.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/ListFilesWithExtension.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Platform/win32/Win32File.h"

namespace {
// The manager is held by a plain pointer, not an object with a destructor: one that outlived the
// engine's effect list at exit would clear a list that is gone. The level loader destroys it
// when the level closes.

constexpr char kParticleFolder[] = "Assets\\Particle";
constexpr char kExtension[] = ".psys";
constexpr int32_t kDurationUnknown = -1000;

// The script's text as a text-mode stream gives it, line by line, each line ended by "\n"; empty
// when the file cannot be opened or read, or is larger than a script may be (such a script
// compiles to nothing but keeps its id, so the ids of the scripts after it stay the same).
std::string ReadScriptText(const char* path) {
  std::string text;
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    StartupLogLine("ERROR: particle script %s: file cannot be opened\n", path);
    return text;
  }
  DWORD high = 0;
  const DWORD size = GetFileSize(f, &high);
  if (high != 0 || size > static_cast<DWORD>(PARTICLE_SCRIPT_MAX_BYTES)) {
    CloseHandle(f);
    StartupLogLine("ERROR: particle script %s: size at offset 0 is larger than a script may be\n", path);
    return text;
  }
  std::string bytes(size, '\0');
  DWORD got = 0;
  const BOOL ok = size == 0 || ReadFile(f, &bytes[0], size, &got, nullptr);
  CloseHandle(f);
  if (!ok || got != size) {
    StartupLogLine("ERROR: particle script %s: text at offset %u cannot be read\n", path, static_cast<unsigned>(got));
    return text;
  }
  text.reserve(bytes.size() + 1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A text stream hands a line end over as "\n" alone.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// Whole milliseconds of a time computed in float, truncated toward zero and held within int32.
int32_t ToMilliseconds(float ms) {
  if (!(ms > -2147483648.0f)) return ms != ms ? 0 : INT32_MIN;
  if (!(ms < 2147483648.0f)) return INT32_MAX;
  return static_cast<int32_t>(ms);
}

// The map cell of a world coordinate, held within 0..limit - 1.
int32_t CellOf(float world, int32_t limit) {
  const float cell = world / static_cast<float>(kCellSize);
  if (!(cell >= 1.0f)) return 0;  // left of or below the map, and not a number
  if (cell >= static_cast<float>(limit - 1)) return limit - 1;
  return static_cast<int32_t>(cell);
}

// The scene of the map sector under the position; none while the level's map is not loaded.
SceneObject* SceneUnder(const D3DVECTOR& position) {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!map->m_initialised || map->m_width < 1 || map->m_height < 1) return nullptr;
  const GridPos cell(static_cast<int16_t>(CellOf(position.x, map->m_width)),
                     static_cast<int16_t>(CellOf(position.y, map->m_height)));
  return map->GetSectorScene(map->GetSectorIndex(cell));
}

bool SameName(const char* a, const char* b) { return std::strncmp(a, b, ParticleSystemManager::kNameLength) == 0; }

// The engine asks this of every actor it takes down; no effect is ever bound to an effect's own
// proxy, so those are passed over (they go by the hundred when a level closes).
void RemoveOnActorDeinit(Actor* actor) {
  if (actor && actor->kind != ACTOR_KIND_PARTICLE) ParticleSystemManager::RemoveActorParticleSystems(actor);
}

}  // namespace

void ParticleSystemManager::OnActorDeinit(Actor* actor) {
  if (PeekInstance() && PeekInstance()->m_accepting) RemoveOnActorDeinit(actor);
}

ParticleSystemManager::ParticleSystemManager() {
  std::vector<std::string> files;
  ListFilesWithExtension(&files, kParticleFolder, kExtension);
  for (const std::string& path : files) {
    if (static_cast<int32_t>(m_scripts.size()) >= kMaxScripts) {
      StartupLogLine("ERROR: particle script %s: more scripts than ids, not loaded\n", path.c_str());
      break;
    }
    LoadScript(path.c_str());
  }
  m_accepting = true;
  cParticleScriptIds::Register(this);
}

ParticleSystemManager::~ParticleSystemManager() {
  // The effects go first, whoever started them: they play the scripts' sequences. Their proxies
  // are taken down meanwhile, so the engine stops asking first.
  m_accepting = false;
  cParticleScriptIds::Register(nullptr);
  ParticleEffectList::clear();
  m_scripts.clear();
  m_durations.clear();
}

void ParticleSystemManager::LoadScript(const char* path) {
  const std::string text = ReadScriptText(path);
  std::unique_ptr<ParticleEmitter> script(new ParticleEmitter());
  script->init();
  // A script with errors keeps its place (and so every later script its id); it plays nothing.
  if (!script->compile(text.c_str())) StartupLogLine("ERROR: particle script %s: %s\n", path, particle_compile_message);
  // The effect list reuses a finished effect only for the same number: the script's own.
  script->system_number = static_cast<int32_t>(m_scripts.size()) + 1;
  m_scripts.push_back(std::move(script));
  m_durations.push_back(kDurationUnknown);
}

ParticleEmitter* ParticleSystemManager::Script(int32_t scriptId) const {
  if (scriptId < 0 || scriptId >= static_cast<int32_t>(m_scripts.size())) return nullptr;
  return m_scripts[static_cast<size_t>(scriptId)].get();
}

int32_t ParticleSystemManager::Duration(int32_t scriptId) {
  int32_t& cached = m_durations[static_cast<size_t>(scriptId)];
  if (cached >= 0) return cached;
  const ParticleEmitter& script = *m_scripts[static_cast<size_t>(scriptId)];
  int32_t longest = 1;
  for (int32_t i = 1; i <= script.sequence_count(); ++i) {
    const ParticleSequence* q = script.sequence(i);
    if (!q) continue;
    if (q->loop == 0) {
      longest = 0;
      break;
    }
    // How long the sequence emits; a rate of nothing emits nothing, so it adds no time.
    const float n = static_cast<float>(q->max_particles);
    float t = 0.0f;
    if (q->max_particles >= 2 && q->max_particles <= 30) {
      const float rate = n * q->emit_rate[1] + 60.0f * q->emit_rate[0];
      if (rate > 0.0f) t = (n + 60.0f) * (n - 1.0f) / rate;
    } else if (q->max_particles > 30) {
      const float rate = 2.0f * q->emit_rate[0] + q->emit_rate[1];
      if (rate > 0.0f) t = (n - 1.0f) / rate * 3.0f;
    }
    longest = std::max(longest, ToMilliseconds((t + q->lifetime[1]) * 1000.0f + q->time_delay));
  }
  cached = longest;
  return cached;
}

int32_t ParticleSystemManager::Start(const cParticleSpawnInfo& info) {
  ParticleEmitter* script = Script(info.m_scriptId);
  if (!script) return -1;
  const int32_t id = ParticleEffectList::add(SceneUnder(info.m_position), script, info.m_offset, info.m_position,
                                             info.m_mode, info.m_heading, 0, Duration(info.m_scriptId));
  // A full list makes nothing: that is no effect, not an effect to be looked up later.
  return id > 0 ? id : -1;
}

int32_t ParticleSystemManager::LookupParticleSystemId(const char* name) {
  return PeekInstance() ? PeekInstance()->ScriptIdOf(name) : -1;
}

int32_t ParticleSystemManager::ScriptIdOf(const char* name) const {
  // An empty name names nothing, not a script whose name could not be read.
  if (!name || !name[0]) return -1;
  for (size_t i = 0; i < m_scripts.size(); ++i)
    if (SameName(m_scripts[i]->name, name)) return static_cast<int32_t>(i);
  return -1;
}

int32_t ParticleSystemManager::CreateParticleSystem(cParticleSpawnInfo info) {
  return PeekInstance() ? PeekInstance()->Start(info) : -1;
}

int32_t ParticleSystemManager::CreateParticleSystemOnActor(cParticleSpawnInfo info) {
  const int32_t id = CreateParticleSystem(info);
  ParticleEffect* effect = ParticleEffectList::get(id);
  if (!effect) return id;
  effect->attach(info.m_actor, nullptr);
  Actor* proxy = effect->emitter.proxy;
  if (info.m_actor && proxy) {
    // Setting the heading again rebuilds the proxy's matrix with the new scale.
    const float heading = proxy->get_heading();
    proxy->scale = info.m_actor->scale;
    proxy->set_heading(heading);
  }
  return id;
}

ParticleEffect* ParticleSystemManager::GetParticleEffect(int32_t effectId) {
  ParticleEffect* effect = ParticleEffectList::get(effectId);
  return effect && effect->running ? effect : nullptr;
}

int32_t ParticleSystemManager::GetParticleEffectCount() { return ParticleEffectList::count(); }

void ParticleSystemManager::RemoveParticleSystem(int32_t effectId) {
  if (effectId != -1) ParticleEffectList::remove(effectId);
}

void ParticleSystemManager::RemoveActorParticleSystems(Actor* actor) {
  // Without an actor every unbound effect of the map would qualify.
  if (!actor) return;
  for (int32_t id = 1; id <= ParticleEffectList::count(); ++id) {
    const ParticleEffect* effect = ParticleEffectList::get(id);
    if (effect && effect->attached_actor == actor) ParticleEffectList::remove(id);
  }
}

void ParticleSystemManager::RemoveActorParticleSystem(Actor* actor, int32_t scriptId) {
  const char* name = GetParticleSystemName(scriptId);
  if (!actor || !name) return;
  for (int32_t id = 1; id <= ParticleEffectList::count(); ++id) {
    const ParticleEffect* effect = ParticleEffectList::get(id);
    if (effect && effect->attached_actor == actor && SameName(effect->emitter.name, name))
      ParticleEffectList::remove(id);
  }
}

void ParticleSystemManager::MoveActorParticleSystems(Actor* from, Actor* to) {
  if (!from) return;
  for (int32_t id = 1; id <= ParticleEffectList::count(); ++id) {
    ParticleEffect* effect = ParticleEffectList::get(id);
    if (effect && effect->attached_actor == from) effect->attach(to, nullptr);
  }
}

bool ParticleSystemManager::IsContinuous(int32_t scriptId) {
  const ParticleEmitter* script = PeekInstance() ? PeekInstance()->Script(scriptId) : nullptr;
  if (!script) return false;
  for (int32_t i = 1; i <= script->sequence_count(); ++i) {
    const ParticleSequence* q = script->sequence(i);
    if (q && q->loop == 0) return true;
  }
  return false;
}

int32_t ParticleSystemManager::GetParticleSystemCount() {
  return PeekInstance() ? static_cast<int32_t>(PeekInstance()->m_scripts.size()) : 0;
}

const char* ParticleSystemManager::GetParticleSystemName(int32_t scriptId) {
  const ParticleEmitter* script = PeekInstance() ? PeekInstance()->Script(scriptId) : nullptr;
  return script ? script->name : nullptr;
}

int32_t ParticleSystemManager::GetParticleEffectSystem(int32_t effectId) {
  const ParticleEffect* effect = GetParticleEffect(effectId);
  if (!effect || !PeekInstance()) return -1;
  const int32_t scriptId = effect->emitter.system_number - 1;
  return PeekInstance()->Script(scriptId) ? scriptId : -1;
}
