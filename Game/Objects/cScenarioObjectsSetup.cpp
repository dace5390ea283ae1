// The buildings of a loaded scenario, made from its option records: in the editor each record
// becomes exactly its building; in a game the records are interpreted with the die. Every
// multiplayer peer seeds the die alike, so the order and number of rolls below is part of the
// behaviour: two machines with the same seed build the same towns.
#include "Engine/ar3d/Actor.h"
#include "Framework/Services/cDice.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cSite.h"
#include "Game/GameData/cVillage.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

// Sizes of the fixed arrays the type queries fill, handed to them as their limit. CityTypesOfAge
// can thus gather up to 10 * 5 = 50 types. A changed size can lengthen or shorten a list, and with
// it the die rolled over that list.
enum { kMaxCandidates = 10, kMaxCitiesPerCiv = 5 };

using Candidates = std::vector<int16_t>;

cActiveObjectInstanceManager* ObjectTable() { return cActiveObjectInstanceManager::GetInstance(); }
cActiveObjectManager* Types() { return cActiveObjectManager::GetInstance(); }
int16_t AgeCount() { return static_cast<int16_t>(cAgeManager::GetInstance()->GetAgeCount()); }
cGameScenarioData* Game() { return cGameScenarioData::GetInstance(); }

// The result counts from 1, so callers that index with it subtract 1.
int32_t Roll(int32_t sides) { return cDice::GetInstance()->RollDie(sides); }

// One drawn from the list; -1, and no roll, for an empty list.
int16_t Draw(const Candidates& list) {
  if (list.empty()) return -1;
  // A list of four rolls 1 to 4 for index 0 to 3. A list of one still costs a roll, so adding a
  // shortcut for it would shift the later draws.
  return list[static_cast<size_t>(Roll(static_cast<int32_t>(list.size())) - 1)];
}

// Null entries are skipped, so the result can be shorter than count. The count must not exceed the
// array behind types.
Candidates Ids(cMapObject* const* types, int16_t count) {
  Candidates out;
  for (int16_t i = 0; i < count; ++i)
    if (types[i]) out.push_back(types[i]->m_id);
  return out;
}

// The city types of the civilisations of that age, in list order.
Candidates CityTypesOfAge(int16_t age) {
  Candidates out;
  CivDefinition* civs[kMaxCandidates] = {};
  const int16_t civCount = cCivManager::GetInstance()->GetCivsOfAge(age, civs, kMaxCandidates);
  for (int16_t c = 0; c < civCount; ++c) {
    if (!civs[c]) continue;
    cMapObject* types[kMaxCitiesPerCiv] = {};
    // The array is new and zeroed for each civilisation, so nothing of the previous one can be
    // read again.
    const Candidates ids = Ids(types, Types()->GetCityTypes(civs[c]->index, types, kMaxCitiesPerCiv));
    out.insert(out.end(), ids.begin(), ids.end());
  }
  return out;
}

// Allows ten types for the one civilisation, where CityTypesOfAge takes at most five from each.
Candidates CityTypesOfCiv(int16_t civ) {
  cMapObject* types[kMaxCandidates] = {};
  return Ids(types, Types()->GetCityTypes(civ, types, kMaxCandidates));
}

Candidates LairTypesOfRealm(int16_t realm) {
  cMapObject* types[kMaxCandidates] = {};
  return Ids(types, Types()->GetLairTypes(realm, types, kMaxCandidates));
}

Candidates VillageTypesOfAge(int32_t age) {
  // Callers ask for the ages next to the current one without checking the range. Age -1 or one
  // past the last gives an empty list, which Draw turns into -1.
  if (age < 0 || age >= AgeCount()) return {};
  cMapObject* types[kMaxCandidates] = {};
  return Ids(types, Types()->GetVillageTypes(static_cast<int16_t>(age), types, kMaxCandidates));
}

// The type at a drawn position of a kind's range of the type table.
int16_t DrawFromRange(int16_t start, int16_t count) {
  // An empty range costs no roll, as with Draw.
  if (count <= 0) return -1;
  // With start 20 and count 5, a roll of 5 reads position 24, the last of the range. A position
  // without a type yields -1 although the roll was spent.
  const cMapObject* type = Types()->GetTypeAt(start + Roll(count) - 1);
  return type ? type->m_id : -1;
}

