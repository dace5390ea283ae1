/*
 * Turns "Mod" elements into numbered definitions and keeps the live records made from them. A live
 * record is filed under its scope and kind, then handed either to a side's economy (resource kind)
 * or to the live objects it covers; removal takes the same route backwards before the record is
 * released. Objects that appear later are brought up to date from the same lists. Definitions
 * refer to types, techs and spells by id, so names are resolved while reading, and live records
 * refer to definitions by kind and index.
 */
#include "Game/GameData/cModificationManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Framework/Base/XmlParser.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/GameData/cTechManager.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cCostListener.h"
#include "Game/GameData/cLiveObjects.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/GameMode.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/Scenario/StartupLogLine.h"

using namespace gamedata;

namespace {

// Expiry times are set and saved against this one clock; mixing in another would make the
// remaining times meaningless.
int32_t Now() { return cGameTimer::GetInstance()->m_total; }

// The level's live objects; the manager also lives in the front end, which has none.
cLiveObjects* Objects() { return cLiveObjects::Get(); }

// Reads attributes such as "gold_add" and "gold_multiply". Missing ones fall back to add 0 and
// multiply 1, which change nothing, so a definition need only name the values it alters.
void ReadValue(cXMLFile& xml, XmlElement* element, const char* name, ModifierValue& out, bool perLevel) {
  char attribute[64];
  std::snprintf(attribute, sizeof attribute, "%s_add", name);
  out.add = Number(xml, element, attribute, 0.0f);
  std::snprintf(attribute, sizeof attribute, "%s_multiply", name);
  out.multiply = Number(xml, element, attribute, 1.0f);
  if (perLevel) {
    std::snprintf(attribute, sizeof attribute, "%s_perlevel", name);
    out.perLevel = Int(xml, element, attribute, 0) != 0 ? 1 : 0;
  }
}

// A name in an owner's or production's id space: types, techs or spells; -1 when none.
int16_t IdInSpace(int32_t space, const char* name) {
  if (!name) return -1;
  switch (space) {
    case 0:
    // Armies and buildings share one type table, so both spaces resolve through it.
    case 1: return cActiveObjectManager::GetInstance()->GetTypeId(name);
    case 2: {
      cTechManager* techs = cTechManager::GetInstance();
      const cTech* tech = techs ? techs->GetTech(name) : nullptr;
      return tech ? tech->m_id : -1;
    }
    default: {
      SpellManager* spells = SpellManager::GetInstance();
      return spells ? static_cast<int16_t>(spells->LookupSpellIdFromName(name)) : -1;
    }
  }
}

// The numbers match both the MOD_OWNER_ values and m_prodType. A missing or unknown word falls
// into the spell space, 3, which as an owner grants nothing.
int32_t SpaceOf(const char* word) {
  if (!word) return 3;
  if (std::strcmp(word, "army") == 0) return 0;
  if (std::strcmp(word, "building") == 0) return 1;
  if (std::strcmp(word, "tech") == 0) return 2;
  return 3;
}

// "production" is deliberately no accepted word: that class is only a base. An unknown or missing
// word gives null, and the element is then skipped by the loader.
std::unique_ptr<cModification> Create(const char* type) {
  if (!type) return nullptr;
  if (std::strcmp(type, "active") == 0) return std::unique_ptr<cModification>(new cActiveModification);
  if (std::strcmp(type, "building") == 0) return std::unique_ptr<cModification>(new cBuildingModification);
  if (std::strcmp(type, "cityvillage") == 0) return std::unique_ptr<cModification>(new cCityVillageModification);
  if (std::strcmp(type, "lair") == 0) return std::unique_ptr<cModification>(new cLairModification);
  if (std::strcmp(type, "resource") == 0) return std::unique_ptr<cModification>(new cResourceModification);
  if (std::strcmp(type, "cost") == 0) return std::unique_ptr<cModification>(new cCostModification);
  if (std::strcmp(type, "allowance") == 0) return std::unique_ptr<cModification>(new cAllowanceModification);
  return nullptr;
}

// The concrete classes do not derive from one another, so at most one branch matches. A lair
// definition matches none and carries only the common fields.
void ReadValues(cXMLFile& xml, XmlElement* e, cModification& mod) {
  if (auto* m = dynamic_cast<cActiveModification*>(&mod)) {
    const struct {
      const char* name;
      ModifierValue* value;
    } kValues[] = {{"combat", &m->combat},         {"damage", &m->damage},         {"armor", &m->armor},
                   {"range", &m->range},           {"movespeed", &m->moveSpeed},   {"attackspeed", &m->attackSpeed},
                   {"maxlife", &m->maxLife},       {"maxpower", &m->maxPower},     {"healthregen", &m->healthRegen},
                   {"powerregen", &m->powerRegen}, {"leadership", &m->leadership}, {"visionradius", &m->visionRadius}};
    // Only this kind asks for the "_perlevel" attribute; the other branches pass false and leave
    // perLevel at 0.
    for (const auto& v : kValues) ReadValue(xml, e, v.name, *v.value, true);
  } else if (auto* b = dynamic_cast<cBuildingModification*>(&mod)) {
    ReadValue(xml, e, "maxbuildings", b->maxBuildings, false);
    ReadValue(xml, e, "prodfactor", b->prodFactor, false);
    ReadValue(xml, e, "constructfactor", b->constructFactor, false);
  } else if (auto* c = dynamic_cast<cCityVillageModification*>(&mod)) {
    ReadValue(xml, e, "maxpopulation", c->maxPopulation, false);
    ReadValue(xml, e, "regeneration", c->regeneration, false);
    ReadValue(xml, e, "goldfraction", c->goldFraction, false);
    ReadValue(xml, e, "foodfraction", c->foodFraction, false);
    ReadValue(xml, e, "demon_degen", c->demonDegen, false);
    ReadValue(xml, e, "incomeblood", c->incomeBlood, false);
    ReadValue(xml, e, "incomesouls", c->incomeSouls, false);
  } else if (auto* a = dynamic_cast<cAllowanceModification*>(&mod)) {
    ReadValue(xml, e, "allow", a->allow, false);
  } else if (auto* k = dynamic_cast<cCostModification*>(&mod)) {
    ReadValue(xml, e, "gold", k->gold, false);
    ReadValue(xml, e, "reputation", k->reputation, false);
    ReadValue(xml, e, "souls", k->souls, false);
    ReadValue(xml, e, "blood", k->blood, false);
    ReadValue(xml, e, "stone", k->stone, false);
    // Folded in after the five single costs, because ReadValue overwrites what it reads and would
    // wipe out an earlier fold. With gold_multiply 0.5 and all_multiply 0.5, gold ends at 0.25;
    // without "all" attributes the fold changes nothing.
    ModifierValue all;
    ReadValue(xml, e, "all", all, false);
    k->ApplyAll(all.multiply, all.add);
  } else if (auto* r = dynamic_cast<cResourceModification*>(&mod)) {
    ReadValue(xml, e, "foodincome", r->foodIncome, false);
    ReadValue(xml, e, "goldincome", r->goldIncome, false);
    ReadValue(xml, e, "goldperevent", r->goldPerEvent, false);
    ReadValue(xml, e, "repincome", r->repIncome, false);
    ReadValue(xml, e, "repperevent", r->repPerEvent, false);
    ReadValue(xml, e, "soulsincome", r->soulsIncome, false);
    ReadValue(xml, e, "soulsperevent", r->soulsPerEvent, false);
    ReadValue(xml, e, "bloodincome", r->bloodIncome, false);
    ReadValue(xml, e, "bloodperevent", r->bloodPerEvent, false);
    ReadValue(xml, e, "stoneincome", r->stoneIncome, false);
    ReadValue(xml, e, "stoneperevent", r->stonePerEvent, false);
  }
}

void ReadProductionFilter(cXMLFile& xml, XmlElement* e, cProductionModification& mod) {
  // Must come before the loop: the names in "prod_sel" are looked up in the id space chosen here.
  mod.m_prodType = SpaceOf(Text(xml, e, "prod_type"));
  if (const char* callback = Text(xml, e, "prod_callback")) mod.m_prodCallback.Assign(callback);
  int index = 0;
  while (XmlElement* sel = NextChild(e, "prod_sel", &index)) {
    if (const char* name = Text(xml, sel, "name")) {
      const int16_t id = IdInSpace(mod.m_prodType, name);
      if (id != -1) mod.m_prodIds.push_back(id);
    } else if (const char* flag = Text(xml, sel, "flag")) {
      // Flags from several elements accumulate, and AppliesTo then requires all of them together.
      // An element with a name has its flag ignored.
      mod.m_prodFlags |= static_cast<uint32_t>(cActiveObjectManager::ParseFlagWord(flag, nullptr));
    }
  }
  mod.m_prodIdCount = static_cast<int16_t>(mod.m_prodIds.size());
}

void ReadCommon(cXMLFile& xml, XmlElement* e, cModification& mod) {
  int index = 0;
  while (XmlElement* owner = NextChild(e, "owner", &index)) {
    const int32_t kind = SpaceOf(Text(xml, owner, "type"));
    // The owner's kind picks the table for its name. A name that resolves to nothing is still
    // recorded, with id -1, and left for RegisterWithOwners to pass over.
    mod.AddOwner(kind, IdInSpace(kind, Text(xml, owner, "name")));
  }
  // The position is shared with the owner loop above, so it has to go back to the start before
  // selections are scanned.
  index = 0;
  while (XmlElement* sel = NextChild(e, "selection", &index)) {
    if (const char* name = Text(xml, sel, "name"))
      mod.m_selectionTypes.push_back(IdInSpace(0, name));
    else if (const char* flag = Text(xml, sel, "flag"))
      mod.m_selectionFlags |= static_cast<uint32_t>(cActiveObjectManager::ParseFlagWord(flag, nullptr));
  }
  mod.m_selectionTypeCount = static_cast<int16_t>(mod.m_selectionTypes.size());
  if (const char* callback = Text(xml, e, "callback")) mod.m_callback.Assign(callback);
  // Without the attribute the duration is -1, which becomes the expiry of a permanent record.
  mod.m_duration = Int(xml, e, "duration", -1);
  mod.m_local = Equals(xml, e, "scope", "local") ? 1 : 0;
  mod.m_allSides = Equals(xml, e, "side", "all") ? 1 : 0;
}

}  // namespace

