/*
 * Owns the live map objects in one table indexed by instance id, and creates, updates, draws,
 * counts, saves and deletes them through it. Creation takes a free id, builds the object from its
 * type's stats, stores it and only then attaches its actors; deletion unlinks the object before
 * freeing it. Update drives a pass: side counts first, then the objects, then incomes, think slots
 * and scores. Walks such as Update and Draw stop at m_highestId, so an object stored above that
 * mark is passed over until the mark is raised. The saved section holds buildings, chests and the
 * id cursors, but no armies.
 */
#include "Game/Objects/cActiveObjectInstanceManager.h"

#include "Game/Objects/KindCast.h"
#include "Game/GameData/cModificationManager.h"

#include <algorithm>
#include <new>

#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Base/cFile.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cChest.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cVillage.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/StoredObjectList.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Platform/win32/Windows.h"
#include "Game/AI/SideManager.h"

namespace {

// Update starts an income step only when more than this has passed: a gap of exactly 1000 ms still
// waits for the next pass.
constexpr int32_t kIncomePeriodMs = 1000;

// Clamps instead of wrapping, so a huge count stays positive and the getters don't mistake it for
// the -1 that means not counted yet.
int16_t Saturate(int32_t v) { return static_cast<int16_t>(std::min<int32_t>(std::max<int32_t>(v, -32768), 32767)); }

cMapObject* TypeById(int16_t typeId) { return cActiveObjectManager::GetInstance()->GetTypeById(typeId); }

// Takes the field as a pointer to member, so a caller can choose between two balance figures with
// a plain conditional.
float Global(float cActiveObjectManager::*field) { return cActiveObjectManager::GetInstance()->*field; }

// Truncates toward zero: 35 scaled by 1.5 is 52.5 and is stored as 52. The result has to fit 16
// bits, since nothing clamps it here.
void Scale(int16_t (&triple)[3], float factor) {
  for (int16_t& v : triple) v = static_cast<int16_t>(static_cast<int32_t>(v * factor));
}

// Types carry no population value: every unit fills one place.
int32_t PopulationOf(const cMapObjectActive*) { return 1; }

}  // namespace

// The empty parentheses after the array zero it, so each slot starts as null, which is how the
// table marks a free id.
cActiveObjectInstanceManager::cActiveObjectInstanceManager() : m_table(new cMapObjectActiveInstance*[kMaxInstances]()) {
  // Lane s starts at id s and moves on by kSideCount, so no two lanes share an id. The -1 in the
  // counts makes the getters recount on first use.
  for (int s = 0; s < kSideCount; ++s) {
    m_laneCursor[s] = s;
    m_populationCount[s] = m_liveArmyCount[s] = m_upkeepTotal[s] = m_populationWithQueued[s] = -1;
  }
  cLiveObjects::Register(this);
}

// Clear needs the table to find the objects, so it runs before the array is freed. The
// registration is dropped only if it still points here, which leaves another registered manager in
// place.
cActiveObjectInstanceManager::~cActiveObjectInstanceManager() {
  Clear();
  delete[] m_table;
  if (cLiveObjects::Get() == this) cLiveObjects::Register(nullptr);
}

// Either output may be null when the caller doesn't want it; neither is written when the id holds
// no object.
bool cActiveObjectInstanceManager::GetObjectType(int32_t instanceId, int16_t* typeId,
                                                 const cMapObjectActive** type) const {
  const cMapObjectActiveInstance* object = GetObject(instanceId);
  if (!object) return false;
  if (typeId) *typeId = object->m_typeId;
  if (type) *type = object->m_type;
  return true;
}

// An object that is neutral already is left alone, so ChangeSide doesn't run for a change that
// changes nothing.
void cActiveObjectInstanceManager::MakeNeutral(int32_t instanceId) {
  constexpr int16_t kNeutral = kSideCount - 1;  // the last of the sides
  cMapObjectActiveInstance* object = GetObject(instanceId);
  if (object && object->GetSide() != kNeutral) object->ChangeSide(kNeutral, -1, 1);
}

bool cActiveObjectInstanceManager::HasBuilding(int32_t buildingId) const {
  // An empty slot and an object that isn't a building both come out of the cast as null, so both
  // answer false.
  return buildingId != -1 && dynamic_cast<cBuildingInstance*>(GetObject(buildingId)) != nullptr;
}

// Answers from the side's list alone. Unlike RecountSide it doesn't look at m_alive, so an army
// that is still linked but no longer alive counts here.
bool cActiveObjectInstanceManager::SideHasArmy(int16_t side) const {
  cListIterator armies;
  armies.Init(cListManager::LIST_SIDE, 1, side);
  return armies.First() != nullptr;
}

// Both outputs must be given. An object without an actor reports a radius of 0 and still counts as
// found.
bool cActiveObjectInstanceManager::GetObjectPlace(int32_t instanceId, GridPos* cell, float* bodyRadius) const {
  const cMapObjectActiveInstance* object = GetObject(instanceId);
  if (!object) return false;
  *cell = object->m_gridPos;
  *bodyRadius = object->m_actor ? object->GetBodyRadius() : 0.0f;
  return true;
}

bool cActiveObjectInstanceManager::IsFlyingArmy(const cArmyInstance* army) const { return army->HasFlag(UF_FLYER); }

void cActiveObjectInstanceManager::AddLocalTech(int32_t buildingId, int16_t techId, LiveModification* record) {
  cBuildingInstance* building = buildingId != -1 ? dynamic_cast<cBuildingInstance*>(GetObject(buildingId)) : nullptr;
  if (!building) return;
  LocalTech* entry = building->GetLocalTechEntry(techId);
  // A tech gets one entry per building, so a second call for the same techId adds its record to
  // the entry already there.
  if (!entry) {
    LocalTech tech;
    tech.techId = techId;
    building->m_localTechs.push_back(tech);
    // The pointer is taken after the push, because growing the vector may move its entries.
    entry = &building->m_localTechs.back();
  }
  // A null record still leaves the entry behind, so the building is marked as having the tech even
  // when it brings no modification.
  if (record) entry->mods.push_back(record);
}

void cActiveObjectInstanceManager::RemoveLocalTechGroup(int32_t buildingId, int16_t group) {
  if (buildingId == -1) return;
  if (cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(GetObject(buildingId)))
    building->RemoveLocalTechGroup(group);
}