// The building's side slot is empty in the game: the building stays neutral.
void NeutralWithoutSide(cBuildingInstance* building) {
  const int16_t side = building->m_side;
  // Sides outside the slot range are left alone, since there is no slot to look up for them.
  if (side >= 0 && side < cScenarioData::kSideSlots && !Game()->GetGameSide(side)) building->ChangeSide(8, -1, 1);
}

// Replaces the limit on this one building with the record's number. It is set while the building
// is being made, before the later passes attach sites and portals to it.
void SetAttachable(cBuildingInstance* building, int16_t count) {
  building->m_values.maxBuildings[0] = count;
  building->m_valuesDirty = 1;
}

// The record names the building made from it, so that others find it (start cities, parents);
// an id beyond the record's 16-bit field cannot be named and leaves the record as it was.
void Record(cBuildingOptions& record, const cBuildingInstance* building) {
  if (building->m_id <= cEditorScenarioData::kMaxRecordedId) record.m_instanceId = static_cast<int16_t>(building->m_id);
}

// The modifications are taken off before they are put on again, so that they do not count twice.
void RefreshSideModifications(cBuildingInstance* building) {
  building->RemoveSideModifications(true);
  building->ApplySideModifications(true);
}

}  // namespace

cBuildingInstance* cScenarioObjects::MakeBuilding(int32_t kind, int16_t type, int16_t side, InstanceId id) {
  // -1 is what the draws return when they find nothing. It ends here as a null building, so
  // callers test the building and not the type.
  if (type == -1) return nullptr;
  cActiveObjectInstanceManager* table = ObjectTable();
  switch (kind) {
    case cBuildingOptions::kLair: return table->CreateLair(type, side, 1, id);
    case cBuildingOptions::kCity: return table->CreateCity(type, side, 1, id);
    case cBuildingOptions::kVillage: return table->CreateVillage(type, side, 1, id);
    case cBuildingOptions::kPortal: return table->CreatePortal(type, side, 1, id);
    case cBuildingOptions::kSite: return table->CreateSite(type, side, 1, id);
    case cBuildingOptions::kDemonStone: return table->CreateDemonStone(type, side, 1, id);
    case cBuildingOptions::kStrategicPoint: return table->CreateStrategicPoint(type, side, 1, id);
    default: return nullptr;
  }
}

// Finds the building through the id in the record, so that id must be written before the call. An
// index out of range or a missing building returns false and leaves the record unchanged.
bool cScenarioObjects::PlaceBuilding(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_data.m_buildingOptions.size()) return false;
  const cBuildingOptions& record = *m_data.m_buildingOptions[static_cast<size_t>(index)];
  return PlaceRecordBuilding(index, dynamic_cast<cBuildingInstance*>(ObjectTable()->GetObject(record.m_instanceId)));
}

bool cScenarioObjects::PlaceRecordBuilding(int32_t index, cBuildingInstance* building) {
  if (!building) return false;
  cBuildingOptions& record = *m_data.m_buildingOptions[static_cast<size_t>(index)];
  building->m_heading = record.m_heading;
  if (building->m_actor) building->m_actor->set_heading(record.m_heading);
  if (!building->PlaceAt(record.m_position.x, record.m_position.y)) {
    // The building is gone after this, so a caller must not use its pointer once false came back.
    // The set-up functions therefore place last.
    ObjectTable()->DeleteObject(building->m_id);
    record.m_instanceId = cBuildingOptions::kNotPlaced;
    return false;
  }
  // The link back from building to record. It is a position in the list, which is why
  // RemoveBuilding renumbers the buildings behind an erased record.
  building->m_editorIndex = static_cast<int16_t>(index);
  return true;
}

int16_t cScenarioObjects::StartAge() const {
  const int16_t ages = AgeCount();
  const int16_t age = Game()->m_age;
  // A game age equal to the number of ages means a random age, rolled anew at each call. With 4
  // ages, m_age 4 rolls 1 to 4 and gives 0 to 3, while m_age 2 is returned without a roll.
  return age == ages ? static_cast<int16_t>(Roll(ages) - 1) : age;
}