cModificationManager::~cModificationManager() {
  // Nothing is unapplied, but no object that outlives the manager may keep a record it deletes.
  if (cLiveObjects* objects = Objects()) objects->ForgetModifications();
}

// The result belongs to the caller and has no index and no place in its owners' lists until
// AddDefinition takes it. The production filter is read only for the cost and allowance kinds.
std::unique_ptr<cModification> cModificationManager::ReadDefinition(cXMLFile& xml, XmlElement* element) {
  std::unique_ptr<cModification> mod = Create(Text(xml, element, "type"));
  if (!mod) return nullptr;
  ReadValues(xml, element, *mod);
  if (auto* production = dynamic_cast<cProductionModification*>(mod.get()))
    ReadProductionFilter(xml, element, *production);
  ReadCommon(xml, element, *mod);
  return mod;
}

void cModificationManager::LoadDefinitions() {
  cString path("");
  GetGameDataPath(path);
  // Declared here so that a document handed over through it stays open until the definitions have
  // been read.
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = cGameDataLoad::Open(TextOf(path), &own);
  if (XmlElement* root = data->Root()) return LoadDefinitions(data->Xml(), root);
  // Reached only when there is no root element: the old definitions are dropped all the same,
  // leaving none in effect.
  for (auto& list : m_definitions) list.clear();
}

