// What the instance table, its lists and the feature table take from parts of the game that
// are not built yet, under their owners' own names. The bodies in ObjectsNeeds.cpp are minimal
// stand-ins that note their call (needs_call), do no work they cannot do and report failure
// where a result is asked. Each owner replaces its part:
//   the active objects' per-kind behaviour (cMapObjectActiveInstance::Update, Draw) and the building and chest kinds (cBuildingInstance,
//   cLairInstance, cCityInstance, cVillageInstance, cPortalInstance, cSiteInstance,
//   cDemonStoneInstance, cStrategicPointInstance, cChestInstance) with their production queues;
//   the army (cArmyInstance: placement, type concealment, upkeep flag);
//   the flag instance (cFlagInstance);
//   the demonstones' per-tick step (cDemonstoneManager);
//   the computer players' part (SideManager::IsAIPlayer, CountNewArmy, AdoptArmy, declared with
//   SideManager's other stand-ins);
//   the game messages 310 (army created) and 450 (control-point scores), and the scores;
//   the sides' population (cGameSide::AddPopulation).
// Tests play a missing owner's part through g_ObjectsNeeds.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Objects/cMapObjectActiveInstance.h"

// --- Armies -------------------------------------------------------------------------------
class cArmyInstance : public cMapObjectActiveInstance {
public:
  cArmyInstance() { m_activeKind = KIND_ARMY; }
  cArmyInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats);
  void Update(int32_t gameTime, int32_t realTime) override;
  void ApplyTypeConcealment();
  // An attacking army shows itself.
  void EndConceal();
  // False: armies cannot yet stand on cells.
  bool PlaceAtCell(GridPos cell, int flag);

  uint8_t m_noUpkeep = 0;
  uint8_t m_keptFromAI = 0;
  // Hidden from the sides it is not allied with.
  uint8_t m_concealed = 0;
  // The building it is garrisoned in; -1 none.
  int32_t m_garrisonId = -1;
};

// --- Buildings and chests -------------------------------------------------------------------
class cBuildingInstance : public cMapObjectActiveInstance {
public:
  explicit cBuildingInstance(int32_t buildingKind = 0) : m_buildingKind(buildingKind) { m_activeKind = KIND_BUILDING; }
  cBuildingInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, int32_t buildingKind,
                    uint8_t built);
  void Update(int32_t gameTime, int32_t realTime) override;
  // The produced type of the first queued unit of an active production queue; false when
  // there is none (no building produces yet).
  bool GetFirstQueuedUnit(int16_t* typeId) const;
  // The per-side attitudes of a neutral building.
  void SetupSideAttitudes();

  int32_t m_buildingKind;
  uint8_t m_built = 0;
  // The building this one is attached to (-1: it is a root), and those attached to it.
  int32_t m_parentId = -1;
  std::vector<int32_t> m_attachedIds;
  float m_initialPopulation = 0.0f;  // cities and villages
};

enum BuildingKind : int32_t {
  BK_LAIR = 0,
  BK_CITY = 1,
  BK_VILLAGE = 2,
  BK_PORTAL = 3,
  BK_SITE = 4,
  BK_DEMONSTONE = 5,
  BK_MERCAMP = 6,
  BK_STRATEGIC_POINT = 7,
};

#define QM_BUILDING_KIND(Name, Kind)                                                            \
  class Name : public cBuildingInstance {                                                       \
  public:                                                                                       \
    Name() : cBuildingInstance(Kind) {}                                                         \
    Name(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t built) \
        : cBuildingInstance(id, side, typeId, stats, Kind, built) {}                            \
  };
QM_BUILDING_KIND(cLairInstance, BK_LAIR)
QM_BUILDING_KIND(cCityInstance, BK_CITY)
QM_BUILDING_KIND(cVillageInstance, BK_VILLAGE)
QM_BUILDING_KIND(cPortalInstance, BK_PORTAL)
QM_BUILDING_KIND(cSiteInstance, BK_SITE)
QM_BUILDING_KIND(cDemonStoneInstance, BK_DEMONSTONE)
QM_BUILDING_KIND(cStrategicPointInstance, BK_STRATEGIC_POINT)
#undef QM_BUILDING_KIND

class cChestInstance : public cMapObjectActiveInstance {
public:
  cChestInstance() { m_activeKind = KIND_CHEST; }
  cChestInstance(InstanceId id, int16_t side, int16_t typeId, const cObjectStats& stats, uint8_t tier);
  void Update(int32_t gameTime, int32_t realTime) override;
  uint8_t m_tier = 0;
};

// --- Flags ----------------------------------------------------------------------------------
class cFlagInstance : public cMapObjectInstance {};

// --- Demonstones, computer players, messages -------------------------------------------------
struct cDemonstoneManager {
  static void Update(int32_t gameTime);
};
struct ObjectsMessages {
  // Message 310 to all players, guaranteed.
  static void SendArmyCreated(InstanceId id, int16_t typeId, int16_t side, GridPos cell);
  // The sides' control-point scores (-1 for a missing side).
  static void GetControlPointScores(int32_t scores[8]);
  // Message 450 to all players.
  static void SendControlPointScores(const int32_t scores[8], uint8_t anyNonzero);
};
void AddSidePopulation(int side, float amount);

// The doubles: a test fills what it plays.
struct ObjectsNeeds {
  void (*update)(cMapObjectActiveInstance* object, int32_t gameTime, int32_t realTime) = nullptr;
  void (*draw)(cMapObjectActiveInstance* object, int32_t realTime) = nullptr;
  bool (*firstQueuedUnit)(const cBuildingInstance* building, int16_t* typeId) = nullptr;
  bool (*isAIPlayer)(int side) = nullptr;
};
extern ObjectsNeeds g_ObjectsNeeds;