void cScenarioObjects::FinishGameBuilding(int32_t index, cBuildingInstance* building) {
  cBuildingOptions& record = *m_data.m_buildingOptions[static_cast<size_t>(index)];
  Record(record, building);
  NeutralWithoutSide(building);
  record.CopyEventScripts(&building->m_scripts);
  // Takes the pointer instead of looking the id up with PlaceBuilding, because Record leaves the
  // old id standing when the new one does not fit. It comes last since it may delete the building.
  PlaceRecordBuilding(index, building);
}

void cScenarioObjects::SetupGameCity(int32_t index, cCityOptions& record) {
  // Called before the record is looked at, so a random-age game spends this roll even on a fixed
  // type. Moving it into the branches that use it would change the number of rolls.
  const int16_t startAge = StartAge();
  int32_t kind = cBuildingOptions::kCity;
  int16_t type = -1;
  // Alignment goes before the type mode: the side in that slot decides race and civilisation, and
  // the recorded type is not used.
  if (record.m_aligned) {
    const cGameSide* side = Game()->GetGameSide(record.m_alignedSide);
    if (!side) {
      type = Draw(CityTypesOfAge(startAge));
    } else if (side->m_race == cSide::kDemon) {
      // A demon side turns the city into a lair. Only the local kind changes; the record stays a
      // city record.
      kind = cBuildingOptions::kLair;
      type = Draw(LairTypesOfRealm(side->m_civilisation));
    } else {
      type = Draw(CityTypesOfCiv(side->m_civilisation));
    }
  } else if (record.m_typeMode == cCityOptions::kFixedType) {
    type = record.m_typeId;
  } else if (record.m_typeMode == cCityOptions::kRandomOfAge) {
    const int16_t ages = AgeCount();
    // In a random-age game this is a second age roll and the one from StartAge goes unused, so
    // such a city costs three rolls: two for the age and one for the type.
    const int16_t age = Game()->m_age == ages ? static_cast<int16_t>(Roll(ages) - 1) : startAge;
    type = Draw(CityTypesOfAge(age));
  } else if (record.m_typeMode == cCityOptions::kRandomOfAll) {
    type = DrawFromRange(Types()->m_cityStart, Types()->m_cityCount);
  }
  // Made for the record's owner even when aligned to another side; AssignStartCities hands over
  // the one it chooses. A type mode not handled above leaves -1, and no city is made.
  cBuildingInstance* building = MakeBuilding(kind, type, record.m_owner, record.m_instanceId);
  if (!building) return;
  SetAttachable(building, record.m_siteCount);
  FinishGameBuilding(index, building);
}

void cScenarioObjects::SetupGameLair(int32_t index, cLairOptions& record) {
  int32_t kind = cBuildingOptions::kLair;
  int16_t type = -1;
  int16_t owner = record.m_owner;
  if (record.m_aligned) {
    const cGameSide* side = Game()->GetGameSide(record.m_alignedSide);
    if (!side) {
      // Unlike a city, a lair aligned to an empty slot keeps its recorded type, takes no roll and
      // becomes neutral.
      type = record.m_typeId;
      owner = cScenarioData::kNeutralSide;
    } else if (side->m_race == cSide::kDemon) {
      type = Draw(LairTypesOfRealm(side->m_civilisation));
    } else {
      // The reverse of the city case: a side that is not demon gets a city here, and
      // SetupGamePortal later leaves out the portals of a mortal parent.
      kind = cBuildingOptions::kCity;
      type = Draw(CityTypesOfCiv(side->m_civilisation));
    }
  } else if (record.m_typeMode == cLairOptions::kFixedType) {
    type = record.m_typeId;
  } else if (record.m_typeMode == cLairOptions::kRandomType) {
    type = DrawFromRange(Types()->m_lairStart, Types()->m_lairCount);
  }
  cBuildingInstance* building = MakeBuilding(kind, type, owner, record.m_instanceId);
  if (!building) return;
  SetAttachable(building, record.m_portalCount);
  FinishGameBuilding(index, building);
}