void cModificationManager::LoadDefinitions(cXMLFile& xml, XmlElement* root) {
  for (auto& list : m_definitions) list.clear();
  int index = 0;
  // Indices follow document order within each kind. An element that yields no definition uses up
  // no index, so the next one of that kind takes the number it would have had.
  while (XmlElement* element = NextXmlChild(root, &index)) {
    if (!NameIs(element, "Mod")) continue;
    if (std::unique_ptr<cModification> mod = ReadDefinition(xml, element)) AddDefinition(std::move(mod));
  }
}

void cModificationManager::AddDefinition(std::unique_ptr<cModification> definition) {
  if (!definition || definition->m_kind < 0 || definition->m_kind >= MOD_KIND_COUNT) return;
  auto& list = m_definitions[definition->m_kind];
  // Indices are 16-bit in every list that refers to a definition.
  if (list.size() >= static_cast<size_t>(INT16_MAX)) return;
  // The index has to be set before RegisterWithOwners copies it into the owners' lists. It equals
  // the position in the list, which is how GetModification finds the definition again, so
  // definitions must not be reordered or erased singly.
  definition->m_index = static_cast<int16_t>(list.size());
  // Taken before the move below empties the unique_ptr. The object itself does not move, so the
  // pointer stays good.
  cModification* mod = definition.get();
  list.push_back(std::move(definition));
  mod->RegisterWithOwners();
}

