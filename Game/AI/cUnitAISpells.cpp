// The unit AI's choice of spells to cast at what it sees: each spell the unit may cast now is
// scored, by its own script or by what it would do here, and the best that can be cast is.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/AI/cUnitAI.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/GameData/SpellManager.h"

namespace {

struct SpellCandidate {
  double score;
  int32_t spell;
};

// Spells are cast only from this score on: a spell with nothing to do here scores 1.
constexpr double kCastThreshold = 2.0;
constexpr double kHealScore = 20.0;
constexpr double kAreaShare = 0.5;
constexpr int16_t kHealOrderRange = 4;

const cMapObjectActiveInstance* FindUnit(InstanceId id) {
  return cActiveObjectInstanceManager::GetInstance()->GetObject(id);
}

// A script may delete the caster: whether it is still the object of its id.
bool Present(InstanceId id, const cArmyInstance* army) { return FindUnit(id) == army; }

int32_t CountWithin(const VectorDynArray<int32_t>& list, GridPos centre, int32_t range) {
  int32_t n = 0;
  for (int i = 0; i < list.size(); ++i)
    if (const cMapObjectActiveInstance* o = FindUnit(list[i])) {
      const int64_t dx = o->m_gridPos.x - centre.x, dy = o->m_gridPos.y - centre.y;
      n += int64_t(range) * range >= dx * dx + dy * dy ? 1 : 0;
    }
  return n;
}

// The first member of the army's taskforce, when its side's computer player has one for it.
cArmyInstance* TaskforceMember(const cArmyInstance& army) {
  const cAIPlayer* player = SideManager::GetAIPlayer(army.m_side);
  const cAITaskforce* taskforce = player ? player->m_military.GetTaskforce(army.GetTaskforceId()) : nullptr;
  return taskforce && taskforce->HasUnits() ? taskforce->GetFirstUnit() : nullptr;
}

// The candidates of the think under way, kept from think to think; a think that a scoring
// script starts uses the second.
std::vector<SpellCandidate>& CandidateStore(int depth) {
  static std::vector<SpellCandidate> stores[2];
  return stores[depth];
}

}  // namespace

void cUnitAI::ConsiderSpells(cVisibleUnits* seen) {
  static int s_depth = 0;
  cArmyInstance* const army = m_owner;
  if (!seen || !army || !army->m_type || !army->IsComputerControlled()) return;
  const cOrder* first = army->m_orders.Front();
  if (army->GetAction().action == ACTION_CASTING || (first && first->m_type == ORDER_CAST_SPELL)) return;
  const VectorDynArray<cTypeSpell>& offered = army->m_type->m_spells;
  if (offered.empty() || s_depth > 1) return;

  const InstanceId self = army->m_id;
  const int16_t side = army->m_side;
  const int32_t attitude = m_attitude;
  SpellManager* spells = SpellManager::GetInstance();
  const cArmyInstance* member = TaskforceMember(*army);
  const int32_t power = static_cast<int32_t>(army->m_stats.m_power);
  const bool sideTest = !(side == 8 && army->m_guardedStoneId != kNoInstance);
  InstanceId healTarget = kNoInstance;

  std::vector<SpellCandidate>& candidates = CandidateStore(s_depth);
  candidates.clear();
  // The type's list is read by position and its size again each time: a script may change it.
  for (int i = 0; i < army->m_type->m_spells.size(); ++i) {
    const cTypeSpell entry = army->m_type->m_spells[i];
    const uint32_t bit = side >= 0 && side < 32 ? 1u << side : 0u;
    if (sideTest && !(static_cast<uint32_t>(entry.availableAtStart) & bit) &&
        !spells->SideCanCastSpell(entry.spellId, side))
      continue;
    if (spells->UnitCanCastSpell(entry.spellId, self) != 1 || !Present(self, army)) {
      if (!Present(self, army)) return;
      continue;
    }
    const cSpellDefinition* spell = spells->GetSpell(entry.spellId);
    if (!spell || power < spell->PowerCost) continue;
    double score = 1.0;
    if (spell->CastPriority.IsEmpty()) {
      if ((spell->SpellFlags & SpellFlag_Heal) && member &&
          member->m_stats.m_life < static_cast<float>(member->m_stats.m_maxLife[cObjectStats::FINAL] / 2)) {
        score = kHealScore;
        healTarget = member->m_id;
      }
      const VectorDynArray<int32_t>& list =
          (spell->SpellFlags & SpellFlag_Defensive) ? seen->m_friends : seen->m_enemies;
      if (spell->SpellFlags & SpellFlag_Area) score += kAreaShare * CountWithin(list, army->m_gridPos, spell->Range);
      if ((spell->SpellFlags & SpellFlag_Offensive) && !seen->m_enemies.empty() && attitude == ubsAGRESSIVE)
        score += spell->Level;
    } else {
      // The script may register spells and so move the table: it runs on a copy.
      ScriptCall priority = spell->CastPriority;
      ++s_depth;
      score = priority
                  .Call(ScriptValue(self), ScriptValue(static_cast<int32_t>(army->m_gridPos.x)),
                        ScriptValue(static_cast<int32_t>(army->m_gridPos.y)))
                  .GetNumber();
      --s_depth;
      if (!Present(self, army)) return;
      if (!std::isfinite(score)) score = 0.0;
    }
    candidates.push_back({score, entry.spellId});
  }

  std::sort(candidates.begin(), candidates.end(), [](const SpellCandidate& a, const SpellCandidate& b) {
    return a.score != b.score ? a.score > b.score : a.spell > b.spell;
  });
  for (const SpellCandidate& c : candidates) {
    if (c.score < kCastThreshold) return;
    if (healTarget != kNoInstance) {
      army->QueueSpellCastOrder(healTarget, cOrderQueue::ADD_FRONT, static_cast<int16_t>(c.spell), kHealOrderRange,
                                false, false);
      return;
    }
    const cSpellDefinition* spell = spells->GetSpell(c.spell);
    if (!spell) continue;
    GridPos target = army->m_gridPos;
    if (spell->SpellFlags & SpellFlag_Directed) {
      const VectorDynArray<int32_t>& list =
          (spell->SpellFlags & SpellFlag_Defensive) ? seen->m_friends : seen->m_enemies;
      const cMapObjectActiveInstance* aim = list.empty() ? nullptr : FindUnit(list[0]);
      if (!aim) continue;
      target = aim->m_gridPos;
    }
    const int32_t verdict = spells->CanCastSpellAt(c.spell, self, target.Packed());
    if (!Present(self, army)) return;
    if (verdict == 1) {
      spells->CastSpell(c.spell, self, target.Packed());
      return;
    }
  }
}
