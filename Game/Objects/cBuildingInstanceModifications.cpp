// Live modifications on a building: its three values (kind 1), the limits (kind 5) and costs
// (kind 6) of its production options, and the local techs researched for it alone.
#include <algorithm>

#include "Game/GameData/cModificationManager.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"

using building_lookup::BuildingById;

namespace {

// A live record carries only its kind and index, and the amounts are in the definition. The result
// may be null, which the callers test directly or through a cast.
const cModification* Definition(const LiveModification& record) {
  return cModificationManager::GetInstance()->GetModification(record.kind, record.defIndex);
}

// The building values' terms: whole numbers for the attachment limit, as they are for the factors.
void AddValues(cBuildingValueTriples& v, const cBuildingModification& def, int sign) {
  const int M = 1;
  // Entry 0 is the base, entry 1 the sum with modifications and entry 2 the value that
  // RefreshValues copies from it.
  const int16_t base = v.maxBuildings[0];
  // The term is taken from the base, not from the present sum, so modifications add up and can
  // come off in any order. With base 10, two multipliers of 1.5 give 10 + 5 + 5 = 20, not 22.5.
  // The fraction is cut before the sign is applied, so removal takes off exactly what was added:
  // base 3 gains 1 and loses 1.
  const int32_t multiplyTerm = static_cast<int32_t>(base * def.maxBuildings.multiply - base);
  const int32_t addTerm = static_cast<int32_t>(def.maxBuildings.add);
  v.maxBuildings[M] = static_cast<int16_t>(v.maxBuildings[M] + sign * multiplyTerm);
  v.maxBuildings[M] = static_cast<int16_t>(v.maxBuildings[M] + sign * addTerm);
  // The factors follow the same rule but keep their fractions.
  v.prodFactor[M] += sign * (v.prodFactor[0] * def.prodFactor.multiply - v.prodFactor[0]);
  v.prodFactor[M] += sign * def.prodFactor.add;
  v.constructFactor[M] += sign * (v.constructFactor[0] * def.constructFactor.multiply - v.constructFactor[0]);
  v.constructFactor[M] += sign * def.constructFactor.add;
}

// Both terms are based on baseLimit. With base 2, multiplier 2 and addition 1, the limit goes 2,
// 4, 5, and sign -1 leads back to 2.
void AddLimit(ProductionOption& option, const cAllowanceModification& def, int sign) {
  option.limit += sign * (option.baseLimit * def.allow.multiply - option.baseLimit);
  option.limit += sign * def.allow.add;
}

// Food is no cost a definition names: it never changes.
void AddCost(ProductionOption& option, const cCostModification& def, int sign) {
  // Pairs each resource with its field in the definition, so that one loop can treat them alike.
  const struct {
    int resource;
    const ModifierValue* value;
  } kCosts[] = {{cResourceAmounts::GOLD, &def.gold},
                {cResourceAmounts::REPUTATION, &def.reputation},
                {cResourceAmounts::BLOOD, &def.blood},
                {cResourceAmounts::SOULS, &def.souls},
                {cResourceAmounts::STONE, &def.stone}};
  for (const auto& c : kCosts) {
    const float base = option.baseCost.m_amount[c.resource];
    // As with the limits, the share comes from the base cost. For 200 gold, a multiplier of 1.25
    // and an addition of -10, the loop adds 50 and then -10.
    option.cost.Add(c.resource, sign * (base * (c.value->multiply - 1.0f)));
    option.cost.Add(c.resource, sign * c.value->add);
  }
}

}  // namespace

// An entry counts even when its records have been removed, since removing them leaves the entry in
// the list.
bool cBuildingInstance::HasLocalTech(int16_t techId) const {
  for (const LocalTech& tech : m_localTechs)
    if (tech.techId == static_cast<int32_t>(techId)) return true;
  return false;
}

// The pointer leads into the building's own list, so what the caller changes there is kept. Null
// means that the tech has no entry.
LocalTech* cBuildingInstance::GetLocalTechEntry(int16_t techId) {
  for (LocalTech& tech : m_localTechs)
    if (tech.techId == static_cast<int32_t>(techId)) return &tech;
  return nullptr;
}