cModification* cModificationManager::GetModification(int32_t kind, int16_t index) const {
  if (kind < 0 || kind >= MOD_KIND_COUNT || index < 0 || index >= static_cast<int>(m_definitions[kind].size()))
    return nullptr;
  // Still owned by the manager; the pointer survives growth of the list but not a reload of the
  // definitions.
  return m_definitions[kind][index].get();
}

int16_t cModificationManager::GetDefinitionCount(int32_t kind) const {
  return kind >= 0 && kind < MOD_KIND_COUNT ? static_cast<int16_t>(m_definitions[kind].size()) : 0;
}

int16_t cModificationManager::GetLiveCount(int16_t scope, int32_t kind) const {
  if (scope < 0 || scope >= MOD_SCOPE_COUNT || kind < 0 || kind >= MOD_KIND_COUNT) return 0;
  return static_cast<int16_t>(m_live[scope][kind].size());
}

LiveModification* cModificationManager::GetLiveModification(int16_t scope, int32_t kind, int16_t i) const {
  // GetLiveCount gives 0 for a bad scope or kind, so this one test guards all three indices.
  if (i < 0 || i >= GetLiveCount(scope, kind)) return nullptr;
  return m_live[scope][kind][i].get();
}

// Adding and removing share this routing so that a record is withdrawn along the path by which it
// was given. It does not touch the live lists; the callers do that.
void cModificationManager::Apply(const std::shared_ptr<LiveModification>& record, bool add) {
  LiveModification* rec = record.get();
  // Resource records go to a side's economy and never reach the objects below. The side receives
  // the shared pointer on adding, while a raw pointer is enough to identify the record on removal.
  if (rec->kind == MOD_RESOURCE) {
    if (add) {
      const int16_t side = rec->grantSide;
      if (side >= 0 && side < 8 && cGameScenarioData::SideInGame(side))
        AddSideResourceModification(side, record);
      else
        rec->grantSide = -1;
    } else if (rec->grantSide >= 0) {
      // Taken back from the side it was handed to, also when its scope is all sides.
      RemoveSideResourceModification(rec->grantSide, rec);
    }
    return;
  }
  cLiveObjects* objects = Objects();
  // Without live objects the record is still kept in its list; there is just nothing to change.
  if (!objects) return;
  if (rec->local) {
    if (rec->targetKind == MOD_TARGET_BUILDING_GROUP) {
      // The root is looked up from the target at each call, so the record stores only the building
      // it was aimed at. No root means no group to change.
      const int32_t root = objects->GetRootBuilding(rec->targetId);
      if (root != -1) objects->ModifyBuildingGroup(root, rec, add);
    } else if (rec->targetKind == MOD_TARGET_OBJECT && rec->targetId != -1) {
      // Taken back from whatever object holds it, so that no army keeps a deleted record.
      objects->ModifyObject(rec->targetId, rec, add);
    }
    // A local record stops here even when its target was not found; falling through would spread
    // it over a whole side.
    return;
  }
  // Removing visits every object: one that changed sides since may still hold the record.
  objects->ModifyObjectsOf(rec->scope == MOD_SCOPE_ALL || !add ? int16_t(-1) : rec->scope, rec, add);
}

