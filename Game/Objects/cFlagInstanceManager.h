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
#include "Game/Objects/cMapObjectInstanceManager.h"

class Actor;
class cFlagInstance;
class cMapObjectInstance;
class IDirect3DVertexBuffer9;

// One vertex of the radius ring: position and diffuse colour.
struct FlagRingVertex {
  float x, y, z;
  uint32_t colour;
};

class cFlagInstanceManager : public cMapObjectInstanceManager, public SingletonBase<cFlagInstanceManager> {
public:
  enum { kRingVertices = 100 };
  static constexpr uint32_t kRingColour = 0xFFFF0000u;
  // The most flag records a section may announce: a count beyond this is damage.
  enum { kMaxFlags = 100000 };

  // The ring lives in the device's default pool; it is made again on demand after a reset.
  static void ReleaseDeviceResources();

  ~cFlagInstanceManager() override;

  void Initialize() override;
  // Refuses a count out of bounds or a record cut short with nothing added and no trigger
  // made. Flags without the zone-flag display are dropped with a warning. Loading a scenario
  // for play (not a saved game, not the editor) gives each loaded flag its zone trigger.
  int16_t Load(cFile& stream, const StoredContext& at) override;
  // Writes the number of flags walked, so the section reads back as written.
  int16_t Save(cFile& stream, const StoredContext& at) override;
  void Update(int32_t) override {}
  // The editor's undo: the flags replaced by the stored ones, no triggers.
  int16_t LoadSnapshot(cFile& stream, const StoredContext& at) override;

  cFlagInstance* AddFlag();
  // "Flag" and the smallest free number, at least two digits.
  cString MakeFlagName() const;
  // True when no flag other than `flag` has exactly that name.
  bool IsNameFree(const cFlagInstance* flag, const cString& name) const;
  // False when the flag is not in the list.
  bool RemoveFlag(cFlagInstance* flag);
  void DestroyFlag(int32_t id);
  void DestroyAll();
  int32_t GetFlagIdFromName(const cString& name) const;
  // The flag's int32 zone field (0 when no flag has the id) and its int16 side (0 likewise).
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

  cFlagInstance* m_head = nullptr;
  int32_t m_nextId = 0;
  int32_t m_count = 0;

private:
  // The section's flags, made but not joined; on a damaged section none, with the error logged,
  // and the stored status.
  static int16_t ReadSection(cFile& stream, const StoredContext& at, std::vector<cFlagInstance*>& read);
  cFlagInstanceManager();
  friend class Singleton<cFlagInstanceManager>;
  void Unlink(cFlagInstance* flag);
  void ReleaseRing();
  static void FillRing(FlagRingVertex* vertices, float cx, float cy, float radius);

  cFlagInstance* m_selectedFlag = nullptr;
  InstanceId m_selectedArmy = kNoInstance;
  const Actor* m_placingObject = nullptr;
  IDirect3DVertexBuffer9* m_ringBuffer = nullptr;
};