void cScenarioObjects::SetupGameVillage(int32_t index, cVillageOptions& record) {
  // Spends its roll in a random-age game although the branch for that game picks the age by the
  // cursor, and also for camps, which keep their type.
  const int16_t startAge = StartAge();
  const int16_t ages = AgeCount();
  int16_t type = -1;
  // The cast gives null when the recorded type is not a village, and the record then goes on to
  // the draws below.
  const cVillage* fixed = dynamic_cast<const cVillage*>(Types()->GetTypeById(record.m_typeId));
  if (fixed && fixed->m_own.isCamp) {
    type = record.m_typeId;
  } else if (Game()->m_age == ages) {
    // A random-age game cycles its villages through the ages.
    type = Draw(VillageTypesOfAge(m_data.m_villageAgeCursor));
    // The cursor is kept in the scenario data, so it carries on from village to village: with 3
    // ages it runs 0, 1, 2, 0. It moves on even when the age had no village type.
    if (++m_data.m_villageAgeCursor >= ages) m_data.m_villageAgeCursor = 0;
  } else {
    const Candidates previous = VillageTypesOfAge(startAge - 1);
    const Candidates current = VillageTypesOfAge(startAge);
    const Candidates next = VillageTypesOfAge(startAge + 1);
    // Rolled before the age is compared, so the three cases below cost the same: this roll, then
    // one for the type if the chosen list has any.
    const int32_t b = Roll(10);
    if (startAge == 0) {
      // In the first age 3 to 10 stays in the age and 1 or 2 takes the next one. In a game with a
      // single age the next list is empty and the current one is used.
      type = (b >= 3 || next.empty()) ? Draw(current) : Draw(next);
    } else if (startAge == ages - 1) {
      // In the last age 1 or 2 goes back one age, unless that age has no villages.
      type = (b <= 2 && !previous.empty()) ? Draw(previous) : Draw(current);
    } else if (b <= 2 && !previous.empty()) {
      // In a middle age 1 and 2 take the previous age, 3 to 8 the current and 9 and 10 the next.
      // An empty list passes the roll on to the following age: a 1 without previous types draws
      // from the current.
      type = Draw(previous);
    } else if (b <= 8 && !current.empty()) {
      type = Draw(current);
    } else {
      // Nothing comes after the next age, so if its list is empty too the type is -1 and no
      // village is made.
      type = Draw(next);
    }
  }
  cBuildingInstance* building = MakeBuilding(cBuildingOptions::kVillage, type, record.m_owner, record.m_instanceId);
  if (building) FinishGameBuilding(index, building);
}

void cScenarioObjects::FinishAttachedBuilding(int32_t index, cBuildingInstance* parent, cBuildingInstance* building) {
  cBuildingOptions& record = *m_data.m_buildingOptions[static_cast<size_t>(index)];
  Record(record, building);
  // Attached first, and the side settled next, so that the modifications are refreshed for the
  // parent and side the building ends up with. The callers have checked that the parent is not
  // null.
  parent->AttachBuilding(building->m_id);
  NeutralWithoutSide(building);
  RefreshSideModifications(building);
  record.CopyEventScripts(&building->m_scripts);
  PlaceRecordBuilding(index, building);
}

void cScenarioObjects::SetupGameSite(int32_t index, cSiteOptions& record) {
  // The parent is looked up among the live objects, so its own pass must have run. A site whose
  // parent was not made is left out.
  cBuildingInstance* parent = dynamic_cast<cBuildingInstance*>(ObjectTable()->GetObject(record.m_parentId));
  if (!parent) return;
  const cBuilding* parentType = parent->GetBuildingType();
  // The recorded type serves only to tell the category. The type built comes from the parent, so a
  // city whose type was drawn gets the sites its own type names.
  const cSite* siteType = dynamic_cast<const cSite*>(Types()->GetTypeById(record.m_typeId));
  if (!parentType || !siteType) return;
  // The parent's type names the site type of each of the nine categories.
  const int16_t type = parentType->GetAiBuildingId(siteType->m_own.siteType);
  cBuildingInstance* site = MakeBuilding(cBuildingOptions::kSite, type, record.m_owner, record.m_instanceId);
  if (site) FinishAttachedBuilding(index, parent, site);
}

