// The live objects of a scenario's file and of the editor's placement tool: a placed building
// is both the live building the editor shows and the option record the file stores, linked both
// ways. A failure leaves neither.
#include "Game/Objects/cScenarioObjects.h"

#include "Engine/ar3d/Actor.h"
#include "Framework/Base/cFile.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/StoredObjectList.h"

namespace {

cActiveObjectInstanceManager* Table() { return cActiveObjectInstanceManager::GetInstance(); }

// Why an army read from the armies section does not stand on its cell, for the start-up log.
void LogCellDiagnostics(const cMapGrid* cell, GridPos pos) {
  if (!cell) {
    StartupLogLine("   *** OUT OF BOUNDARY ***\n");
    return;
  }
  if (cell->IsFree()) {
    StartupLogLine("   *** UNKNOWN ERROR ***\n");
    return;
  }
  StartupLogLine("   *** GRID OCCUPIED ERROR ***\n");
  if (cell->m_blockerCount > 0)
    StartupLogLine("      *** %d FEATURES ARE IN THE WAY ***\n", cell->m_blockerCount);
  else if (cell->m_army)
    StartupLogLine("      *** ARMY %d IS IN THE WAY (%d,%d) ***\n", cell->m_army->m_id, pos.x, pos.y);
  else if (cell->m_building)
    StartupLogLine("      *** BUILDING %d IS IN THE WAY (%d,%d)***\n", cell->m_building->m_id, pos.x, pos.y);
  else
    StartupLogLine("   *** AN UNKNOWN GRID-FREE ERROR ***\n");
}

}  // namespace

// --- Armies and buildings of the object table -----------------------------------------------

namespace {

// An army of the armies section: the live army written, or the one made in its slot for the
// record read.
struct ArmySlot {
  int32_t id = storedlist::kEnd;
  cArmyInstance* army = nullptr;
  struct ArmySection* section = nullptr;

  int16_t Save(cFile& stream, const StoredContext& at) const {
    const int16_t status = army->Save(stream, at);
    StartupLogLine("cEditorScenarioData::SaveArmies index=%d side=%d posn=(%d,%d)\n", army->m_id, army->m_side,
                   army->m_gridPos.x, army->m_gridPos.y);
    return status;
  }
  int16_t Load(cFile& stream, const StoredContext& at);
};

struct ArmySection {
  std::vector<ArmySlot> armies;
  uint8_t victoryType = 0;
  // The armies made by a read, taken back when a later record is refused, and the record
  // refused, for the log.
  std::vector<InstanceId> made;
  int32_t refusedId = -1;
  int32_t refusedAt = -1;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version < 2) return;
    storedlist::Ended(f, "army", armies, kMaxInstances, [&](ArmySlot& slot) {
      // A negative id is passed over: no record follows it.
      if (slot.id < 0) return;
      slot.section = this;
      f.Part("record", slot, at);
    });
  }
};

int16_t ArmySlot::Load(cFile& stream, const StoredContext& at) {
  const auto refuse = [this, offset = stream.Tell() - 4] {
    section->refusedId = id;
    section->refusedAt = offset;
    return kStoredBadValue;
  };
  cActiveObjectInstanceManager* table = Table();
  army = table->GetObject(id) ? nullptr : table->CreateBlankArmy(id);
  if (!army) {
    // A taken or impossible id: the record is read and dropped.
    cArmyInstance discarded;
    return discarded.Load(stream, at) == kStoredOk ? kStoredOk : refuse();
  }
  section->made.push_back(id);
  // The army's load makes its figures and stands it on its cell.
  if (army->Load(stream, at) != kStoredOk) return refuse();
  if ((army->m_stats.m_class & 0xFF) == 6 && section->victoryType != cScenarioData::kKillTheBoss) army->m_remove = 1;
  const GridPos pos = army->m_gridPos;
  if (pos.x != -1 && pos.y != -1 && pos.x >= 0) {
    const cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(pos);
    if (!cell || cell->m_army != army) LogCellDiagnostics(cell, pos);
    if (!cell || !cell->m_army) army->m_remove = 1;
  } else if (army->m_garrisonBuildingId == -1 && !at.SavedGame()) {
    // A saved game's garrisons come back with the buildings' groups (cArmyInstance::RestoreGarrisons).
    army->m_remove = 1;
  }
  return kStoredOk;
}

// A building of the buildings list: its kind, then its record.
struct BuildingSlot {
  int32_t id = storedlist::kEnd;
  int32_t kind = 0;
  cBuildingInstance* building = nullptr;
  std::vector<InstanceId>* made = nullptr;