LiveModification* cModificationManager::AddLiveModification(int16_t defIndex, int32_t kind, int32_t targetId,
                                                            int32_t targetKind, int16_t side) {
  const cModification* def = GetModification(kind, defIndex);
  if (!def) return nullptr;
  // An all-sides definition overrides the scope only. The creating side is still kept in
  // grantSide, because a resource record needs one economy to go to.
  const int16_t scope = def->m_allSides ? int16_t(MOD_SCOPE_ALL) : side;
  if (scope < 0 || scope >= MOD_SCOPE_COUNT) return nullptr;
  auto record = std::make_shared<LiveModification>();
  record->defIndex = defIndex;
  record->kind = kind;
  record->targetId = targetId;
  record->scope = scope;
  // At game time 10000 a duration of 5000 expires at 15000. A negative duration is copied
  // unchanged, so -1 stays the mark for permanent.
  record->expiry = def->m_duration >= 0 ? Now() + def->m_duration : def->m_duration;
  record->local = def->m_local;
  record->targetKind = targetKind;
  record->grantSide = side;
  // Filed before it is applied, so whatever Apply sets off already finds the record in the live
  // lists.
  m_live[scope][kind].push_back(record);
  Apply(record, true);
  // Announced after the record is in force, so listeners that recompute see the new costs. A
  // record for another single side does not concern the local player and is not announced.
  if (kind == MOD_COST) {
    const bool local = side == cGameMode::Get().GetLocalSide();
    if (scope == MOD_SCOPE_ALL || local) cCostListener::NotifyCostsChanged();
  }
  // The list owns the record; the pointer is valid until RemoveLiveModification or the manager's
  // end.
  return record.get();
}

void cModificationManager::RemoveLiveModification(LiveModification* record) {
  // The record's own scope and kind select the list to search, so the pointer must still refer to
  // a living record even though a record not held is tolerated.
  if (!record || record->scope < 0 || record->scope >= MOD_SCOPE_COUNT || record->kind < 0 ||
      record->kind >= MOD_KIND_COUNT) {
    StartupLogLine("WARNING: attempted to remove mod instance but couldnt find in system\n");
    return;
  }
  auto& list = m_live[record->scope][record->kind];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() != record) continue;
    // This extra reference keeps the record alive while it is unapplied and erased, whoever else
    // lets go of it meanwhile.
    std::shared_ptr<LiveModification> held = *it;
    Apply(held, false);
    // Searched for again rather than erased through the loop's iterator, which would be invalid if
    // anything set off by Apply had changed this list.
    list.erase(std::find(list.begin(), list.end(), held));
    return;
  }
  StartupLogLine("WARNING: attempted to remove mod instance but couldnt find in system\n");
}