// Both outputs must be given; they keep their old values when the id holds no object.
bool cActiveObjectInstanceManager::GetObjectSide(int32_t instanceId, int16_t* side, bool* building) const {
  const cMapObjectActiveInstance* object = GetObject(instanceId);
  if (!object) return false;
  *side = object->m_side;
  *building = object->m_activeKind == KIND_BUILDING;
  return true;
}

// Climbs m_parent until there is no parent or the parent's id holds no object, and returns the
// last object reached. An object that isn't a building is its own root; an unknown id gives -1.
int32_t cActiveObjectInstanceManager::GetRootBuilding(int32_t instanceId) const {
  // An attachment chain longer than this is damaged data (a loop), not a deeper building.
  constexpr int kMaxChain = 64;
  const cMapObjectActiveInstance* object = GetObject(instanceId);
  if (!object) return -1;
  // The bound makes a looped chain end after 64 steps with whichever member it has reached,
  // instead of hanging.
  for (int step = 0; step < kMaxChain; ++step) {
    const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(object);
    const cMapObjectActiveInstance* parent =
        building && building->m_parent != -1 ? GetObject(building->m_parent) : nullptr;
    if (!parent) break;
    object = parent;
  }
  return object->m_id;
}

bool cActiveObjectInstanceManager::IsInBuildingGroup(int32_t instanceId, int32_t rootId) const {
  // Equal ids match before any lookup, so this is true even when the id holds no object.
  if (instanceId == rootId) return true;
  const cBuildingInstance* root = dynamic_cast<const cBuildingInstance*>(GetObject(rootId));
  if (!root) return false;
  // Only the root's own m_attached list is searched; the objects attached to those are not
  // followed.
  for (int32_t id : root->m_attached)
    if (id == instanceId) return true;
  return false;
}

namespace {
// The shared step of the three Modify calls below. A null object is skipped, so ids in a group's
// list that no longer resolve do no harm.
void Modify(cMapObjectActiveInstance* object, LiveModification* record, bool add) {
  if (!object) return;
  if (add)
    object->AddModification(record);
  else
    object->RemoveModification(record);
}
}  // namespace

void cActiveObjectInstanceManager::ModifyObject(int32_t instanceId, LiveModification* record, bool add) {
  Modify(GetObject(instanceId), record, add);
}

// The root gets the record whatever its kind; the attached objects follow only if it is a
// building, and only one level deep. Adding and removing walk the same list, so an object attached
// in between would be asked to remove a record it never got.
void cActiveObjectInstanceManager::ModifyBuildingGroup(int32_t rootId, LiveModification* record, bool add) {
  ModifyObject(rootId, record, add);
  if (const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(GetObject(rootId)))
    for (int32_t id : building->m_attached) ModifyObject(id, record, add);
}

// A negative side means the objects of all sides. Objects are reached through the lists, so one
// that isn't linked is passed over, unlike in ForgetModifications.
void cActiveObjectInstanceManager::ModifyObjectsOf(int16_t side, LiveModification* record, bool add) {
  cListIterator it;
  if (side < 0)
    it.Init(cListManager::LIST_ALL, 3, -1);
  else
    it.Init(cListManager::LIST_SIDE, 3, side);
  for (cMapObjectActiveInstance* object = it.First(); object; object = it.Next()) Modify(object, record, add);
}

// The table's own objects, not the lists': the lists may end before the table, and every live
// object is in the table whether or not it was ever linked.
void cActiveObjectInstanceManager::ForgetModifications() {
  // Empties the lists directly instead of going through RemoveModification, so the records
  // themselves are not touched. Each count is reset with its list to keep the two in step.
  for (InstanceId id = 0; id <= m_highestId; ++id) {
    cMapObjectActiveInstance* object = m_table[id];
    if (!object) continue;
    object->m_statMods.clear();
    object->m_statModCount = 0;
    object->m_typeMods.clear();
    object->m_typeModCount = 0;
  }
}

void cActiveObjectInstanceManager::Clear() {
  // Runs over the whole table rather than up to m_highestId, because CreateBlank can store a
  // building or chest above that mark before a load has raised it.
  for (InstanceId id = 0; id < kMaxInstances; ++id) DeleteObject(id);
  m_strategicPointIds.clear();
  m_class6ArmyIds.clear();
}

// Finds a free id, or returns kNoInstance when there is none. Outside a multiplayer game one
// rolling cursor serves all sides; in one, each side has its own lane of ids, so machines can
// create objects on their own without choosing the same id.
InstanceId cActiveObjectInstanceManager::AllocateId(int16_t side) {
  const cGameMode& mode = cGameMode::Get();
  if (!mode.IsGame() || !mode.IsMultiplayer()) {
    bool wrapped = false;
    for (;;) {
      const int32_t at = m_rollingCursor;
      // The cursor moves on before the slot is tested, so a freed id is not handed out again until
      // the cursor has come round.
      if (++m_rollingCursor >= kMaxInstances) m_rollingCursor = 0;
      if (!m_table[at]) return at;
      // The first return to 0 may come after a partial lap, for example from 900 to the end, so
      // the search gives up only at the second, when every slot from 0 up has been tried.
      if (m_rollingCursor == 0) {
        if (wrapped) return kNoInstance;
        wrapped = true;
      }
    }
  }
  int32_t lane = mode.GetLocalSide();
  // The host creates for the neutral side and the computer players too, and takes those ids from
  // their lanes instead of its own.
  if (mode.IsHost() && (side == 8 || SideManager::IsAIPlayer(side))) lane = side;
  if (lane < 0 || lane >= kSideCount) return kNoInstance;
  // A full lane fails: taking an id outside it could give two machines the same id.
  int32_t v = m_laneCursor[lane];
  bool restarted = false;
  // Steps of kSideCount keep v inside its lane: with nine sides, lane 2 would try 2, 11, 20 and so
  // on. Passing the end restarts at the lane's first id once; passing it again means the lane is
  // full.
  while (m_table[v]) {
    v += kSideCount;
    if (v >= kMaxInstances) {
      if (restarted) return kNoInstance;
      restarted = true;
      v = lane;
    }
  }
  // The stored cursor stays below kMaxInstances and inside its lane, so the next call can index
  // the table with it unchecked.
  m_laneCursor[lane] = v + kSideCount < kMaxInstances ? v + kSideCount : lane;
  return v;
}

