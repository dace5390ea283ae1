// The table of every army, building and chest of the loaded map, indexed by InstanceId. It
// hands out ids (a rolling cursor alone, or one lane per side in a multiplayer game so that
// every machine creates its own objects without asking the others), creates and deletes the
// objects, runs the update and draw passes, keeps the per-side counts, rations the computer
// players' unit steps per tick and keeps the sides' income clock.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/GameData/cLiveObjects.h"
#include "Game/Map/GridPos.h"
#include "Game/Objects/cMapObjectActiveInstance.h"

class cArmyInstance;
class cBuildingInstance;
class cChestInstance;
class cLairInstance;
class cCityInstance;
class cVillageInstance;
class cPortalInstance;
class cSiteInstance;
class cDemonStoneInstance;
class cStrategicPointInstance;
class cObjectTypeStats;

// The end of the saved-game section, after the groups of records: where the table hands out
// its next ids.
struct StoredInstanceCursors {
  enum { kSideCount = 9 };
  int32_t rollingCursor = 0;
  int32_t highestId = 0;
  // One lane per side: a side's lane gives the ids that are its number modulo kSideCount.
  int32_t laneCursor[kSideCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("rollingCursor", rollingCursor);
    f.Check(IsValidInstanceId(rollingCursor));
    f("highestId", highestId);
    f.Check(IsValidInstanceId(highestId));
    if (at.version >= 89) {
      f("laneCursor", laneCursor);
      for (int32_t s = 0; s < kSideCount; ++s)
        f.Check(IsValidInstanceId(laneCursor[s]) && laneCursor[s] % kSideCount == s);
    }
  }
};

class cActiveObjectInstanceManager : public cLiveObjects, public SingletonBase<cActiveObjectInstanceManager> {
public:
  enum { kSideCount = 9, kThinkBudget = 20, kSectionVersion = 91 };

  virtual void Reset();
  virtual void Update(int32_t gameTime, int32_t realTime);
  virtual void Draw();
  // The buildings' cooldowns take their step; the game's frame calls this whether it is drawn
  // or not, so a game nobody watches counts them alike.
  void TickCooldowns();
  // Reads the saved-game section into an empty table. A damaged section (a record cut short, an
  // id outside the table or taken twice, a group without its end) gives its stored status with
  // an error in the start-up log naming the offset, and leaves the table empty.
  virtual int16_t Load(cFile& stream, const StoredContext& at);
  virtual int16_t Save(cFile& stream, const StoredContext& at);
  virtual ~cActiveObjectInstanceManager();

  cActiveObjectInstanceManager(const cActiveObjectInstanceManager&) = delete;
  cActiveObjectInstanceManager& operator=(const cActiveObjectInstanceManager&) = delete;

  cMapObjectActiveInstance* GetObject(InstanceId id) const { return IsValidInstanceId(id) ? m_table[id] : nullptr; }
  // GetObject of the one table.
  static cMapObjectActiveInstance* Find(InstanceId id) { return GetInstance()->GetObject(id); }
  InstanceId AllocateId(int16_t side);

  cArmyInstance* CreateArmy(int16_t typeId, int16_t side, InstanceId id = kNoInstance);
  cArmyInstance* CreateArmyAt(int16_t typeId, int16_t side, GridPos cell, uint8_t announce);
  cLairInstance* CreateLair(int16_t typeId, int16_t side, uint8_t built, InstanceId id = kNoInstance);
  cCityInstance* CreateCity(int16_t typeId, int16_t side, uint8_t built, InstanceId id = kNoInstance);
  cVillageInstance* CreateVillage(int16_t typeId, int16_t side, uint8_t built, InstanceId id = kNoInstance);
  cPortalInstance* CreatePortal(int16_t typeId, int16_t side, uint8_t built, InstanceId id = kNoInstance);
  cSiteInstance* CreateSite(int16_t typeId, int16_t side, uint8_t built, InstanceId id = kNoInstance);
  cDemonStoneInstance* CreateDemonStone(int16_t typeId, int16_t side, uint8_t built, InstanceId id = kNoInstance);
  cStrategicPointInstance* CreateStrategicPoint(int16_t typeId, int16_t side, uint8_t built,
                                                InstanceId id = kNoInstance);
  cChestInstance* CreateChest(int16_t typeId, int16_t side, uint8_t tier, InstanceId id = kNoInstance);

  // A default-constructed object in that empty slot, to be filled by its own Load; null when
  // the slot is taken or outside the table.
  cLairInstance* CreateBlankLair(InstanceId id);
  cCityInstance* CreateBlankCity(InstanceId id);
  cVillageInstance* CreateBlankVillage(InstanceId id);
  cPortalInstance* CreateBlankPortal(InstanceId id);
  cSiteInstance* CreateBlankSite(InstanceId id);
  cDemonStoneInstance* CreateBlankDemonStone(InstanceId id);
  cStrategicPointInstance* CreateBlankStrategicPoint(InstanceId id);
  cChestInstance* CreateBlankChest(InstanceId id);
  cArmyInstance* CreateBlankArmy(InstanceId id);
  // The blank building of a building kind; null for kind 6 and unknown kinds.
  cBuildingInstance* CreateBlankBuilding(int32_t buildingKind, InstanceId id);

  void DeleteObject(InstanceId id);
  void DeleteAllArmies();
  void UpdateVisibilityAll();

