// The computer player names the buildings it wants by a small build code, because the type
// behind a code depends on the building that will own it: each city, village and lair type
// carries its own "AiData" ids. Here: a code's type for an owner, the side's standing and
// queued count of a code, its cost, which building can take its attachment, where the
// attachment goes, and the three executors the AI queue calls.
#pragma once

#include <cstdint>

#include "Game/GameData/cResourceAmounts.h"
#include "Game/Map/GridPos.h"

class cBuilding;
class cBuildingInstance;

enum AIBuildCode : int32_t {
  AI_CODE_MINE = 1,
  AI_CODE_FARM = 2,
  AI_CODE_PORTAL_A = 3,
  AI_CODE_PORTAL_B = 4,
  AI_CODE_PORTAL_C = 5,
  AI_CODE_MAIN_PORTAL = 6,
  AI_CODE_BARRACKS = 7,
  AI_CODE_TOWER = 8,
  AI_CODE_FORGE = 9,
  AI_CODE_STABLE = 10,
  AI_CODE_TEMPLE = 11,
  AI_CODE_TOMB = 12,
  AI_CODE_GATE1 = 13,
  AI_CODE_GATE4 = 16,
  AI_CODE_UPGRADE = 18,
};

enum AIBuildResult : int32_t {
  AI_BUILD_DONE = 1,
  AI_BUILD_UNAFFORDABLE = 2,
  AI_BUILD_NO_OWNER = 3,
  AI_BUILD_NOT_BUILDING = 4,
  AI_BUILD_FAILED = 5,
};

// The portal types the codes 3 to 5 build.
constexpr int16_t kAIPortalTypes[3] = {2141, 2142, 2143};

// The building with that instance id; null for none or another kind of object.
cBuildingInstance* AIBuildingById(int32_t id);
// The building type with that id; null for none or a type of another kind.
const cBuilding* AIBuildingType(int32_t typeId);
// -1 without a building or for a code without a type.
int16_t GetAIBuildCodeTypeId(const cBuildingInstance* building, int32_t code);
int32_t CountAttachedByCode(int32_t code, int32_t buildingId);
// As CountAttachedByCode, only attachments standing on the map that their owner may destroy.
int32_t CountRemovableAttachedByCode(const cBuildingInstance* building, int32_t code);
int32_t CountAIBuildings(int32_t side, int32_t code);
int32_t CountAIBuildingsInProduction(int32_t side, int32_t code);
cResourceAmounts GetAIBuildCodeCost(int32_t code, int32_t side, int32_t buildingId);
// 1: one more attachment of the type fits now; -1: allowed but the building is full; 0: not.
int32_t CanAttachType(cBuildingInstance* building, int32_t typeId, int32_t race);
cBuildingInstance* FindAIBuildingOwner(int32_t side, int32_t code, int32_t buildingId, int16_t* outType,
                                       bool citiesExcluded);
// The first cell of 31 rings around the attachment's target where the type fits; (-1, -1) none.
GridPos FindAttachmentPlacement(const cBuildingInstance* building, const cBuilding* type);
// The centre of that search: the building's cell moved (radius + 2) cells along its attachment
// offset turned by its heading (against it when the type is no front attachment); the building's
// own cell for a zero offset or a target off the map.
GridPos AttachmentCentre(GridPos cell, int32_t radius, int32_t offsetX, int32_t offsetY, double heading, bool front);
// That centre for the building and the attachment type.
GridPos AttachmentCentreOf(const cBuildingInstance& building, const cBuilding& type);
// The ring search alone, around a centre cell.
GridPos SearchAttachmentRings(GridPos centre, const cBuilding* type);

// The cells of the 31 rings around the centre in search order: per ring its top row, then its
// side columns, then its bottom row, each row from the centre's column outwards, right before
// left. `visit(x, y)` answers true to stop.
template <class Visit>
void ForEachRingCell(GridPos centre, Visit visit) {
  const int32_t x = centre.x, y = centre.y;
  auto row = [&](int32_t cy, int32_t r) {
    for (int32_t j = 0; j <= r; ++j)
      if (visit(x + j, cy) || (j > 0 && visit(x - j, cy))) return true;
    return false;
  };
  for (int32_t r = 0; r < 31; ++r) {
    if (row(y - r, r)) return;
    for (int32_t c = y - r + 1; c <= y + r - 1; ++c)
      if (visit(x + r, c) || visit(x - r, c)) return;
    if (r > 0 && row(y + r, r)) return;
  }
}

AIBuildResult AIPlaceAttachment(int32_t side, int32_t typeId, int32_t buildingId);
AIBuildResult AIBuildByCode(int32_t side, int32_t code, int32_t* buildingId);
AIBuildResult AIUpgradeBuilding(int32_t side, int32_t buildingId, int32_t ruleIndex);