// A given id is used exactly or refused, never swapped for another, so a caller that names an id
// can rely on it. Naming one doesn't move the cursors; AllocateId steps over the filled slot when
// it gets there.
InstanceId cActiveObjectInstanceManager::TakeId(InstanceId id, int16_t side) {
  if (id == kNoInstance) return AllocateId(side);
  return IsValidInstanceId(id) && !m_table[id] ? id : kNoInstance;
}

// Sets the object's id and its slot together so that they agree. It overwrites the slot without
// looking, so the caller must have checked that it is free, and it leaves m_highestId to the
// caller.
void cActiveObjectInstanceManager::Store(InstanceId id, cMapObjectActiveInstance* object) {
  object->m_id = id;
  m_table[id] = object;
}

// Fills fresh stats from a type's figures. Armies pass scaled as true and get the army
// multipliers; buildings and chests pass false.
void cActiveObjectInstanceManager::InitStatsFromType(const cObjectTypeStats& type, cObjectStats& out, bool scaled) {
  // The two arrays are matched by position, so a stat added to or moved in one must be added or
  // moved in the other.
  const int16_t values[10] = {type.m_combat,      type.m_life,   type.m_armor, type.m_walkspeed, type.m_leadership,
                              type.m_attackspeed, type.m_damage, type.m_range, type.m_vision,    type.m_power};
  int16_t(*triples[10])[3] = {&out.m_combat,      &out.m_maxLife, &out.m_armor, &out.m_moveSpeed, &out.m_leadership,
                              &out.m_attackSpeed, &out.m_damage,  &out.m_range, &out.m_vision,    &out.m_maxPower};
  // All three values of a stat start equal to the type's figure.
  for (int i = 0; i < 10; ++i)
    for (int16_t& v : *triples[i]) v = values[i];
  out.m_flags = type.m_flags;
  out.m_class = type.m_class;
  out.m_level = 1;
  const auto fill = [](float(&t)[3], float v) { t[0] = t[1] = t[2] = v; };
  if (scaled) {
    const bool demon = (type.m_flags & 0x10000) != 0;
    // Maximum life and power are scaled before the current values are copied from them below; the
    // other way round an army would start with life that doesn't match its maximum.
    Scale(out.m_maxLife,
          demon ? Global(&cActiveObjectManager::m_armyDeLifeMulti) : Global(&cActiveObjectManager::m_armyHuLifeMulti));
    Scale(out.m_maxPower, demon ? Global(&cActiveObjectManager::m_armyDePowerMulti)
                                : Global(&cActiveObjectManager::m_armyHuPowerMulti));
    out.m_life = out.m_maxLife[cObjectStats::BASE];
    out.m_power = out.m_maxPower[cObjectStats::BASE];
    // Only the low byte of m_class is the class number. Class 6 regenerates health and starts with
    // its full life noted for each of the eight sides; other armies start those at 0.
    const bool class6 = (type.m_class & 0xFF) == 6;
    fill(out.m_powerRegen, 1.0f);
    fill(out.m_healthRegen, class6 ? 1.0f : 0.0f);
    fill(out.m_rangeMultiplier, 1.0f);
    fill(out.m_rangeAddition, 0.0f);
    for (int s = 0; s < 8; ++s) {
      out.m_sideLife[s] = class6 ? out.m_life : 0.0f;
      out.m_sideNoticeTime[s] = 0;
    }
  } else {
    // Unscaled objects regain health slowly and power not at all, and their current power comes
    // straight from the type. The per-side life and notice times are not set on this path.
    fill(out.m_powerRegen, 0.0f);
    fill(out.m_healthRegen, 0.2f);
    fill(out.m_rangeMultiplier, 1.0f);
    fill(out.m_rangeAddition, 0.0f);
    out.m_life = out.m_maxLife[cObjectStats::BASE];
    out.m_power = type.m_power;
  }
}

// Makes a building of class T, or returns null with nothing stored. If creation fails after an id
// was allocated, the cursor has already moved past it, but the slot is still empty and is found on
// a later lap.
template <class T>
T* cActiveObjectInstanceManager::CreateBuilding(int16_t typeId, int16_t side, uint8_t built, InstanceId id) {
  const InstanceId slot = TakeId(id, side);
  if (slot == kNoInstance) return nullptr;
  const cBuilding* type = dynamic_cast<const cBuilding*>(TypeById(typeId));
  // A default object is made just to read the kind its class stands for, and is deleted again once
  // the type has been checked against it.
  T* object = new (std::nothrow) T();
  // A type of another kind would give the object records it cannot read.
  if (!type || !object || type->m_buildingKind != object->m_kind) {
    delete object;
    return nullptr;
  }
  delete object;
  cObjectStats stats;
  InitStatsFromType(type->m_stats, stats, false);
  const int32_t kind = type->m_buildingKind;
  // Lairs and cities get a further life factor. Current life is copied again afterwards, since
  // InitStatsFromType set it from the unscaled maximum.
  if (kind == BK_LAIR || kind == BK_CITY) {
    Scale(stats.m_maxLife, Global(&cActiveObjectManager::m_townLifeMulti));
    stats.m_life = stats.m_maxLife[cObjectStats::BASE];
  }
  object = new (std::nothrow) T(cBuildingStart{slot, side, typeId, stats, built});
  if (!object) return nullptr;
  // The constructor found no type for the id. The object hasn't been stored yet, so deleting it is
  // all the cleanup needed.
  if (!object->m_type) {
    delete object;
    return nullptr;
  }
  // Cities and villages start with the population their type gives; the other kinds keep what
  // their constructor set.
  if (const cCity* city = dynamic_cast<const cCity*>(type)) object->m_initialPopulation = city->m_own.start;
  if (const cVillage* village = dynamic_cast<const cVillage*>(type)) object->m_initialPopulation = village->m_own.start;
  // Stored before the actors are attached, so the id already resolves through GetObject while they
  // are made.
  Store(slot, object);
  object->AttachActors();
  m_highestId = std::max(m_highestId, slot);
  // Only a playing side among the first eight gains the inhabitants; a neutral city adds to
  // nobody's population.
  if ((kind == BK_CITY || kind == BK_VILLAGE) && side >= 0 && side < 8 && cGameScenarioData::SideInGame(side))
    AddSidePopulation(side, object->m_initialPopulation);
  return object;
}

