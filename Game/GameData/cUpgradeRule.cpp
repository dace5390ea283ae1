/*
 * Chooses which upgrade rules of a building type apply to a side. GetUpgradeRules and
 * GetUpgradeRule gather the side's race, civilisation, unlocks and portal availability through
 * SideOf, then hand that view to the selection functions. The returned pointers lead into the
 * type's own rule list, so they hold only while that list is unchanged.
 */
#include "Game/GameData/cUpgradeRule.h"

#include <algorithm>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {
bool IsPortal(const cBuilding& type) { return type.m_buildingKind == BUILDING_KIND_PORTAL; }
bool Unlocked(const UpgradeRuleSide& side, int32_t typeId) {
  return side.unlocked && std::find(side.unlocked->begin(), side.unlocked->end(), typeId) != side.unlocked->end();
}
}  // namespace

std::vector<const cUpgradeRule*> SelectUpgradeRules(const cBuilding& type, const UpgradeRuleSide& side) {
  const bool portal = IsPortal(type);
  std::vector<const cUpgradeRule*> generic, specific;
  for (const cUpgradeRule& rule : type.m_upgradeRules) {
    if (rule.race != side.race) continue;
    // Generic rules are set aside and used only when no specific rule qualifies.
    if (rule.civOrRealm == -1) {
      generic.push_back(&rule);
      continue;
    }
    // Portals accept rules of any civilisation or realm, but only while the portal type is
    // available to the side.
    if (rule.civOrRealm != side.civOrRealm && !portal) continue;
    if (portal && !side.portalAvailable) continue;
    // A demon rule needs its first target unlocked by research; a rule without targets has none.
    if (rule.race == 1 && !portal && (rule.targetCount < 1 || !Unlocked(side, rule.targets[0]))) continue;
    specific.push_back(&rule);
  }
  if (specific.empty()) specific = generic;
  std::vector<const cUpgradeRule*> kept;
  for (const cUpgradeRule* rule : specific) {
    const cUpgradeRule* last = kept.empty() ? nullptr : kept.back();
    // Drops a single-target rule only when the rule kept just before it has the same target:
    // targets 7, 7, 9, 7 become 7, 9, 7.
    if (last && last->targetCount == 1 && rule->targetCount == 1 && last->targets[0] == rule->targets[0]) continue;
    kept.push_back(rule);
  }
  return kept;
}

// Looks up one rule by its index. A specific match wins at once, even after a generic one was
// seen; otherwise the last generic match is returned, or null. Unlocks and portal availability are
// not consulted here.
const cUpgradeRule* SelectUpgradeRule(const cBuilding& type, const UpgradeRuleSide& side, int16_t index) {
  const bool portal = IsPortal(type);
  const cUpgradeRule* generic = nullptr;
  for (const cUpgradeRule& rule : type.m_upgradeRules) {
    if (rule.race != side.race || rule.index != index) continue;
    if (rule.civOrRealm != side.civOrRealm && !portal && rule.civOrRealm != -1) continue;
    if (rule.civOrRealm != -1) return &rule;
    generic = &rule;
  }
  return generic;
}

namespace {
// The side's part of the choice; false for a side outside 0..7 or without a record.
bool SideOf(const cBuilding& type, int16_t index, UpgradeRuleSide* out) {
  if (index < 0 || index > 7) return false;
  const cGameSide* side = cGameScenarioData::SideInGame(index);
  if (!side) return false;
  out->race = side->m_race;
  out->civOrRealm = side->m_civilisation;
  out->unlocked = &side->m_unlockIds;
  // Types other than portals count as available without asking the manager.
  out->portalAvailable =
      !IsPortal(type) || cActiveObjectManager::GetInstance()->IsTypeAvailableForSide(index, type.m_id);
  return true;
}
}  // namespace

std::vector<const cUpgradeRule*> cBuilding::GetUpgradeRules(int16_t side) const {
  UpgradeRuleSide view;
  // An invalid side yields an empty list here and null in GetUpgradeRule.
  if (!SideOf(*this, side, &view)) return {};
  return SelectUpgradeRules(*this, view);
}

const cUpgradeRule* cBuilding::GetUpgradeRule(int16_t side, int16_t index) const {
  UpgradeRuleSide view;
  if (!SideOf(*this, side, &view)) return nullptr;
  return SelectUpgradeRule(*this, view, index);
}