void cScenarioObjects::SetupGamePortal(int32_t index, cPortalOptions& record) {
  cBuildingInstance* parent = dynamic_cast<cBuildingInstance*>(ObjectTable()->GetObject(record.m_parentId));
  // A lair record aligned to a mortal side was made as a city, and its portals are dropped here.
  if (!parent || parent->GetRace() == cSide::kMortal) return;
  cBuildingInstance* portal =
      MakeBuilding(cBuildingOptions::kPortal, record.m_typeId, record.m_owner, record.m_instanceId);
  if (portal) FinishAttachedBuilding(index, parent, portal);
}

void cScenarioObjects::SetupGameBuildings() {
  // Walks the whole list once per kind, in list order. The order of the passes puts parents before
  // the sites and portals that look them up, and it fixes the order of the rolls.
  const auto pass = [this](int32_t kind, auto&& handle) {
    for (size_t i = 0; i < m_data.m_buildingOptions.size(); ++i)
      if (m_data.m_buildingOptions[i]->m_kind == kind) handle(static_cast<int32_t>(i), *m_data.m_buildingOptions[i]);
  };
  pass(cBuildingOptions::kCity, [this](int32_t i, cBuildingOptions& r) {
    if (auto* city = dynamic_cast<cCityOptions*>(&r)) SetupGameCity(i, *city);
  });
  pass(cBuildingOptions::kLair, [this](int32_t i, cBuildingOptions& r) {
    if (auto* lair = dynamic_cast<cLairOptions*>(&r)) SetupGameLair(i, *lair);
  });
  pass(cBuildingOptions::kVillage, [this](int32_t i, cBuildingOptions& r) {
    if (auto* village = dynamic_cast<cVillageOptions*>(&r)) SetupGameVillage(i, *village);
  });
  pass(cBuildingOptions::kSite, [this](int32_t i, cBuildingOptions& r) {
    if (auto* site = dynamic_cast<cSiteOptions*>(&r)) SetupGameSite(i, *site);
  });
  pass(cBuildingOptions::kPortal, [this](int32_t i, cBuildingOptions& r) {
    if (auto* portal = dynamic_cast<cPortalOptions*>(&r)) SetupGamePortal(i, *portal);
  });
  // Runs once the cities and lairs stand, because it looks up their live objects and changes their
  // side.
  AssignStartCities();
  // For kinds with neither parent nor alignment: the recorded type is built as it is, with no draw
  // here.
  const auto plain = [this](int32_t i, cBuildingOptions& r) {
    cBuildingInstance* building = MakeBuilding(r.m_kind, r.GetTypeId(), r.m_owner, r.m_instanceId);
    if (!building) return;
    Record(r, building);
    r.CopyEventScripts(&building->m_scripts);
    PlaceRecordBuilding(i, building);
  };
  pass(cBuildingOptions::kDemonStone, plain);
  const uint8_t victory = Game()->m_victoryType;
  if (victory == cScenarioData::kKingOfTheHill || victory == cScenarioData::kDomination)
    pass(cBuildingOptions::kStrategicPoint, plain);
}

void cScenarioObjects::AssignStartCities() {
  cGameScenarioData* game = Game();
  for (int16_t i = 0; i < cScenarioData::kSideSlots; ++i) {
    cGameSide* side = game->GetGameSide(i);
    if (!side) continue;
    // A side of any other race gets -1 in place of a building kind.
    const int32_t kind = side->m_race == cSide::kDemon    ? cBuildingOptions::kLair
                         : side->m_race == cSide::kMortal ? cBuildingOptions::kCity
                                                          : -1;
    std::vector<const cBuildingOptions*> aligned, owned;
    for (const auto& record : m_data.m_buildingOptions) {
      if (record->m_kind != kind) continue;
      const auto* s = dynamic_cast<const cStartOptions*>(record.get());
      // Records marked as start candidates for this side are preferred. Those it merely owns count
      // only when there is no such candidate.
      if (s && s->m_alignedSide == i && s->m_startCandidate) aligned.push_back(record.get());
      if (record->m_owner == i) owned.push_back(record.get());
    }
    const std::vector<const cBuildingOptions*>& candidates = aligned.empty() ? owned : aligned;
    cMapObjectActiveInstance* start = nullptr;
    if (!candidates.empty()) {
      const cBuildingOptions* chosen =
          candidates[static_cast<size_t>(Roll(static_cast<int32_t>(candidates.size())) - 1)];
      // The chosen building may have been deleted for not fitting its cell. The roll is spent all
      // the same, and the search by owner below takes over.
      start = ObjectTable()->GetObject(chosen->m_instanceId);
    }
    if (start) {
      start->ChangeSide(i, -1, 1);
      side->m_startCity = start->m_id;
      continue;
    }
    // Without a live start building, the first record the side owns is named, whatever its kind
    // and without a roll. A side that owns no record keeps its m_startCity as it was.
    for (const auto& record : m_data.m_buildingOptions)
      if (record->m_owner == i) {
        side->m_startCity = record->m_instanceId;
        break;
      }
  }
}

