// The zone flags of the map in one doubly linked list: their names and ids, saving and loading
// with a count, the zone triggers they become when a scenario starts for play, the zone
// scripts, the scripts' questions about flags, and the ring with which the editor shows the
// radius of the selected flag and of the flag being placed.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Game/Map/InstanceId.h"
#include "Game/Objects/cMapObjectChain.h"

class Actor;
class cFlagInstance;
class cMapObjectInstance;
class IDirect3DVertexBuffer9;

// One vertex of the radius ring: position and diffuse colour.
struct FlagRingVertex {
  float x, y, z;
  uint32_t colour;
};

class cFlagInstanceManager : public cMapObjectChain<cFlagInstance>, public SingletonBase<cFlagInstanceManager> {
public:
  enum { kRingVertices = 100 };
  static constexpr uint32_t kRingColour = 0xFFFF0000u;
  enum { kMaxFlags = 100000 };

  // The ring lives in the device's default pool; it is made again on demand after a reset.
  static void ReleaseDeviceResources();

  ~cFlagInstanceManager() override;

  // Refuses a count out of bounds or a record cut short with nothing added and no trigger
  // made. Flags without the zone-flag display are dropped with a warning. Loading a scenario
  // for play (not a saved game, not the editor) gives each loaded flag its zone trigger.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  void Update(int32_t) override {}

  cFlagInstance* AddFlag();
  // "Flag" and the smallest free number, at least two digits.
  cString MakeFlagName() const;
  // True when no flag other than `flag` has exactly that name.
  bool IsNameFree(const cFlagInstance* flag, const cString& name) const;
  bool RemoveFlag(cFlagInstance* flag) { return Remove(flag); }
  // The ring's buffer goes with the last flag.
  void DestroyFlag(int32_t id);
  int32_t GetFlagIdFromName(const cString& name) const;
  // Which side or team owns the flag, and whether it belongs to all sides, a team or one side
  // (its scope); both 0 when no flag has the id.
  int32_t GetFlagOwner(int32_t id) const;
  int16_t GetFlagOwnerType(int32_t id) const;
  // Runs every ".lua" file of the zone scripts' folder.
  void LoadScripts();

  void SetSelectedFlag(cFlagInstance* flag) { m_selectedFlag = flag; }
  cFlagInstance* GetSelectedFlag() const { return m_selectedFlag; }
  // The army whose defender ring the editor shows, by id so that a deleted army is never read;
  // kNoInstance for none.
  void SetSelectedArmy(InstanceId army) { m_selectedArmy = army; }
  InstanceId GetSelectedArmy() const { return m_selectedArmy; }
  // The flag being placed is no map object yet: the placement's ghost model stands for it, set
  // by the placement while the ghost exists.
  void SetPlacingObject(const Actor* ghost) { m_placingObject = ghost; }
  const Actor* GetPlacingObject() const { return m_placingObject; }

  // Null when no device can make it.
  IDirect3DVertexBuffer9* GetRingBuffer();
  bool FillFlagRing(FlagRingVertex* vertices, const cFlagInstance* flag) const;
  // The editor's zone radius (in cells, the zone tool's choice) around the ghost being placed.
  bool FillPlacingRing(FlagRingVertex* vertices, const Actor* ghost, int32_t radius) const;

protected:
  // A flag that leaves the list is no longer selected.
  void Unlinked(cFlagInstance* flag) override;

private:
  cFlagInstanceManager();
  friend class Singleton<cFlagInstanceManager>;
  void ReleaseRing();
  static void FillRing(FlagRingVertex* vertices, float cx, float cy, float radius);

  cFlagInstance* m_selectedFlag = nullptr;
  InstanceId m_selectedArmy = kNoInstance;
  const Actor* m_placingObject = nullptr;
  IDirect3DVertexBuffer9* m_ringBuffer = nullptr;
};
