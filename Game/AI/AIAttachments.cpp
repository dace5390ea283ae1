/*
 * Gathers the attachments one building could still add, scores each, and finds free ground for
 * one. CollectAttachCandidates takes the scenario's planned options first and the building's own
 * attachment options second, and both get their score from ScoreAttachment. The same type can
 * therefore be listed twice, once with a planned position and once with an open one. Nothing here
 * sorts the list: CompareAttachCandidates gives the order, with the best at the back. All
 * functions look the building up again by id and hold no state between calls.
 */
#include "Game/AI/AIAttachments.h"

#include <algorithm>

#include "Game/AI/AIBuildCodes.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cModificationManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cEditorScenarioData.h"

namespace {

// The result is the first index into m_productionOptions: 1 for a demon side, 0 for any other.
int32_t RaceOfSide(int32_t side) { return cStatisticsManager::IsDemonSide(side) ? 1 : 0; }

// The scenario's planned attachment: its type and owner, for a site or portal option only.
bool PlannedAttachment(const cBuildingOptions& option, int32_t* typeId, int32_t* ownerId) {
  // The option's dynamic type decides whether it counts; for any other kind both outputs stay
  // unwritten, so they are meaningful only after a true result.
  if (const cSiteOptions* site = dynamic_cast<const cSiteOptions*>(&option)) {
    *ownerId = site->m_parentId;
  } else if (const cPortalOptions* portal = dynamic_cast<const cPortalOptions*>(&option)) {
    *ownerId = portal->m_parentId;
  } else {
    return false;
  }
  *typeId = option.GetTypeId();
  return true;
}

const cBuildingOptions* ScenarioOption(int32_t index) {
  const auto& records = cEditorScenarioData::GetInstance()->m_buildingOptions;
  // The sign test must come before the cast, since a negative index would turn into a huge size_t.
  // CollectAttachCandidates dereferences the result unchecked, which holds because
  // CollectScenarioAttachOptions lists only indexes of non-null records.
  return index >= 0 && static_cast<size_t>(index) < records.size() ? records[static_cast<size_t>(index)].get()
                                                                   : nullptr;
}

}  // namespace

bool IsFrontAttachment(const cBuilding* type) { return type && type->IsFrontAttachment(); }

int32_t AICountAttachedOfType(int32_t buildingId, int32_t typeId) {
  const cBuildingInstance* building = AIBuildingById(buildingId);
  return building ? building->CountAttachedOfType(typeId) : 0;
}

bool CompareAttachCandidates(const AttachCandidate& a, const AttachCandidate& b) {
  if (a.score != b.score) return a.score < b.score;
  // The id comparisons are reversed on purpose: with equal scores, building 7 sorts before
  // building 3, leaving 3 at the back where it is taken first.
  if (a.building != b.building) return a.building > b.building;
  if (a.type != b.type) return a.type > b.type;
  return a.site.Packed() > b.site.Packed();
}

void CollectScenarioAttachOptions(int32_t buildingId, VectorDynArray<int32_t>& indexes) {
  const auto& records = cEditorScenarioData::GetInstance()->m_buildingOptions;
  for (size_t i = 0; i < records.size(); ++i) {
    int32_t typeId = -1, ownerId = -1;
    if (records[i] && PlannedAttachment(*records[i], &typeId, &ownerId) && ownerId == buildingId)
      indexes.push_back(static_cast<int32_t>(i));
  }
}

bool TypeUnlocksItem(const cBuildingInstance& building, const cBuilding& type, int32_t itemKind) {
  const cModificationManager* mods = cModificationManager::GetInstance();
  const int32_t race = building.GetRace();
  // Both values index m_productionOptions below, so they are checked before the array is touched.
  if (race < 0 || race >= cBuildingInstance::kRaces || itemKind < 0 || itemKind >= cBuildingInstance::kProductionKinds)
    return false;
  const ProductionOptionList& options = building.m_productionOptions[race][itemKind];
  for (int16_t modId : type.m_modifications[MOD_ALLOWANCE]) {
    // An id that names no allowance modification is passed over.
    const cAllowanceModification* allowance =
        dynamic_cast<const cAllowanceModification*>(mods->GetModification(MOD_ALLOWANCE, modId));
    if (!allowance || allowance->m_prodType != itemKind) continue;
    for (int16_t itemId : allowance->m_prodIds) {
      const auto option = std::find_if(options.begin(), options.end(), [&](const ProductionOption& o) {
        // Only the low 16 bits of an option's id name the item; the upper bits are ignored in the
        // match.
        return static_cast<int16_t>(o.id & 0xFFFF) == itemId;
      });
      // A limit below 1 marks an item that is offered but closed. An item the building does not
      // list at all, or one already open, does not count as unlocked.
      if (option != options.end() && option->limit < 1.0f) return true;
    }
  }
  return false;
}

