// A building's own selection (alone, with the HUD following it), its drawing, its cooldowns'
// frame step, its side change together with its family and garrison, and the damage it takes.
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/GameMode.h"

namespace {
// Buildings' cooldown steps since the program started; counting waits for the first ten.
int32_t s_cooldownSteps = 0;
const int32_t kStepsBeforeCooldowns = 10;

// An id of -1 means that no building is selected.
void SetMapSelectedBuilding(int32_t id) { cMapSystem::GetInstance()->m_selectedBuilding = static_cast<int16_t>(id); }
}  // namespace

bool cBuildingInstance::Select() {
  if (m_selected) return true;
  if (!cListManager::AllowsSelectionChanges()) return false;
  HoverOff();
  cListManager* lists = cListManager::GetInstance();
  // The old selection must be gone before this building is linked and its id stored, because a
  // building's Deselect writes -1 into the same map field.
  lists->DeselectAll();
  // Kept in the selection list as every selected object is, so leaving it stays exact.
  lists->Link(cListManager::LIST_SELECTION, -1, this);
  SetMapSelectedBuilding(m_id);
  m_selected = 1;
  if (cObjectSoundPlayer* sound = cObjectSoundPlayer::Get())
    m_selectSound = sound->PlayBuildingSelectSound(m_id, m_selectSound);
  if (cGameMode::Get().IsRunningGame()) {
    cObjectListeners::SelectionChanged();
    // The flag tells listeners whether the building belongs to the local side.
    cObjectListeners::BuildingSelected(this, m_side == cGameMode::Get().GetLocalSide());
  }
  return true;
}

bool cBuildingInstance::Deselect() {
  if (!m_selected) return true;
  // A dead building or one being removed may leave the selection even while changes are barred,
  // otherwise the list would go on holding it.
  if (!cListManager::AllowsSelectionChanges() && m_alive && !m_remove) return false;
  SetMapSelectedBuilding(-1);
  cListManager::GetInstance()->Unlink(cListManager::LIST_SELECTION, -1, this);
  m_selected = 0;
  if (cGameMode::Get().IsRunningGame()) {
    cObjectListeners::BuildingSelected(nullptr, false);
    cObjectListeners::SelectionChanged();
  }
  return true;
}

void cBuildingInstance::Draw(int32_t realTime) {
  cMapObjectActiveInstance::Draw(realTime);
  if (!m_rallyPoints.empty())
    for (const auto& line : m_rallyLines) line->Draw();
}

void cBuildingInstance::TickCooldowns() {
  // The counter is shared, so ten calls in total use up the wait, whichever buildings make them.
  // Ticks are not moved during it, so the first real step of a running cooldown subtracts the
  // skipped time as well.
  if (s_cooldownSteps < kStepsBeforeCooldowns) {
    ++s_cooldownSteps;
    return;
  }
  TickSearchSpiesCooldown();
  for (int16_t side = 0; side < 8; ++side) {
    TickSideCooldown(side, true);
    TickSideCooldown(side, false);
  }
}

void cBuildingInstance::ChangeSide(int16_t newSide, int16_t oldSide, int withFamily) {
  cMapObjectActiveInstance::ChangeSide(newSide, oldSide, withFamily);
  if (oldSide == -1) oldSide = m_side == -1 ? int16_t(8) : m_side;
  if (newSide != oldSide) {
    // Cancelled while the queue still carries its previous side, and only when the side really
    // changes.
    m_production.CancelAll();
    m_production.m_side = newSide;
  }
  if (cGameMode::Get().IsGame()) m_ai.OnSideChange(newSide, oldSide);
  if (cGameMode::Get().IsRunningEditor() && m_editorIndex != -1) {
    auto& records = cEditorScenarioData::GetInstance()->m_buildingOptions;
    // The editor's record follows the new owner. The index is checked first, as it may lie past
    // the end or point to an empty record.
    if (m_editorIndex >= 0 && static_cast<size_t>(m_editorIndex) < records.size() && records[m_editorIndex])
      records[m_editorIndex]->m_owner = newSide;
  }
  if (withFamily) {
    // Copied because the calls and scripts below may change m_attached during the loop.
    const std::vector<InstanceId> attached = m_attached;
    for (InstanceId id : attached) {
      cBuildingInstance* child = building_lookup::BuildingById(id);
      if (!child) continue;
      // Passing 1 carries the change on to the child's own attached buildings. The convert script
      // runs after it, so it finds the child already changed.
      child->ChangeSide(newSide, oldSide, 1);
      if (newSide != oldSide)
        building_lookup::RunBuildingScripts(child, cBuildingEventScripts::ON_CONVERT, child->m_id, newSide, 0, 2);
    }
  }
  if (newSide != oldSide) m_sideChangeTime = building_lookup::GameNow();
  // The garrison follows its building even when withFamily is 0.
  if (m_garrisonGroup != -1)
    if (UnitGroup* group = UnitGroupManager::GetInstance()->GetGroup(m_garrisonGroup))
      for (int16_t i = 0; i < group->GetCount(); ++i)
        if (cArmyInstance* army = group->GetUnit(i)) army->ChangeSide(newSide, oldSide, 1);
  if (cGameMode::Get().IsGame() && m_complete) ApplyTypeModifications();
}

void cBuildingInstance::TakeDamage(int32_t attackerId, int32_t amount) {
  // An invincible building skips everything below: no script, no loss of standing and no response.
  if (m_invincible) return;
  building_lookup::RunBuildingScripts(this, cBuildingEventScripts::ON_TAKEDAMAGE, m_id, attackerId, amount, 3);
  // Standing is kept on the topmost parent, so hits on any part of a family count against the same
  // value.
  cBuildingInstance* root = this;
  // The parent chain is short; the bound keeps a damaged chain from turning in a circle.
  for (int depth = 0; depth < 64 && root->m_parent != kNoInstance; ++depth) {
    cBuildingInstance* parent = building_lookup::BuildingById(root->m_parent);
    if (!parent) break;
    root = parent;
  }
  cMapObjectActiveInstance* attacker = building_lookup::ObjectById(attackerId);
  // Only side 8 buildings keep this score, and only against sides 0..7, which index m_disposition.
  // Damage of 1 or less costs no standing.
  if (m_side == 8 && amount > 1 && attacker && attacker->m_side >= 0 && attacker->m_side < 8) {
    int32_t& standing = root->m_disposition[attacker->m_side];
    // Standing falls fast while high and slowly when low: 20 goes to 12, then 4, then 3.
    standing -= standing < 6 ? 1 : 8;
  }
  // The response is started before the damage is applied, and not for hits from the building's own
  // side.
  if (attacker && attacker->m_side != m_side) m_ai.RespondToEnemy(this, attackerId, nullptr, true);
  cMapObjectActiveInstance::TakeDamage(attackerId, amount);
}