// This and the six below only fix the class. A type id of another building kind returns null from
// the check in CreateBuilding.
cLairInstance* cActiveObjectInstanceManager::CreateLair(int16_t t, int16_t s, uint8_t b, InstanceId id) {
  return CreateBuilding<cLairInstance>(t, s, b, id);
}
cCityInstance* cActiveObjectInstanceManager::CreateCity(int16_t t, int16_t s, uint8_t b, InstanceId id) {
  return CreateBuilding<cCityInstance>(t, s, b, id);
}
cVillageInstance* cActiveObjectInstanceManager::CreateVillage(int16_t t, int16_t s, uint8_t b, InstanceId id) {
  return CreateBuilding<cVillageInstance>(t, s, b, id);
}
cPortalInstance* cActiveObjectInstanceManager::CreatePortal(int16_t t, int16_t s, uint8_t b, InstanceId id) {
  return CreateBuilding<cPortalInstance>(t, s, b, id);
}
cSiteInstance* cActiveObjectInstanceManager::CreateSite(int16_t t, int16_t s, uint8_t b, InstanceId id) {
  return CreateBuilding<cSiteInstance>(t, s, b, id);
}
cDemonStoneInstance* cActiveObjectInstanceManager::CreateDemonStone(int16_t t, int16_t s, uint8_t b, InstanceId id) {
  return CreateBuilding<cDemonStoneInstance>(t, s, b, id);
}
cStrategicPointInstance* cActiveObjectInstanceManager::CreateStrategicPoint(int16_t t, int16_t s, uint8_t b,
                                                                            InstanceId id) {
  return CreateBuilding<cStrategicPointInstance>(t, s, b, id);
}

cChestInstance* cActiveObjectInstanceManager::CreateChest(int16_t typeId, int16_t side, uint8_t tier, InstanceId id) {
  // Tiers run from 0 to 2. Others are refused before an id is taken, so the cursors don't move.
  if (tier > 2) return nullptr;
  const InstanceId slot = TakeId(id, side);
  if (slot == kNoInstance) return nullptr;
  const cChest* type = dynamic_cast<const cChest*>(TypeById(typeId));
  if (!type) return nullptr;
  cObjectStats stats;
  InitStatsFromType(type->m_stats, stats, false);
  cChestInstance* chest = new (std::nothrow) cChestInstance(slot, side, typeId, stats, tier);
  if (!chest) return nullptr;
  if (!chest->m_type) {
    delete chest;
    return nullptr;
  }
  Store(slot, chest);
  chest->AttachActors();
  m_highestId = std::max(m_highestId, slot);
  return chest;
}

// Differs from the other kinds in its scaled stats and in the modifications it takes on at
// creation. It has no place on the map yet; CreateArmyAt adds that.
cArmyInstance* cActiveObjectInstanceManager::CreateArmy(int16_t typeId, int16_t side, InstanceId id) {
  const InstanceId slot = TakeId(id, side);
  if (slot == kNoInstance) return nullptr;
  const cArmy* type = dynamic_cast<const cArmy*>(TypeById(typeId));
  if (!type) return nullptr;
  cObjectStats stats;
  InitStatsFromType(type->m_stats, stats, true);
  cArmyInstance* army = new (std::nothrow) cArmyInstance(slot, side, typeId, stats);
  if (!army) return nullptr;
  if (!army->m_type) {
    delete army;
    return nullptr;
  }
  Store(slot, army);
  army->AttachActors();
  // The modification manager is given an id, not a pointer, so this can only come after Store.
  cModificationManager::GetInstance()->ApplyToObject(army->m_id);
  army->ApplyTypeConcealment();
  m_highestId = std::max(m_highestId, slot);
  if (SideManager::IsAIPlayer(side)) SideManager::CountNewArmy(side, stats.m_class);
  return army;
}

// Creates an army and puts it on the map. Despite its name, announce decides only whether a
// computer side takes the army over: the creation message goes out either way.
cArmyInstance* cActiveObjectInstanceManager::CreateArmyAt(int16_t typeId, int16_t side, GridPos cell,
                                                          uint8_t announce) {
  cArmyInstance* army = CreateArmy(typeId, side, kNoInstance);
  if (!army) return nullptr;
  if (!announce) army->m_keptFromAI = 1;
  // An army that cannot stand on the cell is not left in the table unplaced.
  if (!army->PlaceAtCell(cell, 1)) {
    DeleteObject(army->m_id);
    return nullptr;
  }
  // Sent only after placement succeeded, and with the cell the army holds rather than the one
  // asked for.
  ObjectsMessages::SendArmyCreated(army->m_id, typeId, side, army->m_gridPos);
  if (announce && SideManager::IsAIPlayer(side)) SideManager::AdoptArmy(side, army->m_id);
  return army;
}

// Puts an empty object in exactly this slot for a stored record to fill; it has an id but no type
// or stats from here. A slot in use is refused. m_highestId stays as it is, so walks up to that
// mark may not see the object until the caller raises it.
template <class T>
T* cActiveObjectInstanceManager::CreateBlank(InstanceId id) {
  if (!IsValidInstanceId(id) || m_table[id]) return nullptr;
  T* object = new (std::nothrow) T();
  if (object) Store(id, object);
  return object;
}

cLairInstance* cActiveObjectInstanceManager::CreateBlankLair(InstanceId id) { return CreateBlank<cLairInstance>(id); }
cCityInstance* cActiveObjectInstanceManager::CreateBlankCity(InstanceId id) { return CreateBlank<cCityInstance>(id); }
cVillageInstance* cActiveObjectInstanceManager::CreateBlankVillage(InstanceId id) {
  return CreateBlank<cVillageInstance>(id);
}
cPortalInstance* cActiveObjectInstanceManager::CreateBlankPortal(InstanceId id) {
  return CreateBlank<cPortalInstance>(id);
}
cSiteInstance* cActiveObjectInstanceManager::CreateBlankSite(InstanceId id) { return CreateBlank<cSiteInstance>(id); }
cDemonStoneInstance* cActiveObjectInstanceManager::CreateBlankDemonStone(InstanceId id) {
  return CreateBlank<cDemonStoneInstance>(id);
}
cStrategicPointInstance* cActiveObjectInstanceManager::CreateBlankStrategicPoint(InstanceId id) {
  return CreateBlank<cStrategicPointInstance>(id);
}
cChestInstance* cActiveObjectInstanceManager::CreateBlankChest(InstanceId id) {
  return CreateBlank<cChestInstance>(id);
}
cArmyInstance* cActiveObjectInstanceManager::CreateBlankArmy(InstanceId id) {
  cArmyInstance* army = CreateBlank<cArmyInstance>(id);
  // Armies are not part of this manager's saved section, so Load never raises the mark for them
  // and it has to be done here.
  if (army) m_highestId = std::max(m_highestId, id);
  return army;
}