int32_t ScoreAttachment(int32_t buildingId, int32_t typeId, const cAIPlayer* player) {
  const cBuildingInstance* building = AIBuildingById(buildingId);
  if (!player || !building) return 0;
  const cBuilding* ownerType = building->GetBuildingType();
  const bool hasVillage = player->m_villageCount > 0;
  if (ownerType && hasVillage) {
    // While villages feed and pay for the side, its main buildings keep their room for more.
    const cBuildingAiIds& ids = ownerType->m_aiIds;
    const bool demon = RaceOfSide(building->m_side) == 1;
    // A 0 here only ranks the type low; CollectAttachCandidates still lists it, and a planned one
    // still gets its bonus.
    if (demon && building->m_kind == BK_LAIR && (typeId == ids.unnamed1 || typeId == ids.unnamed2)) return 0;
    if (!demon && building->m_kind == BK_CITY && (typeId == ids.mine || typeId == ids.farm)) return 0;
  }
  const cBuilding* type = AIBuildingType(typeId);
  int32_t score = 0;
  const auto add = [&](bool holds, int32_t bias) {
    // The sum is cut to a whole number after every bias, so two biases of 1.5 give 1 and then 2,
    // not 3, and a bias below 1 adds nothing to a score of 0.
    if (holds) score = static_cast<int32_t>(static_cast<float>(score) + player->GetBias(bias));
  };
  add(IsFrontAttachment(type), DEFENSE_BIAS);
  add(type && type->m_spells.size() > 0, SPELL_RESEARCH_BIAS);
  add(type && TypeUnlocksItem(*building, *type, 0), ATTACK_BIAS);
  add(type && TypeUnlocksItem(*building, *type, 2), RESEARCH_BIAS);
  const int32_t attached = building->CountAttachedOfType(typeId);
  add(attached == 0, EXPANSION_BIAS);
  // Each attachment of the type already standing takes one point off, so repeats fall behind and a
  // score can go below 0.
  return score - attached;
}

void CollectAttachCandidates(int32_t buildingId, std::vector<AttachCandidate>& list, const cAIPlayer* player) {
  const cBuildingInstance* building = AIBuildingById(buildingId);
  if (!building) return;
  VectorDynArray<int32_t> planned(30);
  CollectScenarioAttachOptions(buildingId, planned);
  // The planned options of one type count together, so a building with two planned barracks
  // sites still wants the second once the first stands.
  for (int32_t i = 0; i < planned.size(); ++i) {
    const int32_t typeId = ScenarioOption(planned[i])->GetTypeId();
    if (!AIBuildingType(typeId)) continue;
    int32_t planNumber = 0, earlier = 0;
    for (int32_t j = 0; j < planned.size(); ++j)
      if (ScenarioOption(planned[j])->GetTypeId() == typeId) {
        // planNumber counts all planned options of this type and earlier those before this one, so
        // only the first option of a type adds a candidate.
        ++planNumber;
        earlier += j < i;
      }
    if (earlier > 0 || building->CountAttachedOfType(typeId) >= planNumber) continue;
    // The bonus puts a planned type ahead of the same type from the building's own options: with
    // two sites planned and one standing, 1 < 2 lists it at its score plus 3.
    list.push_back({buildingId, typeId, ScoreAttachment(buildingId, typeId, player) + 1 + planNumber,
                    ScenarioOption(planned[i])->m_position});
  }
  const int32_t race = RaceOfSide(building->m_side);
  for (const ProductionOption& option : building->m_productionOptions[race][1]) {
    const int32_t typeId = option.id & 0xFFFF;
    if (!AIBuildingType(typeId)) continue;
    // The limit loses its fraction here: 2.9 allows two, and anything below 1 allows none, because
    // a count of 0 already reaches it.
    if (building->CountAttachedOfType(typeId) >= static_cast<int32_t>(option.limit)) continue;
    list.push_back({buildingId, typeId, ScoreAttachment(buildingId, typeId, player), GridPos()});
  }
}

GridPos FindAttachmentSite(const cBuildingInstance* owner, const cBuilding* type) {
  const cMapSystem* map = cMapSystem::GetInstance();
  if (!owner || !type || !map) return GridPos();
  // The result of the search is read from site alone, so the default position must be in place
  // before the call.
  GridPos site;
  map->GetFreeLocation(&site, AttachmentCentreOf(*owner, *type), static_cast<int16_t>(type->GetRadius() + 2), 30);
  return site;
}
