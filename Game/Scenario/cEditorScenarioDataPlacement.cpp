// What the editor's placement tool does to the scenario: a placed building is both the live
// building the editor shows and the option record the file stores, linked both ways (the record
// holds the building's id, the building the record's list index). A failure leaves neither.
#include "Engine/ar3d/Actor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cEditorScenarioData.h"

namespace {

cActiveObjectInstanceManager* Table() { return cActiveObjectInstanceManager::GetInstance(); }

}  // namespace

// The live building is made first because the record needs its id. The list is touched only at the
// end, so each earlier failure just deletes the live building, if there is one, and lets the owned
// record go with the function.
cBuildingInstance* cEditorScenarioData::AddBuilding(std::unique_ptr<cBuildingOptions> record, int16_t type,
                                                    int16_t side, InstanceId parentId, GridPos cell) {
  cActiveObjectInstanceManager* table = Table();
  const bool attached = record->m_kind == cBuildingOptions::kSite || record->m_kind == cBuildingOptions::kPortal;
  // The cast gives null when the parent id names no building. The new building then keeps the
  // caller's side and is attached to nothing, though its record still stores the id.
  cBuildingInstance* parent = attached ? dynamic_cast<cBuildingInstance*>(table->GetObject(parentId)) : nullptr;
  // The parent's side wins over the caller's: a site asked for with side 2 on a city of side 4 is
  // made, and recorded, with side 4.
  if (parent) side = parent->m_side;
  cBuildingInstance* building = MakeBuilding(record->m_kind, type, side, kNoInstance);
  if (!building) return nullptr;
  // The record's 16-bit field could not name the building: it would be lost with the file.
  if (building->m_id > kMaxRecordedId) {
    // 32767 is the last id accepted. Cast to 16 bits, 32768 would turn into -32768, and negative
    // ids are read as marks.
    table->DeleteObject(building->m_id);
    return nullptr;
  }
  // One heading goes to the live building, its actor if it has one, and the record, so that what
  // is shown and what is stored agree.
  const float rotation = m_placementHeading;
  building->m_heading = rotation;
  if (building->m_actor) building->m_actor->set_heading(rotation);
  record->m_heading = rotation;
  if (!building->PlaceAt(cell.x, cell.y)) {
    table->DeleteObject(building->m_id);
    return nullptr;
  }
  // Attaching waits until the placement has succeeded, so a building deleted above was never
  // handed to its parent.
  if (parent) parent->AttachBuilding(building->m_id);
  record->m_position = cell;
  record->m_instanceId = static_cast<int16_t>(building->m_id);
  // Only a site or portal records a side here. A city made with side 3 is live with side 3, while
  // its record starts out neutral.
  record->m_owner = attached ? side : static_cast<int16_t>(kNeutralSide);
  // The casts rely on m_kind matching the record's class. The Add functions below ensure it, each
  // passing a fresh record whose constructor set the kind.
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
      // The cast loses nothing, since AddPortal has already refused parents above 32767.
      portal.m_parentId = static_cast<int16_t>(parentId);
      break;
    }
    default: break;
  }
  // The record pointer is empty after the move, so everything that goes through it has to stand
  // above this line.
  m_buildingOptions.push_back(std::move(record));
  building->m_editorIndex = static_cast<int16_t>(m_buildingOptions.size() - 1);
  return building;
}

cBuildingInstance* cEditorScenarioData::AddCity(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cCityOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cEditorScenarioData::AddLair(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cLairOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cEditorScenarioData::AddVillage(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cVillageOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cEditorScenarioData::AddDemonStone(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cDemonStoneOptions>(), type, side, kNoInstance, cell);
}
cBuildingInstance* cEditorScenarioData::AddStrategicPoint(int16_t type, int16_t side, GridPos cell) {
  return AddBuilding(std::make_unique<cStrategicPointOptions>(), type, side, kNoInstance, cell);
}
// No limit on the parent id is needed here, because a site's record keeps it in 32 bits.
cBuildingInstance* cEditorScenarioData::AddSite(int16_t type, int16_t side, InstanceId parent, GridPos cell) {
  return AddBuilding(std::make_unique<cSiteOptions>(), type, side, parent, cell);
}
cBuildingInstance* cEditorScenarioData::AddPortal(int16_t type, int16_t side, InstanceId parent, GridPos cell) {
  // A portal's record names its parent in 16 bits.
  if (parent > kMaxRecordedId) return nullptr;
  return AddBuilding(std::make_unique<cPortalOptions>(), type, side, parent, cell);
}

// An army gets no option record. It lives only in the object table, so a failed placement has just
// the object to delete.
cArmyInstance* cEditorScenarioData::AddArmy(int16_t type, int16_t side, GridPos cell) {
  cActiveObjectInstanceManager* table = Table();
  cArmyInstance* army = table->CreateArmy(type, side, kNoInstance);
  if (!army) return nullptr;
  // The army's unit actors come with the army itself; its own actor turns here.
  const float rotation = m_placementHeading;
  army->m_heading = rotation;
  if (army->m_actor) army->m_actor->set_heading(rotation);
  if (!army->PlaceAtCell(cell, 1)) {
    table->DeleteObject(army->m_id);
    return nullptr;
  }
  army->PlayAnimation(0, nullptr);
  return army;
}

void cEditorScenarioData::DeleteArmy(InstanceId id) { Table()->DeleteObject(id); }

// Deletes the live building, then its record, and then repairs the list indices held by the
// buildings whose records moved.
void cEditorScenarioData::RemoveBuilding(InstanceId id) {
  cActiveObjectInstanceManager* table = Table();
  table->DeleteObject(id);
  // Negative ids are the records' marks for no building, not buildings.
  if (!IsValidInstanceId(id)) return;
  size_t k = 0;
  while (k < m_buildingOptions.size() && m_buildingOptions[k]->m_instanceId != id) ++k;
  // An object without a record is already gone by now, and no index has changed.
  if (k == m_buildingOptions.size()) return;
  m_buildingOptions.erase(m_buildingOptions.begin() + static_cast<std::ptrdiff_t>(k));
  // Removing record 2 of 0 to 4 moves records 3 and 4 to 2 and 3, so their buildings are given the
  // new indices; 0 and 1 keep theirs. Records whose id names no live building are passed over.
  for (size_t i = k; i < m_buildingOptions.size(); ++i)
    if (auto* building = dynamic_cast<cBuildingInstance*>(table->GetObject(m_buildingOptions[i]->m_instanceId)))
      building->m_editorIndex = static_cast<int16_t>(i);
}