// Maps a stored building kind to its class. An unknown kind gives null, which TableSlot::Load
// treats as a bad value.
cBuildingInstance* cActiveObjectInstanceManager::CreateBlankBuilding(int32_t kind, InstanceId id) {
  switch (kind) {
    case BK_LAIR: return CreateBlankLair(id);
    case BK_CITY: return CreateBlankCity(id);
    case BK_VILLAGE: return CreateBlankVillage(id);
    case BK_PORTAL: return CreateBlankPortal(id);
    case BK_SITE: return CreateBlankSite(id);
    case BK_DEMONSTONE: return CreateBlankDemonStone(id);
    case BK_STRATEGIC_POINT: return CreateBlankStrategicPoint(id);
    default: return nullptr;
  }
}

// Takes an object out of the game; an id without an object is ignored. m_highestId is not lowered,
// so later walks just meet an empty slot.
void cActiveObjectInstanceManager::DeleteObject(InstanceId id) {
  cMapObjectActiveInstance* object = GetObject(id);
  if (!object) return;
  // Lists, selection, modifications and the map are cleared while the id still resolves, so those
  // steps can look the object up.
  object->UnlinkSide();
  object->UnlinkRow();
  object->UnlinkAll();
  object->Deselect();
  object->HoverOff();
  object->ClearModifications();
  object->RemoveFromMap();
  // The slot is emptied first, so nothing that runs during destruction can fetch the
  // half-destroyed object by its id.
  m_table[id] = nullptr;
  delete object;
}

void cActiveObjectInstanceManager::DeleteAllArmies() {
  for (InstanceId id = 0; id <= m_highestId; ++id)
    if (m_table[id] && m_table[id]->m_activeKind == KIND_ARMY) DeleteObject(id);
}

// With the threshold at 0, only requests due at 0 or earlier get a think slot until Update sets it
// again.
void cActiveObjectInstanceManager::Reset() { m_thinkThreshold = 0; }

// Runs one pass at game time g. The order matters: objects see fresh side counts, incomes are
// cleared before the walk and paid after it, and the think threshold is worked out from the
// refusals the walk produced.
void cActiveObjectInstanceManager::Update(int32_t g, int32_t r) {
  for (int16_t s = 0; s < kSideCount; ++s) {
    // Sides that aren't playing are skipped and keep their old counts; the neutral side is always
    // counted.
    if (s < 8 && !cGameScenarioData::SideInGame(s)) continue;
    RecountSide(s);
    RecountQueued(s);
  }
  cDemonstoneManager::GetInstance()->Update(g);
  m_incomeStepFlag = 0;
  // With the last step at 5000, a pass at 6000 does nothing and one at 6016 starts a step of 1016
  // ms. The length is the real gap, so time beyond the period is paid too. The first step is g + 1
  // long, which is positive even at time 0.
  if (m_lastIncomeStep == -1 || g - m_lastIncomeStep > kIncomePeriodMs) {
    m_incomeStepLength = m_lastIncomeStep == -1 ? g + 1 : g - m_lastIncomeStep;
    m_lastIncomeStep = g;
    m_incomeStepFlag = m_incomeStepLength > 0;
  }
  // On the first pass the previous time is the present one, so no time seems to have gone by.
  if (m_previousTickTime == -1) m_previousTickTime = g;
  cGameScenarioData* scenario = cGameScenarioData::InGame();
  if (m_incomeStepFlag && scenario) scenario->ResetIncomes();
  // Grants and refusals count for one pass. Old entries of m_lowestRefused needn't be cleared, as
  // the refusal count tells how many are valid.
  m_thinkGrants = m_thinkRefusals = 0;
  m_lowestRefused[0] = 0;
  // The highest id is read again each step: an object made during the pass above the walk
  // position is updated in the same pass.
  for (InstanceId id = 0; id <= m_highestId; ++id)
    if (cMapObjectActiveInstance* object = m_table[id]) object->Update(g, r);
  // Set only after the walk, so objects updating in it still read the time of the pass before.
  m_previousTickTime = g;
  // The editor stops here: no incomes are paid, no scores sent and no key lists built, and the
  // think threshold stays as it was.
  if (cGameMode::Get().IsRunningEditor()) return;
  if (m_incomeStepFlag && m_incomeStepLength >= 1 && scenario) {
    uint8_t computerSides = 0;
    // One bit per side: computer players on sides 0 and 3 give 1 + 8 = 9.
    for (int side = 0; side < cScenarioData::kSideSlots; ++side)
      if (SideManager::IsAIPlayer(side)) computerSides = static_cast<uint8_t>(computerSides | 1u << side);
    scenario->ApplyIncomes(m_incomeStepLength, computerSides);
  }
  // Without refusals, whatever is due by now may think next time. Otherwise the bar drops to the
  // last of the lowest refused times, so the longest waiting go first: with a kThinkBudget of 2
  // and refusals due at 40, 10 and 25, the list keeps 10 and 25 and the threshold becomes 25.
  m_thinkThreshold = m_thinkRefusals == 0 ? g : m_lowestRefused[std::min(m_thinkRefusals, int32_t(kThinkBudget)) - 1];
  // The scores go out through the outbox, which tells them from the host alone: every machine
  // keeps the interval, only the host's is heard.
  if (!cVictoryConditions::IsDecided()) {
    // The first pass only starts the interval; no scores go out until it has run once.
    if (m_lastScoreSync == -1) {
      m_lastScoreSync = g;
    } else if (g - m_lastScoreSync > Global(&cActiveObjectManager::m_strategicPointGenerateTime)) {
      int32_t scores[8];
      ObjectsMessages::GetControlPointScores(scores);
      uint8_t any = 0;
      for (int s = 0; s < 8; ++s) {
        // A side that isn't playing is sent as -1, which keeps it apart from a playing side with 0
        // points.
        if (!cGameScenarioData::SideInGame(static_cast<int16_t>(s)))
          scores[s] = -1;
        else if (scores[s] != 0)
          any = 1;
      }
      // While no playing side has points nothing is sent, but the interval starts over all the
      // same.
      if (any) ObjectsMessages::SendControlPointScores(scores, any);
      m_lastScoreSync = g;
    }
  }
  // Done once, at the end of the first pass outside the editor, from what the table holds then.
  // Armies of class 6 made later are not added here.
  if (!m_keyListsBuilt) {
    for (InstanceId id = 0; id <= m_highestId; ++id) {
      const cMapObjectActiveInstance* object = m_table[id];
      if (!object) continue;
      const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(object);
      if (building && building->m_kind == BK_STRATEGIC_POINT) m_strategicPointIds.push_back(id);
      if (object->m_activeKind == KIND_ARMY && (object->m_stats.m_class & 0xFF) == 6) m_class6ArmyIds.push_back(id);
    }
    m_keyListsBuilt = 1;
  }
}