// Meant for an object that was not there when the records were applied. The side's own records
// come first, then those for all sides.
void cModificationManager::ApplyToObject(int32_t instanceId) {
  cLiveObjects* objects = Objects();
  int16_t side = -1;
  bool building = false;
  if (!objects || !objects->GetObjectSide(instanceId, &side, &building)) return;
  const int16_t scopes[2] = {side, MOD_SCOPE_ALL};
  for (int16_t scope : scopes) {
    // An object whose side is outside the range, such as -1, skips its own pass but still receives
    // the all-sides records.
    if (scope < 0 || scope >= MOD_SCOPE_COUNT) continue;
    for (int32_t kind = 0; kind < MOD_KIND_COUNT; ++kind) {
      // Indexing with the size read on each pass stays valid if the list grows while an object is
      // being modified, where an iterator might not.
      for (size_t i = 0; i < m_live[scope][kind].size(); ++i) {
        LiveModification* rec = m_live[scope][kind][i].get();
        const cModification* def = GetModification(kind, rec->defIndex);
        if (!def) continue;
        if (!def->m_local) {
          objects->ModifyObject(instanceId, rec, true);
        } else if (rec->targetKind == MOD_TARGET_BUILDING_GROUP && building) {
          const int32_t rootId = objects->GetRootBuilding(rec->targetId);
          // Of the local records only building-group ones can cover a newcomer, and only if it
          // belongs to the target's group. A record aimed at a single object is not passed on.
          if (rootId != -1 && objects->IsInBuildingGroup(instanceId, rootId))
            objects->ModifyObject(instanceId, rec, true);
        }
      }
    }
  }
}

namespace {

// One live modification as a saved game stores it; its time left is relative to the game clock,
// which starts again from 0 on loading.
struct StoredModification {
  int16_t defIndex = 0;
  int32_t kind = 0;
  int32_t targetId = -1;
  int16_t scope = 0;
  // Milliseconds left, not a point in time; -1 stands for permanent.
  int32_t remaining = -1;
  uint8_t local = 0;
  int32_t targetKind = 0;

  // The visiting order is the stored layout, so changing it breaks existing saves. The widths 2 +
  // 4 + 4 + 2 + 4 + 1 + 4 make the 21 bytes of kRecordSize.
  template <class F>
  void Fields(F& f) {
    f("defIndex", defIndex);
    f("kind", kind);
    f("targetId", targetId);
    f("scope", scope);
    f("remaining", remaining);
    f("local", local);
    f.Check(local <= 1);
    f("targetKind", targetKind);
    f.Check(targetKind >= 0 && targetKind <= 2);
  }
};

// The live lists, one group per scope and kind. The records are dropped on loading (their
// owners make them again), but one that does not belong to its group means the block is not
// what it claims.
struct ModificationBlock {
  std::vector<StoredModification> groups[MOD_SCOPE_COUNT][MOD_KIND_COUNT];

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    // Data older than this block's version holds no such block, so nothing is visited and the
    // groups stay empty.
    if (at.version < cModificationManager::kBlockVersion) return;
    for (int scope = 0; scope < MOD_SCOPE_COUNT; ++scope)
      for (int kind = 0; kind < MOD_KIND_COUNT; ++kind)
        f.template List<int16_t>("group", groups[scope][kind], INT16_MAX, [&](StoredModification& record) {
          record.Fields(f);
          f.Check(record.kind == kind && record.scope == scope);
        });
  }
};

}  // namespace

int16_t cModificationManager::Save(cFile& stream, const StoredContext& at) const {
  ModificationBlock block;
  // Read once so that all records are measured from the same moment. With expiry 15000 and the
  // clock at 12000, 3000 is stored.
  const int32_t now = Now();
  for (int scope = 0; scope < MOD_SCOPE_COUNT; ++scope)
    for (int kind = 0; kind < MOD_KIND_COUNT; ++kind)
      for (const auto& rec : m_live[scope][kind])
        block.groups[scope][kind].push_back(StoredModification{rec->defIndex, rec->kind, rec->targetId, rec->scope,
                                                               rec->expiry == -1 ? -1 : rec->expiry - now,
                                                               static_cast<uint8_t>(rec->local), rec->targetKind});
  return WriteRecord(stream, block, at);
}

int16_t cModificationManager::Load(cFile& stream, const StoredContext& at) {
  // A local that is thrown away at the end: reading it only checks the data and moves the stream
  // on to whatever follows.
  ModificationBlock block;
  const int16_t status = ReadRecord(stream, block, at);
  // Seeking by 0 from the current position (mode 1) moves nothing and just reports the offset.
  if (status != kStoredOk)
    StartupLogLine("ERROR: modification block damaged (%d) at offset %d\n", status, stream.Seek(0, 1));
  return status;
}