void cScenarioObjects::SetupEditorBuildings() {
  cActiveObjectInstanceManager* table = ObjectTable();
  // Sites and portals come after the kinds they can belong to, so that their parents already
  // exist.
  for (int32_t kind :
       {cBuildingOptions::kCity, cBuildingOptions::kLair, cBuildingOptions::kVillage, cBuildingOptions::kSite,
        cBuildingOptions::kPortal, cBuildingOptions::kDemonStone, cBuildingOptions::kStrategicPoint}) {
    for (size_t i = 0; i < m_data.m_buildingOptions.size(); ++i) {
      cBuildingOptions& record = *m_data.m_buildingOptions[i];
      // Negative ids are marks, such as the one for a building that did not fit, and not ids to
      // ask for.
      if (record.m_kind != kind || record.m_instanceId < 0) continue;
      int32_t parentId = -1;
      if (const auto* site = dynamic_cast<const cSiteOptions*>(&record)) parentId = site->m_parentId;
      if (const auto* portal = dynamic_cast<const cPortalOptions*>(&record)) parentId = portal->m_parentId;
      cBuildingInstance* parent = nullptr;
      if (parentId >= 0) {
        parent = dynamic_cast<cBuildingInstance*>(table->GetObject(parentId));
        // The parent must also belong to the record's owner. Otherwise the record is marked and
        // the second loop below does not take it up again.
        if (!parent || parent->m_side != record.m_owner) {
          record.m_instanceId = cBuildingOptions::kParentMissing;
          continue;
        }
      }
      cBuildingInstance* building = MakeBuilding(kind, record.GetTypeId(), record.m_owner, record.m_instanceId);
      if (!building) {
        // This mark is what the second loop looks for.
        record.m_instanceId = cBuildingOptions::kNoBuilding;
        continue;
      }
      if (parent) parent->AttachBuilding(building->m_id);
      record.CopyEventScripts(&building->m_scripts);
      PlaceBuilding(static_cast<int32_t>(i));
    }
  }
  // Records whose own id could not be had get a new one; sites and portals stay without.
  for (size_t i = 0; i < m_data.m_buildingOptions.size(); ++i) {
    // A separate loop after the first, so that a newly given id cannot take one that a later
    // record still asks for.
    cBuildingOptions& record = *m_data.m_buildingOptions[i];
    const int32_t kind = record.m_kind;
    if (record.m_instanceId != cBuildingOptions::kNoBuilding || kind == cBuildingOptions::kSite ||
        kind == cBuildingOptions::kPortal)
      continue;
    cBuildingInstance* building = MakeBuilding(kind, record.GetTypeId(), record.m_owner, kNoInstance);
    if (!building) continue;
    // An id beyond the record's field could not be found again from the record.
    if (building->m_id > cEditorScenarioData::kMaxRecordedId) {
      // The record keeps its mark, and no live building is left without a record naming it.
      table->DeleteObject(building->m_id);
      continue;
    }
    record.CopyEventScripts(&building->m_scripts);
    // Must come before PlaceBuilding, which finds the building through this id.
    record.m_instanceId = static_cast<int16_t>(building->m_id);
    PlaceBuilding(static_cast<int32_t>(i));
  }
}