void cActiveObjectInstanceManager::Draw() {
  // Drawing gets the system's millisecond clock, not the game time that Update works with.
  const int32_t now = static_cast<int32_t>(timeGetTime());
  // Without an opened display there is no device; the objects' Draw is still called, just without
  // a scene around it.
  IDirect3DDevice9* device = g_Vorl && g_Vorl->m_Opened && g_Vorl->m_Display ? g_Vorl->m_Display->m_Device : nullptr;
  if (device) device->BeginScene();
  for (InstanceId id = 0; id <= m_highestId; ++id)
    if (cMapObjectActiveInstance* object = m_table[id]) object->Draw(now);
  if (device) device->EndScene();
}

// The kind is checked before KindCast, which is what makes the cast to a building valid.
void cActiveObjectInstanceManager::TickCooldowns() {
  for (InstanceId id = 0; id <= m_highestId; ++id)
    if (cMapObjectActiveInstance* object = m_table[id])
      if (object->m_activeKind == KIND_BUILDING) KindCast<cBuildingInstance>(object)->TickCooldowns();
}

void cActiveObjectInstanceManager::UpdateVisibilityAll() {
  for (InstanceId id = 0; id <= m_highestId; ++id)
    if (cMapObjectActiveInstance* object = m_table[id]) object->UpdateVisibility(false);
}

// Recounts a side's armies and their upkeep from its list. The three results are written together,
// so whichever getter asks first refreshes all of them.
void cActiveObjectInstanceManager::RecountSide(int16_t s) {
  if (s < 0 || s >= kSideCount) return;
  const bool demon = s < 8 && cStatisticsManager::IsDemonSide(s);
  int32_t population = 0, live = 0, upkeep = 0;
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, demon ? 3 : 1, s);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    // Objects can stay linked after they stop being alive, and those must not cost places or
    // upkeep.
    if (!o->m_alive) continue;
    if (o->m_activeKind == KIND_ARMY) {
      ++live;
      const cArmyInstance* army = KindCast<const cArmyInstance>(o);
      const cArmy* type = dynamic_cast<const cArmy*>(o->m_type);
      // An army without upkeep has been counted as live above but takes no population place, so
      // the two counts can differ.
      if (army->m_noUpkeep || !type) continue;
      // The owner's race decides between food and blood, so a unit serving the other race is paid
      // in its owner's currency. Neutral armies, and those outside a game, go by their type's own
      // race.
      const cGameSide* owner =
          cGameMode::Get().IsGame() && army->m_side < 8 ? cGameScenarioData::SideInGame(army->m_side) : nullptr;
      const int32_t race = owner ? owner->m_race : type->m_stats.m_race;
      upkeep += static_cast<int32_t>(race == 0 ? type->m_upkeepFood : type->m_upkeepBlood);
      population += demon ? std::max<int32_t>(1, PopulationOf(type)) : 1;
    }
    // A demon side's portals would add their type's population value; types carry none.
    population = std::min(population, 32767);
    upkeep = std::min(upkeep, 32767);
  }
  m_populationCount[s] = Saturate(population);
  m_liveArmyCount[s] = Saturate(live);
  m_upkeepTotal[s] = Saturate(upkeep);
}

// Adds to the side's population one place for each building that has something queued. Only the
// first unit of a queue counts: 12 armies and 3 producing buildings give 15, however long the
// queues are.
void cActiveObjectInstanceManager::RecountQueued(int16_t s) {
  if (s < 0 || s >= kSideCount) return;
  int32_t queued = 0;
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 2, s);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    const cBuildingInstance* building = o->AsBuilding();
    int16_t produced = -1;
    if (!building || !building->GetFirstQueuedUnit(&produced)) continue;
    const cMapObjectActive* type = dynamic_cast<const cMapObjectActive*>(TypeById(produced));
    const cGameSide* owner = s < 8 ? cGameScenarioData::SideInGame(s) : nullptr;
    const int32_t race = owner ? owner->m_race : (type ? type->m_stats.m_race : 0);
    queued = std::min(queued + (race == 1 ? PopulationOf(type) : 1), 32767);
  }
  // GetArmyCount recounts if the side has no count yet. Update calls RecountSide first, so there
  // the sum rests on this pass's figure.
  m_populationWithQueued[s] = Saturate(GetArmyCount(s) + queued);
}

// Returns the stored count, and recounts only while it is still negative. In between it is as old
// as the last recount, so an army made during a pass shows up in the next one. A side out of range
// gives 0.
int16_t cActiveObjectInstanceManager::GetArmyCount(int16_t s) {
  if (s < 0 || s >= kSideCount) return 0;
  if (m_populationCount[s] < 0) RecountSide(s);
  return m_populationCount[s];
}
int16_t cActiveObjectInstanceManager::GetLiveArmyCount(int16_t s) {
  if (s < 0 || s >= kSideCount) return 0;
  if (m_liveArmyCount[s] < 0) RecountSide(s);
  return m_liveArmyCount[s];
}
int16_t cActiveObjectInstanceManager::GetUpkeepTotal(int16_t s) {
  if (s < 0 || s >= kSideCount) return 0;
  if (m_upkeepTotal[s] < 0) RecountSide(s);
  return m_upkeepTotal[s];
}
int32_t cActiveObjectInstanceManager::GetMaxSouls(int16_t side) const { return SideManager::GetMaxSouls(side); }

