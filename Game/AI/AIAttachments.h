// How a computer player grows its cities, lairs and villages beyond the fixed rules of its
// planners: each eligible building offers candidate attachments (the sites the scenario planned
// for it and the attachments it may produce), each scored from the player's biases; the planner
// queues the best one that fits.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Map/GridPos.h"

class cAIPlayer;
class cBuilding;
class cBuildingInstance;

struct AttachCandidate {
  int32_t building = -1;  // the owner's instance id
  int32_t type = -1;      // the attachment's building type id
  int32_t score = 0;
  GridPos site;  // a planned position from the scenario, (-1, -1) when open
};

// Appends the building's candidates: its planned site and portal options first, then its own
// attachment options.
void CollectAttachCandidates(int32_t buildingId, std::vector<AttachCandidate>& list, const cAIPlayer* player);
// The indexes, in the scenario's building option list, of the site and portal options whose
// owner is the building.
void CollectScenarioAttachOptions(int32_t buildingId, VectorDynArray<int32_t>& indexes);
// Higher is better; 0 without a player or a building.
int32_t ScoreAttachment(int32_t buildingId, int32_t typeId, const cAIPlayer* player);
// Whether one of the type's allowance modifications opens an item of that kind that the
// building offers but may not produce now.
bool TypeUnlocksItem(const cBuildingInstance& building, const cBuilding& type, int32_t itemKind);
bool IsFrontAttachment(const cBuilding* type);
int32_t AICountAttachedOfType(int32_t buildingId, int32_t typeId);
// The candidates' order: by score, and among equal scores the lower building id and then the
// lower type id last, so that the best is taken from the back and seeded runs agree.
bool CompareAttachCandidates(const AttachCandidate& a, const AttachCandidate& b);
// A free site near the building's attachment side; (-1, -1) for none.
GridPos FindAttachmentSite(const cBuildingInstance* owner, const cBuilding* type);
