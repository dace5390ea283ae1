#include "Game/Armies/cSpellCastOrder.h"

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/SpellManager.h"

bool cSpellCastOrder::CheckState() {
  if (m_targetId == -1 || m_owner->m_action.action == ACTION_CASTING) return true;
  cMapObjectActiveInstance* target = PresentTarget(m_targetId);
  if (!target) {
    DeveloperLine("DEBUG: cSpellCastOrder::CheckState unit%d target gone. removing order\n", m_owner->m_id);
    WakeOwnerAI();
    return true;
  }
  bool finished = false;
  if (LeaveBuildingStep(finished)) return finished;
  FirstCheck();
  if (!target->IsWithinRange(m_owner->m_id, m_range)) return ApproachStep(target->m_gridPos);
  // A spell the level does not know may yet be registered: the order waits.
  const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(m_spellId);
  if (!spell) return false;
  const GridPos cell = (spell->SpellFlags & SpellFlag_Directed) ? target->m_gridPos : m_owner->m_gridPos;
  if (CanCastAt(m_spellId, cell) != 1) return true;
  // The order ends at its next check, once the army has started casting.
  CastAt(m_spellId, cell);
  return false;
}

int32_t cSpellCastOrder::CanCastAt(int32_t spellId, GridPos cell) const {
  return SpellManager::GetInstance()->CanCastSpellAt(spellId, m_owner->m_id, cell.Packed());
}

void cSpellCastOrder::CastAt(int32_t spellId, GridPos cell) const {
  SpellManager::GetInstance()->CastSpell(spellId, m_owner->m_id, cell.Packed());
}
