// The game's front for the engine's particle scripts. Every ".psys" script of "Assets\Particle"
// is compiled once per level and named by its 0-based place in the listing (its script id); game
// data names a script by the name its "ParticleSystem" line declares. The effects it starts play
// in the engine's effect list, under that list's 1-based ids (effect ids). -1 means none for both.
//
// The level loader creates the manager first of all (GetInstance) and destroys it when the level
// closes (DestroyInstance). Until then lookups answer -1, starts start nothing and answer -1, and
// the questions about scripts answer as for an unknown script.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/GameData/ParticleScriptIds.h"
#include "Platform/d3d9/D3D9Types.h"

class Actor;
class ParticleEffect;
class ParticleEmitter;

// What a start takes, by value. Only CreateParticleSystemOnActor reads the actor.
struct cParticleSpawnInfo {
  int32_t m_scriptId = -1;  // -1: nothing to start
  Actor* m_actor = nullptr;
  D3DVECTOR m_position = {0.0f, 0.0f, 0.0f};  // world: x, y on the map plane (60 a cell), z height
  D3DVECTOR m_offset = {0.0f, 0.0f, 0.0f};    // from the position, turned by the heading
  float m_heading = 0.0f;                     // radians
  // The engine's attach mode; a finished effect is reused only for a start of the same script
  // with the same mode.
  uint8_t m_mode = 0;
};

class ParticleSystemManager final : public cParticleScriptIds, public SingletonBase<ParticleSystemManager> {
public:
  enum { kNameLength = 32 };  // names are compared in this many leading characters
  // Script ids travel in 16-bit fields of the game data, so no more scripts than this load.
  enum { kMaxScripts = 32767 };

  // The first script whose declared name equals name in its first 32 characters (case counts);
  // an empty name names none.
  static int32_t LookupParticleSystemId(const char* name);
  // The same on this manager's scripts: the game data types ask it while the manager exists.
  int32_t ScriptIdOf(const char* name) const override;
  // Starts the script at a map position, in the scene of the map sector under it.
  static int32_t CreateParticleSystem(cParticleSpawnInfo info);
  // As CreateParticleSystem, then binds the effect to the actor (no bone; a null actor leaves
  // it unbound), its proxy taking the actor's scale.
  static int32_t CreateParticleSystemOnActor(cParticleSpawnInfo info);
  // The effect while it runs; null for ids outside the list, empty slots and stopped effects.
  static ParticleEffect* GetParticleEffect(int32_t effectId);
  static int32_t GetParticleEffectCount();             // slots in the engine's effect list
  static void RemoveParticleSystem(int32_t effectId);  // -1 and unknown ids are ignored
  // Stops and deletes every effect bound to the actor; a null actor names none.
  static void RemoveActorParticleSystems(Actor* actor);
  // As RemoveActorParticleSystems, only for effects whose script name is the named script's.
  static void RemoveActorParticleSystem(Actor* actor, int32_t scriptId);
  // The engine asks this of every actor it takes down: the actor's effects stop while the
  // manager exists and is not itself being taken down (its effects' proxies go then).
  static void OnActorDeinit(Actor* actor);
  // Binds every effect of one actor to the other (no bone); a null old actor names none.
  static void MoveActorParticleSystems(Actor* from, Actor* to);
  // True when some sequence of the script loops without end, so its effects run until stopped.
  static bool IsContinuous(int32_t scriptId);

  // The loaded scripts, for those that offer them by name (0 without a manager), and a
  // script's declared name (null for an id outside 0..count - 1).
  static int32_t GetParticleSystemCount();
  static const char* GetParticleSystemName(int32_t scriptId);
  // The script id of the running effect; -1 when it has stopped or was not started here.
  static int32_t GetParticleEffectSystem(int32_t effectId);

  ParticleSystemManager(const ParticleSystemManager&) = delete;
  ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

private:
  ParticleSystemManager();
  ~ParticleSystemManager();
  friend class Singleton<ParticleSystemManager>;

  void LoadScript(const char* path);
  ParticleEmitter* Script(int32_t scriptId) const;
  int32_t Duration(int32_t scriptId);
  int32_t Start(const cParticleSpawnInfo& info);

  std::vector<std::unique_ptr<ParticleEmitter>> m_scripts;  // by script id
  bool m_accepting = false;
  // The effect duration (ms) each start passes to the engine: -1000 until first needed, 0 for a
  // script that runs until stopped.
  std::vector<int32_t> m_durations;
};