int16_t cActiveObjectInstanceManager::GetArmyCountWithQueued(int16_t s) {
  if (s < 0 || s >= kSideCount) return 0;
  if (m_populationWithQueued[s] < 0) RecountQueued(s);
  return m_populationWithQueued[s];
}

// Walks the table afresh on each call and stores nothing. Buildings count whether or not they are
// alive.
int32_t cActiveObjectInstanceManager::CountBuildingsOfSide(int16_t side) const {
  int32_t count = 0;
  for (InstanceId id = 0; id <= m_highestId; ++id)
    if (m_table[id] && m_table[id]->m_side == side && m_table[id]->m_activeKind == KIND_BUILDING) ++count;
  return count;
}

// Decides whether something due at the given time may think in this pass. With take at 0 it only
// asks: nothing is used up and a refusal isn't recorded.
bool cActiveObjectInstanceManager::RequestThinkSlot(int32_t due, uint8_t take) {
  // A request needs both a slot left in this pass and a due time no later than the threshold, so a
  // late one can be refused while slots are still free.
  if (m_thinkGrants < m_thinkBudget && due <= m_thinkThreshold) {
    if (take) ++m_thinkGrants;
    return true;
  }
  if (!take) return false;
  const int32_t n = std::min(m_thinkRefusals, int32_t(kThinkBudget));
  // Keeps the earliest refused times in ascending order by insertion. Once the list is full, a new
  // time enters only if it is earlier than the last, which then falls out.
  if (n < kThinkBudget || due < m_lowestRefused[kThinkBudget - 1]) {
    int32_t at = std::min(n, int32_t(kThinkBudget - 1));
    while (at > 0 && m_lowestRefused[at - 1] > due) {
      m_lowestRefused[at] = m_lowestRefused[at - 1];
      --at;
    }
    m_lowestRefused[at] = due;
  }
  // Counts each taken request that was refused, recorded or not; Update limits the number before
  // it uses it as an index.
  ++m_thinkRefusals;
  return false;
}

// An id that isn't in the list changes nothing.
void cActiveObjectInstanceManager::RemoveClass6Army(InstanceId id) {
  m_class6ArmyIds.erase(std::remove(m_class6ArmyIds.begin(), m_class6ArmyIds.end(), id), m_class6ArmyIds.end());
}

// Only side 8, the neutral one, rolls. The cast turns empty slots, chests and armies into null,
// which the test skips.
void cActiveObjectInstanceManager::SetupNeutralBuildings() {
  for (InstanceId id = 0; id <= m_highestId; ++id) {
    cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(m_table[id]);
    if (building && building->m_side == 8) building->RollAttitudes();
  }
}

// --- The saved-game section -------------------------------------------------------------------

namespace {

// Reading and writing both follow this order, so changing it would make existing saved games
// unreadable.
const int32_t kGroupOrder[] = {BK_LAIR, BK_CITY, BK_VILLAGE, BK_PORTAL, BK_SITE, BK_DEMONSTONE, BK_STRATEGIC_POINT};
constexpr int32_t kGroups = sizeof kGroupOrder / sizeof kGroupOrder[0];
// Tells a chest slot from a building slot, so it must stay different from each of the building
// kinds.
constexpr int32_t kChestGroup = -2;

struct TableSection;

// An object of a group: the live object written, or the blank one made in its slot for the
// record read.
struct TableSlot {
  int32_t id = storedlist::kEnd;
  cMapObjectActiveInstance* object = nullptr;
  TableSection* section = nullptr;
  int32_t kind = kChestGroup;

  // The section's writer calls this only for slots that Save has filled, so object is set.
  int16_t Save(cFile& stream, const StoredContext& at) const { return object->Save(stream, at); }
  int16_t Load(cFile& stream, const StoredContext& at);
};

// The saved-game section: the buildings in groups by kind, then the chests, each group in id
// order, then where the table hands out its next ids.
struct TableSection {
  explicit TableSection(cActiveObjectInstanceManager& table) : table(table) {}

  cActiveObjectInstanceManager& table;
  std::vector<TableSlot> groups[kGroups + 1];  // the last: the chests
  StoredInstanceCursors cursors;
  // What a read made, taken back when it fails; the records it dropped; the record refused.
  std::vector<InstanceId> loaded;
  int32_t dropped = 0;
  InstanceId failedId = kNoInstance;
  int32_t failedAt = -1;
  const char* what = "building";

  // One description serves both reading and writing, which keeps the two layouts the same.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f.Check(at.version >= 0 && at.version <= cActiveObjectInstanceManager::kSectionVersion);
    const auto group = [&](int32_t g, int32_t kind) {
      storedlist::Ended(f, "id", groups[g], kMaxInstances, [&](TableSlot& slot) {
        // Load reaches the table and picks the class through these two, so they are set before the
        // record is handled.
        slot.section = this;
        slot.kind = kind;
        f.Part("record", slot, at);
      });
    };
    // Files older than version 39 have no strategic point group, and those older than 50 no
    // chests. Looking for either there would read the following data as a list.
    for (int32_t g = 0; g < kGroups; ++g)
      if (kGroupOrder[g] != BK_STRATEGIC_POINT || at.version >= 39) group(g, kGroupOrder[g]);
    if (at.version >= 50) {
      // Load prints this word in its error message, so it changes just before the part it names.
      if (storedlist::Whole(f)) what = "Chest";
      group(kGroups, kChestGroup);
    }
    if (storedlist::Whole(f)) what = "instance table";
    f.Record("cursors", cursors, at);
  }
};