  int16_t GetArmyCount(int16_t side) override;
  int32_t GetMaxSouls(int16_t side) const override;
  bool GetObjectSide(int32_t instanceId, int16_t* side, bool* building) const override;
  int32_t GetRootBuilding(int32_t instanceId) const override;
  bool IsInBuildingGroup(int32_t instanceId, int32_t rootId) const override;
  void ModifyObject(int32_t instanceId, LiveModification* record, bool add) override;
  void ModifyBuildingGroup(int32_t rootId, LiveModification* record, bool add) override;
  void ModifyObjectsOf(int16_t side, LiveModification* record, bool add) override;
  void ForgetModifications() override;
  int16_t GetLiveArmyCount(int16_t side);
  int16_t GetUpkeepTotal(int16_t side);
  int16_t GetArmyCountWithQueued(int16_t side);
  void RecountSide(int16_t side);
  void RecountQueued(int16_t side);
  int32_t CountBuildingsOfSide(int16_t side) const;

  bool RequestThinkSlot(int32_t dueTime, uint8_t take);
  void RemoveClass6Army(InstanceId id);
  void SetupNeutralBuildings();

  // Whether a building of the type can occupy the area at (x, y) turned by rotation (degrees),
  // the object `ignored` apart. Outside the editor the features under the footprint are
  // cleared, but only once every cell was found free.
  bool CanPlaceBuildingAt(int16_t typeId, int16_t x, int16_t y, int32_t rotation, InstanceId ignored);
  // Takes the armies around a building about to be created at the centre off the map, with
  // the cell each should go back to; false, nothing changed, for an unknown type.
  bool ClearBuildingArea(int16_t typeId, GridPos centre, std::vector<InstanceId>& ids, std::vector<GridPos>& cells);
  // Puts each cleared army back near its cell; one that finds no room is deleted.
  void ReplaceClearedArmies(const std::vector<InstanceId>& ids, const std::vector<GridPos>& cells);
  // The host's random neutral demonstones (with guards) and chests at game start: the number of
  // steps started. A client, or a map too small for the margins, scatters nothing.
  int32_t ScatterDemonStones(int32_t count);
  int32_t ScatterChests(int32_t count);
  // The start-up of every live army of the neutral side when a new game begins: one on the map
  // guards its own cell, one garrisoned in a neutral building takes it as its home.
  void StartNeutrals();

  // Set during the tick in which an income step happens.
  bool IsEconomyPeriod() const override { return m_incomeStepFlag != 0; }
  // The model's questions of the live objects, by id.
  bool GetObjectType(int32_t instanceId, int16_t* typeId, const cMapObjectActive** type) const override;
  void MakeNeutral(int32_t instanceId) override;
  bool HasBuilding(int32_t buildingId) const override;
  bool GetObjectPlace(int32_t instanceId, GridPos* cell, float* bodyRadius) const override;
  bool IsFlyingArmy(const cArmyInstance* army) const override;
  bool SideHasArmy(int16_t side) const override;
  void AddLocalTech(int32_t buildingId, int16_t techId, LiveModification* record) override;
  void RemoveLocalTechGroup(int32_t buildingId, int16_t group) override;

  // The statistics an object starts from: scaled for armies, as they stand for buildings and
  // chests.
  static void InitStatsFromType(const cObjectTypeStats& type, cObjectStats& out, bool scaled);

  cMapObjectActiveInstance** m_table;  // kMaxInstances slots, owned objects
  int32_t m_rollingCursor = 0;
  int32_t m_laneCursor[kSideCount];
  int32_t m_lastIncomeStep = -1;
  int32_t m_incomeStepLength = 0;
  uint8_t m_incomeStepFlag = 0;
  int32_t m_highestId = 0;
  int32_t m_previousTickTime = -1;
  // Records the last Load read whole but dropped (a building whose parent was missing).
  int32_t m_droppedOnLoad = 0;
  int16_t m_populationCount[kSideCount];
  int16_t m_liveArmyCount[kSideCount];
  int16_t m_upkeepTotal[kSideCount];
  int16_t m_populationWithQueued[kSideCount];
  int32_t m_thinkGrants = 0;
  int32_t m_thinkRefusals = 0;
  int32_t m_lowestRefused[kThinkBudget] = {};
  int32_t m_thinkThreshold = 0;
  int32_t m_thinkBudget = kThinkBudget;
  int32_t m_lastScoreSync = -1;
  uint8_t m_keyListsBuilt = 0;
  std::vector<InstanceId> m_strategicPointIds;
  std::vector<InstanceId> m_class6ArmyIds;

private:
  cActiveObjectInstanceManager();
  friend class Singleton<cActiveObjectInstanceManager>;
  // The slot for a creation: the explicit id when its slot is free, else a new one.
  InstanceId TakeId(InstanceId id, int16_t side);
  template <class T>
  T* CreateBuilding(int16_t typeId, int16_t side, uint8_t built, InstanceId id);
  template <class T>
  T* CreateBlank(InstanceId id);
  void Store(InstanceId id, cMapObjectActiveInstance* object);
  void Clear();
  bool LoadGroup(cFile& stream, int32_t version, int32_t buildingKind, int32_t start);
};

// The side's population changes by the amount (cGameSide::AddPopulation); nothing for a side
// without a record.
void AddSidePopulation(int side, float amount);
