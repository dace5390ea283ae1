// Building types of the eight kinds: garrison, select sound and the Lua functions of their
// events, what they produce, how they can be upgraded, and the building roles the computer
// player looks up.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/GameData/cBuildingEventScripts.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cProductionEntry.h"
#include "Game/GameData/cUpgradeRule.h"

class cVillage;

// BuildingKind: the same numbers in types and building instances.
enum {
  BUILDING_KIND_LAIR = 0,
  BUILDING_KIND_CITY = 1,
  BUILDING_KIND_VILLAGE = 2,
  BUILDING_KIND_PORTAL = 3,
  BUILDING_KIND_SITE = 4,
  BUILDING_KIND_DEMON_STONE = 5,
  BUILDING_KIND_MERCENARY_CAMP = 6,
  BUILDING_KIND_STRATEGIC_POINT = 7,
};

struct cBuildingValues {
  enum { SELECT_SOUND_SIZE = 50 };
  // The select sound is cut to its field.
  void SetSelectSound(const char* name);

  int16_t garrison = 0;  // armies that fit inside
  int16_t terrain = 0;
  char selectSound[SELECT_SOUND_SIZE] = {};
  int16_t buildingsMax = 0;
  float factors[2] = {1.0f, 1.0f};
  cBuildingEventScripts scripts;
};

// What a building produces: rows by race (0 mortal, 1 demon), columns by production kind
// (0 army, 1 building, 2 tech, 3 spell).
struct cProductionLists {
  std::vector<cProductionEntry> lists[2][4];
  int16_t count[2][4] = {};
};

// The type ids the computer player builds for a building; -1 none.
struct cBuildingAiIds {
  int16_t mine = -1, farm = -1, barracks = -1, forge = -1, stable = -1, tower = -1, temple = -1, altar = -1, tomb = -1,
          mportal = -1, civ = -1, unnamed1 = -1, unnamed2 = -1, gate1 = -1, gate2 = -1, gate3 = -1, gate4 = -1;
};

class cBuilding : public cMapObjectActive {
public:
  cBuilding(int16_t id, const cBuildingValues& values, int32_t buildingKind, const cObjectTypeStats& stats,
            const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements);
  cBuilding(int16_t id, const cBuildingValues& values, int32_t buildingKind, const cObjectTypeStats& stats,
            const cMapObjectBase& base, const cPortraitRecord& portrait, const cTypeRequirements& requirements,
            const cBuildingAiIds& aiIds);

  // The AI id by a fixed index: 0 farm, 1 mine, 2 temple, 3 altar, 4 forge, 5 barracks,
  // 6 tower, 7 stable, 8 tomb; -1 for any other index.
  int16_t GetAiBuildingId(int index) const;
  // Whether a building of this type fits with its centre at (x, y); a negative scale stands for
  // the display's own. noFeatures also refuses scenery under the footprint.
  bool canPlaceBuilding(int16_t x, int16_t y, float scale, float angle, bool noFeatures) const;
  // The upgrade rules the side (0..7) may use; empty, or null, for another side.
  std::vector<const cUpgradeRule*> GetUpgradeRules(int16_t side) const;
  const cUpgradeRule* GetUpgradeRule(int16_t side, int16_t index) const;
  // Whether an attachment of this type goes on the side its owner's attachment offset points to
  // (else on the opposite side): the type's front flag.
  bool IsFrontAttachment() const { return m_front != 0; }
  // The demon souls a building of the type holds for its side: those of a city, a village or a
  // lair, none for the other kinds. A virtual call where a dynamic_cast per kind walked the
  // class tree for every building of a side, each time the computer player asked.
  virtual int32_t DemonSouls() const { return 0; }
  const cBuilding* AsBuilding() const override { return this; }
  // The type as a village type, or null.
  virtual const cVillage* AsVillage() const { return nullptr; }

  cBuildingValues m_values;
  cProductionLists m_production;
  int32_t m_buildingKind;
  VectorDynArray<cUpgradeRule> m_upgradeRules;
  cBuildingAiIds m_aiIds;
  // The game data's "front" (0 when absent): the type faces outward, as a tower does, rather
  // than sheltering behind its owner.
  int32_t m_front = 0;
};