// An attached building hands the question to its parent, which compares the id with itself and
// with its attachments. A local modification thus reaches the whole group: if building 5 has 6 and
// 7 attached, one aimed at 6 also counts for 7. A parent that cannot be found gives false.
bool cBuildingInstance::IsModificationTarget(int32_t id) {
  if (m_parent != kNoInstance) {
    cBuildingInstance* parent = BuildingById(m_parent);
    return parent ? parent->IsModificationTarget(id) : false;
  }
  if (id == m_id) return true;
  return std::find(m_attached.begin(), m_attached.end(), id) != m_attached.end();
}

// The target id matters only for local records. Local or not, the definition must accept this
// building as well.
bool cBuildingInstance::IsTargetOf(const LiveModification& record) {
  if (record.local && !IsModificationTarget(record.targetId)) return false;
  const cModification* def = Definition(record);
  return def && def->IsTarget(m_id);
}

// The result tells the caller whether to apply the amounts, so a record offered twice has its
// effect once.
bool cBuildingInstance::ListOnce(std::vector<LiveModification*>& list, LiveModification* record) {
  if (std::find(list.begin(), list.end(), record) != list.end()) return false;
  list.push_back(record);
  return true;
}

// The counterpart of ListOnce: false means that the record was not held, and then no amounts may
// be taken off.
bool cBuildingInstance::Unlist(std::vector<LiveModification*>& list, const LiveModification* record) {
  const auto at = std::find(list.begin(), list.end(), record);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

// Handles the three kinds that belong to buildings and passes the others to the base class. A
// record is listed first and its amounts applied after that, so the lists show what has to be
// undone. The result is true only if something was newly applied.
bool cBuildingInstance::AddModification(LiveModification* record) {
  if (!record) return false;
  if (record->kind != MOD_BUILDING && record->kind != MOD_ALLOWANCE && record->kind != MOD_COST)
    return cMapObjectActiveInstance::AddModification(record);
  if (!IsTargetOf(*record)) return false;
  const cModification* def = Definition(*record);
  if (record->kind == MOD_BUILDING) {
    const auto* building = dynamic_cast<const cBuildingModification*>(def);
    // The cast is tested before listing, so no record is held whose amounts could not be applied.
    if (!building || !ListOnce(m_buildingMods, record)) return false;
    m_buildingModCount = static_cast<int16_t>(m_buildingMods.size());
    AddValues(m_values, *building, 1);
    // Entry 1 has changed but entry 2 has not; this makes the next RefreshValues copy it over.
    m_valuesChanged = 1;
    return true;
  }
  const auto* production = dynamic_cast<const cProductionModification*>(def);
  // The production kind is used as an array index below, so it has to be in range.
  if (!production || production->m_prodType < 0 || production->m_prodType >= kProductionKinds) return false;
  // Only the row of the building's own race receives modifications.
  const int race = GetRace() == 1 ? 1 : 0;
  bool applied = false;
  bool switched = false;
  for (ProductionOption& option : m_productionOptions[race][production->m_prodType]) {
    if (!production->AppliesTo(static_cast<int16_t>(option.id))) continue;
    if (record->kind == MOD_ALLOWANCE) {
      if (!ListOnce(option.allowanceMods, record)) continue;
      option.allowanceModCount = static_cast<int16_t>(option.allowanceMods.size());
      // The kind is compared here in the same way as on removal and in RefreshOptionLimits, so the
      // three agree on which options the amounts touch.
      if (option.kind == production->m_prodType)
        AddLimit(option, static_cast<const cAllowanceModification&>(*production), 1);
      if (option.id == cBuildingInstance::kSwitchedType) switched = true;
    } else {
      if (!ListOnce(option.costMods, record)) continue;
      option.costModCount = static_cast<int16_t>(option.costMods.size());
      AddCost(option, static_cast<const cCostModification&>(*production), 1);
    }
    applied = true;
  }
  // Done once after the loop, when the option's limit has its final value.
  if (switched) SwitchTypeScopedMods();
  return applied;
}

// Takes off only what AddModification listed. There is no test for the target here, so a record
// still comes off when the building no longer matches it.
void cBuildingInstance::RemoveModification(LiveModification* record) {
  if (!record) return;
  if (record->kind != MOD_BUILDING && record->kind != MOD_ALLOWANCE && record->kind != MOD_COST)
    return cMapObjectActiveInstance::RemoveModification(record);
  const cModification* def = Definition(*record);
  if (record->kind == MOD_BUILDING) {
    if (!Unlist(m_buildingMods, record)) return;
    m_buildingModCount = static_cast<int16_t>(m_buildingMods.size());
    if (const auto* building = dynamic_cast<const cBuildingModification*>(def)) AddValues(m_values, *building, -1);
    m_valuesChanged = 1;
    return;
  }
  // The cast may give null. The record is still taken from the lists then, but there are no
  // amounts to subtract.
  const auto* production = dynamic_cast<const cProductionModification*>(def);
  bool switched = false;
  // The record is looked for in every option, so one held anywhere never stays behind.
  for (auto& row : m_productionOptions)
    for (auto& list : row)
      for (ProductionOption& option : list) {
        if (record->kind == MOD_ALLOWANCE) {
          if (!Unlist(option.allowanceMods, record)) continue;
          option.allowanceModCount = static_cast<int16_t>(option.allowanceMods.size());
          if (production && option.kind == production->m_prodType)
            AddLimit(option, static_cast<const cAllowanceModification&>(*production), -1);
          if (option.id == cBuildingInstance::kSwitchedType) switched = true;
        } else {
          if (!Unlist(option.costMods, record)) continue;
          option.costModCount = static_cast<int16_t>(option.costMods.size());
          if (production) AddCost(option, static_cast<const cCostModification&>(*production), -1);
        }
      }
  if (switched) SwitchTypeScopedMods();
}

// The type's own modifications depend on one production option being available, which means a
// limit of at least 1. Without that option they are switched off.
void cBuildingInstance::SwitchTypeScopedMods() {
  const ProductionOption* option = FindProductionOption(1, cBuildingInstance::kSwitchedType);
  SetTypeScopedMods(option && option->limit >= 1.0f);
}

// Values move from entry 0 to 1 and then to 2. The dirty flag asks for a full recount from the
// base, while the changed flag means that entry 1 is already right and only the copy is needed.
void cBuildingInstance::RefreshValues() {
  // Starting again from the base keeps the amounts already in entry 1 from being counted twice.
  if (m_valuesDirty) {
    m_values.maxBuildings[1] = m_values.maxBuildings[0];
    m_values.prodFactor[1] = m_values.prodFactor[0];
    m_values.constructFactor[1] = m_values.constructFactor[0];
    for (LiveModification* record : m_buildingMods)
      if (const auto* def = dynamic_cast<const cBuildingModification*>(Definition(*record)))
        AddValues(m_values, *def, 1);
  }
  if (m_valuesDirty || m_valuesChanged) {
    m_values.maxBuildings[2] = m_values.maxBuildings[1];
    m_values.prodFactor[2] = m_values.prodFactor[1];
    m_values.constructFactor[2] = m_values.constructFactor[1];
  }
  m_valuesDirty = m_valuesChanged = 0;
}

// Recounts each option of the building's race from its base cost and the records listed on it.
// Nothing happens until OnAttached or other code sets the flag.
void cBuildingInstance::RefreshOptionCosts() {
  if (!m_costModsDirty) return;
  const int race = GetRace() == 1 ? 1 : 0;
  for (auto& list : m_productionOptions[race])
    for (ProductionOption& option : list) {
      option.cost = option.baseCost;
      for (LiveModification* record : option.costMods)
        if (const auto* def = dynamic_cast<const cCostModification*>(Definition(*record))) AddCost(option, *def, 1);
    }
  m_costModsDirty = 0;
}

void cBuildingInstance::RefreshOptionLimits() {
  if (!m_limitModsDirty) return;
  const int race = GetRace() == 1 ? 1 : 0;
  for (auto& list : m_productionOptions[race])
    for (ProductionOption& option : list) {
      option.limit = option.baseLimit;
      for (LiveModification* record : option.allowanceMods) {
        const auto* def = dynamic_cast<const cAllowanceModification*>(Definition(*record));
        // A record listed on an option of another kind adds nothing, just as when it was first
        // added.
        if (def && def->m_prodType == option.kind) AddLimit(option, *def, 1);
      }
    }
  m_limitModsDirty = 0;
}

// Only marks the values, costs and limits; the recount waits for the three refresh methods.
// Explode calls this on a parent that loses an unfinished attachment.
void cBuildingInstance::OnAttached() {
  cMapObjectActiveInstance::OnAttached();
  m_valuesDirty = m_costModsDirty = m_limitModsDirty = 1;
}

namespace {
// The records a local tech holds come off through the manager, which unapplies them.
void RemoveTechRecords(LocalTech& tech) {
  std::vector<LiveModification*> records;
  // The tech's list is emptied before the loop, so changes made to it while the manager removes
  // records cannot disturb the iteration.
  records.swap(tech.mods);
  // Without the manager the records went with it.
  if (!cModificationManager::HasInstance()) return;
  for (LiveModification* record : records) cModificationManager::GetInstance()->RemoveLiveModification(record);
}
}  // namespace

// Takes away the effects of the group's techs but leaves their entries, so HasLocalTech still
// finds them.
void cBuildingInstance::RemoveLocalTechGroup(int16_t group) {
  for (size_t i = 0; i < m_localTechs.size(); ++i) {
    const cTech* tech = cTechManager::GetInstance()->GetTechById(m_localTechs[i].techId);
    if (tech && tech->m_group == group) RemoveTechRecords(m_localTechs[i]);
  }
}

// Removes the old records first and then completes each tech again, so that its effects are
// renewed and not doubled.
void cBuildingInstance::CompleteLocalTechs() {
  for (size_t i = 0; i < m_localTechs.size(); ++i) RemoveTechRecords(m_localTechs[i]);
  // The ids first: completing may add entries to the list.
  std::vector<int32_t> ids;
  for (const LocalTech& tech : m_localTechs) ids.push_back(tech.techId);
  // Runs over the copied ids, so entries added during completion are not completed again in the
  // same pass. An id without a tech is passed over.
  for (int32_t id : ids)
    if (cTech* tech = cTechManager::GetInstance()->GetTechById(id)) tech->Complete(m_side, m_id, true);
}

void cBuildingInstance::ApplyTypeModifications() {
  CompleteLocalTechs();
  cMapObjectActiveInstance::ApplyTypeModifications();
}

// The local techs' records go through the manager before the base class clears its own. The
// entries stay, so CompleteLocalTechs can bring the effects back.
void cBuildingInstance::ClearModifications() {
  for (size_t i = 0; i < m_localTechs.size(); ++i) RemoveTechRecords(m_localTechs[i]);
  cMapObjectActiveInstance::ClearModifications();
}

void cBuildingInstance::ApplySideModifications(bool withNeutral) {
  // Only sides 0 to 7 have side modifications, and only in a game.
  if (m_side == 8 || m_side < 0 || m_side > 8 || !cGameMode::Get().IsGame()) return;
  cMapObjectActiveInstance::ApplySideModifications(withNeutral);
  // Every live record of the side is offered; AddModification itself turns away those that do not
  // fit this building or are already listed.
  const auto add = [this](LiveModification* m) { AddModification(m); };
  cModificationManager::GetInstance()->ForEachSideLive(m_side, withNeutral, {MOD_BUILDING, MOD_ALLOWANCE, MOD_COST},
                                                       add);
  // A negative kind means that the building has no further kind of its own. Otherwise its records
  // take the same path, and AddModification passes them to the base class unless it handles that
  // kind itself.
  if (OwnModificationKind() >= 0)
    cModificationManager::GetInstance()->ForEachSideLive(m_side, withNeutral, {OwnModificationKind()}, add);
}

// Mirrors ApplySideModifications with the same side and kinds. It reads m_side, so when a building
// changes sides it has to run while the old side is still set. Records of the three building kinds
// that were never listed are ignored by RemoveModification.
void cBuildingInstance::RemoveSideModifications(bool withNeutral) {
  if (m_side == 8 || m_side < 0 || m_side > 8 || !cGameMode::Get().IsGame()) return;
  cMapObjectActiveInstance::RemoveSideModifications(withNeutral);
  const auto remove = [this](LiveModification* m) { RemoveModification(m); };
  cModificationManager::GetInstance()->ForEachSideLive(m_side, withNeutral, {MOD_BUILDING, MOD_ALLOWANCE, MOD_COST},
                                                       remove);
  if (OwnModificationKind() >= 0)
    cModificationManager::GetInstance()->ForEachSideLive(m_side, withNeutral, {OwnModificationKind()}, remove);
}