// Makes the object for one record and reads it. Until the record is done, failedId and failedAt
// name it for the error message in the manager's Load.
int16_t TableSlot::Load(cFile& stream, const StoredContext& at) {
  cActiveObjectInstanceManager& table = section->table;
  section->failedId = id;
  // Steps back over the four-byte id that came before the record, so the offset points at the
  // start of the entry.
  section->failedAt = stream.Tell() - 4;
  // An id already in use is refused too, so a repeated record can't replace an object.
  if (!IsValidInstanceId(id) || table.GetObject(id)) return kStoredBadValue;
  object = kind == kChestGroup ? static_cast<cMapObjectActiveInstance*>(table.CreateBlankChest(id))
                               : table.CreateBlankBuilding(kind, id);
  if (!object) return kStoredBadValue;
  // Noted before the record is read, so an object that fails halfway is also deleted when the load
  // is taken back.
  section->loaded.push_back(id);
  const int16_t read = object->Load(stream, at);
  if (read != kStoredOk) {
    // A building refused after its whole record was read (its parent is missing) is dropped
    // alone; the section reads on from the next record.
    const cBuildingInstance* refused = dynamic_cast<const cBuildingInstance*>(object);
    if (!refused || !refused->m_loadRefused) return read;
    StartupLogLine("WARNING: building %d at offset %d was not loaded. (dropped)...\n", id, section->failedAt);
    // This id was the last one added, so popping the end removes exactly it; otherwise a later
    // failure would try to delete it again.
    section->loaded.pop_back();
    table.DeleteObject(id);
    object = nullptr;
    ++section->dropped;
    section->failedId = kNoInstance;
    return kStoredOk;
  }
  section->failedId = kNoInstance;
  // Comes after the record is read, when the object has its stored state. Chests take no
  // modifications, just as in CreateChest.
  if (kind != kChestGroup) cModificationManager::GetInstance()->ApplyToObject(object->m_id);
  object->AttachActors();
  return kStoredOk;
}

}  // namespace

int16_t cActiveObjectInstanceManager::Save(cFile& stream, const StoredContext& at) {
  // One walk over the slots sorts the records into their groups, in id order within each.
  TableSection section(*this);
  for (InstanceId id = 0; id < kMaxInstances; ++id) {
    cMapObjectActiveInstance* o = m_table[id];
    if (!o) continue;
    TableSlot slot;
    slot.id = id;
    slot.object = o;
    // Chests go in the last group. Armies match neither this test nor the next and are left out of
    // the section.
    if (o->m_activeKind == KIND_CHEST) {
      section.groups[kGroups].push_back(slot);
      continue;
    }
    const cBuildingInstance* building = dynamic_cast<const cBuildingInstance*>(o);
    if (o->m_activeKind != KIND_BUILDING || !building) continue;
    for (int32_t g = 0; g < kGroups; ++g)
      if (building->m_kind == kGroupOrder[g]) section.groups[g].push_back(slot);
  }
  // Saved so that a loaded game goes on handing out ids from where this one stopped.
  section.cursors.rollingCursor = m_rollingCursor;
  section.cursors.highestId = m_highestId;
  for (int32_t s = 0; s < kSideCount; ++s) section.cursors.laneCursor[s] = m_laneCursor[s];
  return WriteRecord(stream, section, at);
}

// Reads the section into the table. On failure the objects it made are deleted and the id cursors
// keep their old values, but the income and think times set here stay changed.
int16_t cActiveObjectInstanceManager::Load(cFile& stream, const StoredContext& at) {
  m_droppedOnLoad = 0;
  // A saved game's clock goes on from the time it was saved at, which the file gave back before
  // this section: the first income step after the load pays for the time since then. Counted
  // from -1 it would pay the whole game's income again, from its start to the save.
  m_lastIncomeStep = at.SavedGame() ? cGameTimer::GetInstance()->m_total : -1;
  m_thinkThreshold = 0;
  // The objects are made in the table as they are read: the section is its own scratch, and a
  // damaged one takes back what it made.
  TableSection section(*this);
  FieldReader in(stream);
  section.Fields(in, at);
  m_droppedOnLoad = section.dropped;
  if (!in.Ok()) {
    // A set failedId means a record broke off and can be named; otherwise the fault lies between
    // records or in the cursors, and only the stream position is known.
    if (section.failedId != kNoInstance)
      StartupLogLine("ERROR: couldn't load %s %d. instance table section damaged at offset %d\n", section.what,
                     section.failedId, section.failedAt);
    else
      StartupLogLine("ERROR: couldn't load %s. instance table section damaged at offset %d\n", section.what,
                     stream.Tell());
    for (InstanceId id : section.loaded) DeleteObject(id);
    return in.Status();
  }
  // The cursors are taken over only now, when the whole section has been read.
  const StoredInstanceCursors& cursors = section.cursors;
  m_rollingCursor = cursors.rollingCursor;
  int32_t highest = cursors.highestId;
  // The mark must cover each object read, and mustn't drop below what the table already holds. A
  // stored 30, a loaded id 35 and a present mark of 40 give 40; with a present mark of 20 they
  // give 35.
  for (InstanceId id : section.loaded) highest = std::max(highest, id);
  m_highestId = std::max(m_highestId, highest);
  for (int s = 0; s < kSideCount; ++s) m_laneCursor[s] = cursors.laneCursor[s];
  return kStoredOk;
}

// Sides outside 0 to 7, and those not in the game, are ignored, so callers needn't check first.
void AddSidePopulation(int side, float amount) {
  if (side < 0 || side >= 8) return;
  if (cGameSide* record = cGameScenarioData::SideInGame(static_cast<int16_t>(side))) record->AddPopulation(amount);
}
// The neutral creatures hold the ground the map put them on: each one on the map guards its own
// cell, so it turns on whoever comes near and walks back there once the fight is over, and each
// one garrisoned in a neutral building takes it as its home, so it keeps its fights near it. Only
// the machine that runs the neutral side gives these orders; the others learn of its moves.
void cActiveObjectInstanceManager::StartNeutrals() {
  for (InstanceId id = 0; id <= m_highestId; ++id) {
    cArmyInstance* army = dynamic_cast<cArmyInstance*>(m_table[id]);
    // Armies that are dead or about to be removed get no orders.
    if (!army || army->m_side != cScenarioData::kNeutralSide || !army->m_alive || army->m_remove ||
        !army->IsLocallyControlled())
      continue;
    if (army->IsOnMap()) {
      // Only an army with an empty order list is set to guard, so orders it already has are kept.
      if (army->m_orders.GetCount() == 0) army->QueueGuardAreaOrder(army->m_gridPos.Packed(), 0, false, false);
    } else if (army->m_homeBuildingId == kNoInstance) {
      // A home that is already set is kept. The garrison must still exist and be neutral, or the
      // army gets no home.
      const cMapObjectActiveInstance* building = GetObject(army->m_garrisonBuildingId);
      if (building && building->m_activeKind == KIND_BUILDING && building->m_side == cScenarioData::kNeutralSide)
        army->m_homeBuildingId = building->m_id;
    }
  }
}
