// Every missile in flight: launched for the attacks and the scripts, stepped once a frame from
// the map's update, deleted when done, induced near a point, and kept in saved games. Scripts
// name a missile by a handle (slot and generation) that the manager resolves among live missiles
// only, so a handle of a deleted missile names nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Game/Map/InstanceId.h"
#include "Game/Scenario/StoredFields.h"
#include "Platform/d3d9/D3D9Types.h"

class cFile;
class cMissileInstance;

// One missile as the saved game keeps it; the path, the stats copy, trails, lights and effects
// are made anew when it is read.
struct SavedMissile {
  // The type's name with its zero: 1 to 256 bytes.
  static constexpr StoredText kNameForm = {256, 255, StoredText::kEndAlways, false, 1, true};
  static constexpr int32_t kMaxObjectId = 99999;

  cString name;
  uint32_t serial = 0;
  float start[3] = {0.0f, 0.0f, 0.0f};
  float target[3] = {0.0f, 0.0f, 0.0f};
  int32_t owner = -1;
  int16_t side = 8;
  int32_t targetObject = -1;
  int16_t pointIndex = -1;
  uint8_t launched = 0;
  int32_t remainingDelay = 0;  // ms; for a missile in flight the time flown, below 0
  uint8_t induced = 0;

  template <class F>
  void Fields(F& f, const StoredContext& at);
};

// The saved game's block: the count, then each missile in list order.
struct SavedMissileBlock {
  std::vector<SavedMissile> missiles;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f.template List<int16_t>("missiles", missiles, 32767, [&](SavedMissile& m) { f.Record("missile", m, at); });
  }
};

class cMissileInstanceManager : public SingletonBase<cMissileInstanceManager> {
public:
  enum { kMaxMissiles = 32767 };
  // The saved block's versions: before kBlockFrom there is none, from kLaunchFlagFrom it holds
  // the launched flag and the delay left (before, every missile is launched again at load), from
  // kInducedFrom the induced flag.
  enum { kBlockFrom = 14, kLaunchFlagFrom = 67, kInducedFrom = 75 };

  cMissileInstanceManager() = default;
  virtual ~cMissileInstanceManager();
  cMissileInstanceManager(const cMissileInstanceManager&) = delete;
  cMissileInstanceManager& operator=(const cMissileInstanceManager&) = delete;

  // A missile of the type from `from` to the target object's actor (or the location); owner -1
  // for none; a delay above 0 ms waits for it. Null when the type is unknown, the target has no
  // actor, a number is not finite, or the missiles' count is full.
  cMissileInstance* ShootTowardsTarget(int32_t typeId, const D3DVECTOR& from, InstanceId target, InstanceId owner,
                                       int16_t side, float delay);
  cMissileInstance* ShootTowardsLocation(int32_t typeId, const D3DVECTOR& from, const D3DVECTOR& to, InstanceId owner,
                                         int16_t side, float delay);
  // The frame's step of every missile; those done are deleted. Missiles launched meanwhile (by
  // the callbacks) join the list after the walk and take their first step next frame.
  void Update(int32_t now);
  // True when the missile was live; it is deleted.
  bool RemoveMissile(cMissileInstance* missile);
  // Induces every flying missile within radius cells (60 units a cell) of p.
  void InduceMissilesNear(const D3DVECTOR& p, float radius);

  int16_t Save(cFile& stream, const StoredContext& at);
  // The block as the version holds it; a damaged block is refused whole, with its offset logged,
  // and leaves no missile.
  int16_t Load(cFile& stream, const StoredContext& at);

  // The live missile a script's handle names, or null.
  cMissileInstance* FromHandle(const void* handle) const;
  const std::vector<cMissileInstance*>& GetMissiles() const { return m_missiles; }
  int16_t GetCount() const { return static_cast<int16_t>(m_missiles.size() + m_pending.size()); }

private:
  cMissileInstance* Make(int32_t typeId, const D3DVECTOR& from, const D3DVECTOR& to, InstanceId target,
                         InstanceId owner, int16_t side);
  void TakeStats(cMissileInstance* missile) const;
  // Launches the missile now, or sets its launch time when it waits; appends it.
  cMissileInstance* Loose(cMissileInstance* missile, float delay);
  void Append(cMissileInstance* missile);
  void Forget(cMissileInstance* missile);
  void Clear();

  struct Slot {
    cMissileInstance* missile = nullptr;
    uint32_t generation = 1;
  };
  std::vector<cMissileInstance*> m_missiles;  // owned, in launch order
  std::vector<cMissileInstance*> m_pending;   // owned: launched during the walk
  uint32_t m_nextSerial = 0;
  std::vector<Slot> m_slots;
  std::vector<uint32_t> m_freeSlots;
  bool m_walking = false;
};