  int16_t Save(cFile& stream, const StoredContext& at) const {
    const int16_t status = building->Save(stream, at);
    StartupLogLine("cEditorScenarioData::SaveBuildings index=%d side=%d posn=(%d,%d)\n", id, building->m_side,
                   building->m_gridPos.x, building->m_gridPos.y);
    return status;
  }
  // Only a building knows the length of its record: one that cannot be made stops the list.
  int16_t Load(cFile& stream, const StoredContext& at) {
    building = kind == BK_MERCAMP ? nullptr : Table()->CreateBlankBuilding(kind, id);
    if (!building) return kStoredBadValue;
    made->push_back(id);
    if (building->Load(stream, at) != kStoredOk) return kStoredBadValue;
    building->AttachActors();
    StartupLogLine("cEditorScenarioData::LoadBuildings index=%d side=%d posn=(%d,%d)\n", id, building->m_side,
                   building->m_gridPos.x, building->m_gridPos.y);
    return kStoredOk;
  }
};

struct BuildingSection {
  std::vector<BuildingSlot> buildings;
  std::vector<InstanceId> made;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version < 2) return;
    storedlist::Ended(f, "building", buildings, kMaxInstances, [&](BuildingSlot& slot) {
      if (slot.id < 0) return;
      slot.made = &made;
      f("kind", slot.kind);
      f.Part("record", slot, at);
    });
  }
};

}  // namespace

int16_t cScenarioObjects::SaveArmies(cFile& stream, const StoredContext& at) {
  // The armies of the objects list, in id order: the list takes each army read at its head, so
  // its own order would turn round with every save and load.
  ArmySection section;
  cActiveObjectInstanceManager* table = Table();
  for (InstanceId id = 0; id < kMaxInstances; ++id) {
    cMapObjectActiveInstance* object = table->GetObject(id);
    if (!object || object->m_activeKind != KIND_ARMY || !object->m_inAllList) continue;
    ArmySlot slot;
    slot.id = id;
    slot.army = static_cast<cArmyInstance*>(object);
    section.armies.push_back(slot);
  }
  return WriteRecord(stream, section, at);
}

int16_t cScenarioObjects::LoadArmies(cFile& stream, const StoredContext& at) {
  // The armies are made in the table as they are read: the section is its own scratch, and a
  // damaged one takes back what it made.
  ArmySection section;
  section.victoryType = m_data.m_victoryType;
  FieldReader in(stream);
  section.Fields(in, at);
  if (in.Ok()) return kStoredOk;
  if (section.refusedId >= 0)
    StartupLogLine("ERROR: couldn't load army %d. armies section damaged at offset %d\n", section.refusedId,
                   section.refusedAt);
  else
    StartupLogLine("ERROR: couldn't load army. armies section damaged at offset %d\n", stream.Tell());
  for (InstanceId id : section.made) Table()->DeleteObject(id);
  return in.Status();
}

int16_t cScenarioObjects::ReloadArmies(cFile& stream, const StoredContext& at) {
  cActiveObjectInstanceManager* table = Table();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cMapObjectActiveInstance* object = table->GetObject(id);
    if (object && object->m_activeKind == KIND_ARMY) DeleteArmy(id);
  }
  return LoadArmies(stream, at);
}

int16_t cScenarioObjects::SaveBuildings(cFile& stream, const StoredContext& at) {
  BuildingSection section;
  cActiveObjectInstanceManager* table = Table();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(table->GetObject(id));
    if (!building) continue;
    BuildingSlot slot;
    slot.id = id;
    slot.kind = building->m_kind;
    slot.building = building;
    section.buildings.push_back(slot);
  }
  return WriteRecord(stream, section, at);
}

int16_t cScenarioObjects::LoadBuildings(cFile& stream, const StoredContext& at) {
  BuildingSection section;
  FieldReader in(stream);
  section.Fields(in, at);
  if (in.Ok()) return kStoredOk;
  StartupLogLine("ERROR: couldn't load building. buildings list damaged at offset %d\n", stream.Tell());
  for (InstanceId id : section.made) Table()->DeleteObject(id);
  return in.Status();
}

void cScenarioObjects::RebuildBuildings(const StoredContext& at) {
  cActiveObjectInstanceManager* table = Table();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cMapObjectActiveInstance* object = table->GetObject(id);
    if (object && object->m_activeKind == KIND_BUILDING) table->DeleteObject(id);
  }
  if (!cGameMode::Get().IsGame())
    SetupEditorBuildings();
  else if (!at.SavedGame())
    SetupGameBuildings();
}

