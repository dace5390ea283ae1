// The continuous particle effects a designer places on the terrain (smoke, mist, fire): a list
// of the running effects' ids whose positions stay stable, an index of that list by the
// effects' x for area searches, saving and loading with the map, and a restart of every
// emitter after the ground under them was rebuilt.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Map/cMapListener.h"
#include "Game/Objects/cMapObjectInstanceManager.h"

class ParticleEffect;

// The emitters: effect ids by list position (-1 for a removed one) and the index by x.
struct TerrainParticleRecord {
  std::vector<int32_t> m_effects;
  // (x when indexed, list position): two emitters at the same x are both indexed, and the x
  // kept here finds the entry again even after its effect has ended.
  std::set<std::pair<float, int32_t>> m_byX;
  std::vector<float> m_indexedX;  // by list position; NaN when not indexed
};

// The stored section: the running emitters as written, and as read before anything starts.
struct StoredTerrainParticles {
  // Bytes of one stored emitter: position, heading, 32-character script name.
  enum { kEntrySize = 48, kNameLength = 32 };
  // The most emitters a section may announce; beyond this it is damage.
  enum { kMaxEmitters = 100000 };

  struct Emitter {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    // Zero-padded; a name of all 32 characters stands without an end.
    uint8_t name[kNameLength] = {};
  };
  std::vector<Emitter> emitters;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    // The sections before version 1 hold nothing.
    if (at.version < 1) return;
    f.template List<int32_t>("emitters", emitters, kMaxEmitters, [&](Emitter& e) {
      f("position", e.position);
      f("heading", e.heading);
      f("name", e.name);
    });
  }
};

// The emitters stand on the terrain: the manager hears of the map, while it exists, that terrain
// was drawn anew and starts its emitters again where they stood.
class cTerrainParticleInstanceManager : public cMapObjectInstanceManager,
                                        private cMapListener,
                                        public SingletonBase<cTerrainParticleInstanceManager> {
public:
  ~cTerrainParticleInstanceManager() override;
  enum { kEntrySize = StoredTerrainParticles::kEntrySize, kNameLength = StoredTerrainParticles::kNameLength };
  enum { kMaxEmitters = StoredTerrainParticles::kMaxEmitters };

  static void DestroyInstance();

  void Initialize() override;
  // Nothing below version 1. A count cut short or out of bounds, or an entry cut short, logs
  // the error, starts nothing and gives the stored status. Unknown scripts are dropped without
  // a word.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // Only the emitters whose effects still run.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  void Update(int32_t) override {}
  int16_t LoadSnapshot(cFile& stream, const StoredContext& at) override;
  // The running emitters as the section stores them.
  StoredTerrainParticles Stored() const;

  // Starts the script on the map; the new list position, or -1 when nothing could start.
  int32_t Spawn(int32_t scriptId, const float position[3], float heading);
  void RemoveAt(int32_t position);
  void RemoveAll();
  // List positions whose effects lie within radius (world units) of the centre.
  void FindInSphere(const float centre[3], float radius, std::vector<int32_t>& out) const;
  ParticleEffect* GetEffectAt(int32_t position) const;
  // List length, removed entries included.
  int32_t GetCount() const;
  // Saves every emitter, stops them and starts them again from what was saved.
  void Respawn();

  const TerrainParticleRecord& Record() const { return m_record; }

private:
  cTerrainParticleInstanceManager();
  friend class Singleton<cTerrainParticleInstanceManager>;
  void TerrainRedrawn(GridPos low, GridPos high) override;
  // Starts the emitters of known scripts.
  void Start(const StoredTerrainParticles& stored);

  TerrainParticleRecord m_record;
};
