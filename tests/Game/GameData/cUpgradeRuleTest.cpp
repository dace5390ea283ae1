/*
 * These tests check which upgrade rules a building type offers to a side. Type builds a lair or
 * portal with the rules in place, UpgradeRuleSide describes the side without any scenario, and the
 * selected rules are compared by index. SelectUpgradeRules weighs the rules against each other,
 * while SelectUpgradeRule judges one rule on its own, so the two can disagree about a generic
 * rule.
 */
#include "Game/GameData/cUpgradeRule.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "Game/GameData/cLair.h"
#include "Game/GameData/cPortal.h"

namespace QM_FILE_LOCAL {

// Short form of a rule for the tables below. A civ of -1 makes it generic.
struct Rule {
  int32_t race;
  int32_t civ;
  std::vector<int32_t> targets;
};

cUpgradeRule Make(const Rule& r, int32_t index) {
  cUpgradeRule rule = {};
  rule.race = r.race;
  rule.civOrRealm = r.civ;
  rule.targetCount = static_cast<int32_t>(r.targets.size());
  // The targets go into the rule's own array with their number kept beside it, so a test list must
  // not be longer than that array.
  for (size_t i = 0; i < r.targets.size(); ++i) rule.targets[i] = r.targets[i];
  rule.index = index;
  return rule;
}

std::unique_ptr<cBuilding> Type(bool portal, std::initializer_list<Rule> rules) {
  cMapObjectBase base;
  base.name = "hall";
  std::unique_ptr<cBuilding> type;
  if (portal)
    type.reset(new cPortal(4, cBuildingValues(), cPortalValues(), cObjectTypeStats(), base, cPortraitRecord(),
                           cTypeRequirements()));
  else
    type.reset(new cLair(1, cBuildingValues(), cLairValues(), cObjectTypeStats(), base, cPortraitRecord(),
                         cTypeRequirements(), cBuildingAiIds()));
  int32_t index = 0;
  // The index is the place in the list, so the expected numbers in the tables refer to the order
  // in which the rules are written.
  for (const Rule& r : rules) type->m_upgradeRules.push_back(Make(r, index++));
  return type;
}

std::vector<int32_t> Indices(const std::vector<const cUpgradeRule*>& rules) {
  std::vector<int32_t> out;
  for (const cUpgradeRule* r : rules) out.push_back(r->index);
  return out;
}

// The side: mortal civilisation 2, research unlocked type 50.
TEST(UpgradeRuleSelection, PicksTheSidesRulesAsTheRulesSay) {
  // Of the targets 50 to 53 only 50 is unlocked. The portal rows still accept 51, 52 and 53, which
  // shows that portals do not ask for an unlock, not even when they fall back to the generic rule.
  const std::vector<int32_t> unlocked = {50};
  const struct {
    const char* what;
    bool portal;
    int32_t race;
    bool portalAvailable;
    std::initializer_list<Rule> rules;
    std::vector<int32_t> expected;
  } cases[] = {
      {"the civilisation's rule wins over the generic one", false, 0, true, {{0, -1, {10}}, {0, 2, {11}}}, {1}},
      {"only other civilisations: the generic rule", false, 0, true, {{0, 3, {10}}, {0, -1, {11}}, {0, 4, {12}}}, {1}},
      {"other race is skipped", false, 0, true, {{1, 2, {50}}, {0, 2, {11}}}, {1}},
      {"a repeated single target is dropped", false, 0, true, {{0, 2, {7}}, {0, 2, {7}}}, {0}},
      {"repeats apart are both kept", false, 0, true, {{0, 2, {7}}, {0, 2, {8}}, {0, 2, {7}}}, {0, 1, 2}},
      {"two targets are no repeat", false, 0, true, {{0, 2, {7, 9}}, {0, 2, {7, 9}}}, {0, 1}},
      {"a demon rule needs its target unlocked", false, 1, true, {{1, 2, {51}}, {1, 2, {50}}}, {1}},
      {"a mortal rule needs no unlock", false, 0, true, {{0, 2, {51}}}, {0}},
      {"a demon rule without targets never passes", false, 1, true, {{1, 2, {}}}, {}},
      {"a portal takes every realm of the race", true, 1, true, {{1, 5, {51}}, {1, 6, {52}}, {1, -1, {53}}}, {0, 1}},
      {"an unavailable portal falls back to generic", true, 1, false, {{1, 5, {51}}, {1, -1, {53}}}, {1}},
      {"no rules", false, 0, true, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<cBuilding> type = Type(c.portal, c.rules);
    UpgradeRuleSide side;
    side.race = c.race;
    side.civOrRealm = 2;
    // The side only points to this list, so the list must outlive the selection.
    side.unlocked = &unlocked;
    side.portalAvailable = c.portalAvailable;
    EXPECT_EQ(Indices(SelectUpgradeRules(*type, side)), c.expected);
  }
}

TEST(UpgradeRuleSelection, OneRuleByIndex) {
  std::unique_ptr<cBuilding> type = Type(false, {{0, 3, {10}}, {0, -1, {11}}, {0, 2, {12}}, {1, 2, {13}}});
  // The race is left at its default, which acts as mortal here: rules of race 0 pass and the one
  // of race 1 is refused.
  UpgradeRuleSide side;
  side.civOrRealm = 2;
  EXPECT_EQ(SelectUpgradeRule(*type, side, 0), nullptr) << "another civilisation's";
  ASSERT_NE(SelectUpgradeRule(*type, side, 1), nullptr);
  // Asked for by index, the generic rule is granted although rule 2 fits the side's own
  // civilisation. In a selection over the whole list, that rule would have pushed it out.
  EXPECT_EQ(SelectUpgradeRule(*type, side, 1)->targets[0], 11) << "generic";
  EXPECT_EQ(SelectUpgradeRule(*type, side, 2)->targets[0], 12);
  EXPECT_EQ(SelectUpgradeRule(*type, side, 3), nullptr) << "another race";
  EXPECT_EQ(SelectUpgradeRule(*type, side, 9), nullptr) << "past the end";
  EXPECT_TRUE(type->GetUpgradeRules(8).empty()) << "neutral is no side to choose for";
  // Rule 1 is generic and exists, so the null comes from the side -1 and not from the index.
  EXPECT_EQ(type->GetUpgradeRule(-1, 1), nullptr);
}

}  // namespace QM_FILE_LOCAL