cBuildingInstance* cScenarioObjects::AddBuilding(std::unique_ptr<cBuildingOptions> record, int16_t type, int16_t side,
                                                 InstanceId parentId, GridPos cell) {
  cActiveObjectInstanceManager* table = Table();
  const bool attached = record->m_kind == cBuildingOptions::kSite || record->m_kind == cBuildingOptions::kPortal;
  cBuildingInstance* parent = attached ? dynamic_cast<cBuildingInstance*>(table->GetObject(parentId)) : nullptr;
  if (parent) side = parent->m_side;
  cBuildingInstance* building = MakeBuilding(record->m_kind, type, side, kNoInstance);
  if (!building) return nullptr;
  // The record's 16-bit field could not name the building: it would be lost with the file.
  if (building->m_id > cEditorScenarioData::kMaxRecordedId) {
    table->DeleteObject(building->m_id);
    return nullptr;
  }
  const float rotation = m_data.m_placementHeading;
  building->m_heading = rotation;
  if (building->m_actor) building->m_actor->set_heading(rotation);
  record->m_heading = rotation;
  if (!building->PlaceAt(cell.x, cell.y)) {
    table->DeleteObject(building->m_id);
    return nullptr;
  }
  if (parent) parent->AttachBuilding(building->m_id);
  record->m_position = cell;
  record->m_instanceId = static_cast<int16_t>(building->m_id);
  record->m_owner = attached ? side : static_cast<int16_t>(cScenarioData::kNeutralSide);
  switch (record->m_kind) {
    case cBuildingOptions::kCity: static_cast<cCityOptions&>(*record).m_typeId = type; break;
    case cBuildingOptions::kLair: static_cast<cLairOptions&>(*record).m_typeId = type; break;
    case cBuildingOptions::kVillage: static_cast<cVillageOptions&>(*record).m_typeId = type; break;
    case cBuildingOptions::kDemonStone: static_cast<cDemonStoneOptions&>(*record).m_typeId = type; break;
    case cBuildingOptions::kStrategicPoint: static_cast<cStrategicPointOptions&>(*record).m_typeId = type; break;
    case cBuildingOptions::kSite: {
      auto& site = static_cast<cSiteOptions&>(*record);
      site.m_typeId = type;
      site.m_parentId = parentId;
      break;
    }
    case cBuildingOptions::kPortal: {
      auto& portal = static_cast<cPortalOptions&>(*record);
      portal.m_typeId = type;
      portal.m_parentId = static_cast<int16_t>(parentId);
      break;
    }
    default: break;
  }
  m_data.m_buildingOptions.push_back(std::move(record));
  building->m_editorIndex = static_cast<int16_t>(m_data.m_buildingOptions.size() - 1);
  return building;
}

cBuildingInstance* cScenarioObjects::AddCity(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cCityOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cScenarioObjects::AddLair(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cLairOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cScenarioObjects::AddVillage(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cVillageOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cScenarioObjects::AddDemonStone(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cDemonStoneOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cScenarioObjects::AddStrategicPoint(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cStrategicPointOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cScenarioObjects::AddSite(int16_t type, int16_t side, InstanceId parent, GridPos cell) {
  return AddBuilding(std::make_unique<cSiteOptions>(), type, side, parent, cell);
}
cBuildingInstance* cScenarioObjects::AddPortal(int16_t type, int16_t side, InstanceId parent, GridPos cell) {
  // A portal's record names its parent in 16 bits.
  if (parent > cEditorScenarioData::kMaxRecordedId) return nullptr;
  return AddBuilding(std::make_unique<cPortalOptions>(), type, side, parent, cell);
}

cArmyInstance* cScenarioObjects::AddArmy(int16_t type, int16_t side, GridPos cell) {
  cActiveObjectInstanceManager* table = Table();
  cArmyInstance* army = table->CreateArmy(type, side, kNoInstance);
  if (!army) return nullptr;
  // The army's unit actors come with the army itself; its own actor turns here.
  const float rotation = m_data.m_placementHeading;
  army->m_heading = rotation;
  if (army->m_actor) army->m_actor->set_heading(rotation);
  if (!army->PlaceAtCell(cell, 1)) {
    table->DeleteObject(army->m_id);
    return nullptr;
  }
  army->PlayAnimation(0, nullptr);
  return army;
}

void cScenarioObjects::DeleteArmy(InstanceId id) { Table()->DeleteObject(id); }

void cScenarioObjects::RemoveBuilding(InstanceId id) {
  cActiveObjectInstanceManager* table = Table();
  table->DeleteObject(id);
  // Negative ids are the records' marks for no building, not buildings.
  if (!IsValidInstanceId(id)) return;
  size_t k = 0;
  while (k < m_data.m_buildingOptions.size() && m_data.m_buildingOptions[k]->m_instanceId != id) ++k;
  if (k == m_data.m_buildingOptions.size()) return;
  m_data.m_buildingOptions.erase(m_data.m_buildingOptions.begin() + static_cast<std::ptrdiff_t>(k));
  for (size_t i = k; i < m_data.m_buildingOptions.size(); ++i)
    if (auto* building = dynamic_cast<cBuildingInstance*>(table->GetObject(m_data.m_buildingOptions[i]->m_instanceId)))
      building->m_editorIndex = static_cast<int16_t>(i);
}
