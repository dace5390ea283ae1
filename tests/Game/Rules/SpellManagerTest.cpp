/*
 * Checks how SpellManager hands out ids and finds spells by name, and how a cSpellDefinition
 * starts out and cuts long names. The tests register spells through Add, which goes to the one
 * shared instance, so ids count up from 0 within a test. TearDown destroys that instance, and
 * without this the next test would not start again at 0.
 */
#include "Game/GameData/SpellManager.h"

#include <gtest/gtest.h>

#include <string>

namespace QM_FILE_LOCAL {

class SpellManagerTest : public ::testing::Test {
protected:
  void TearDown() override { SpellManager::DestroyInstance(); }
  static int32_t Add(const std::string& name) {
    cSpellDefinition spell;
    spell.SetName(name.c_str());
    return SpellManager::GetInstance()->AddSpell(spell);
  }
};

TEST_F(SpellManagerTest, SpellsAreNumberedInRegistrationOrderAndFoundByExactName) {
  SpellManager* spells = SpellManager::GetInstance();
  EXPECT_EQ(Add("Mire Bloom"), 0);
  EXPECT_EQ(Add("Copper Rain"), 1);
  EXPECT_EQ(Add("Mire Bloom"), 2);
  EXPECT_EQ(spells->LookupSpellIdFromName("Copper Rain"), 1);
  EXPECT_EQ(spells->LookupSpellIdFromName("Mire Bloom"), 0) << "the first of two of one name";
  EXPECT_EQ(spells->LookupSpellIdFromName("copper rain"), -1);
  EXPECT_EQ(spells->LookupSpellIdFromName(""), -1);
  EXPECT_EQ(spells->LookupSpellIdFromName(nullptr), -1);
  for (int32_t id : {-1, 3, 1000}) {
    EXPECT_EQ(spells->GetSpell(id), nullptr) << id;
    EXPECT_EQ(spells->GetSpellName(id), nullptr) << id;
  }
  EXPECT_EQ(std::string(spells->GetSpellName(1)), "Copper Rain");
  // Clear drops the names along with the spells, so an id or name found a moment ago now gives
  // null and -1.
  spells->Clear();
  EXPECT_EQ(spells->GetSpell(0), nullptr);
  EXPECT_EQ(spells->LookupSpellIdFromName("Copper Rain"), -1);
}

TEST_F(SpellManagerTest, ADefaultSpellTakesItsStatedDefaultsAndLongNamesAreCut) {
  const cSpellDefinition spell;
  EXPECT_FLOAT_EQ(spell.ResearchTime, 15.0f);
  EXPECT_EQ(spell.Name[0], '\0');
  EXPECT_EQ(spell.SpellFlags, 0);
  EXPECT_TRUE(spell.OnActivateFunc.IsEmpty());
  EXPECT_EQ(spell.ResearchCost.m_owner, -1);

  const std::string longName(300, 'n');
  Add(longName);
  // The stored name keeps 255 of the 300 characters. Lookup does not cut its argument, so the full
  // name no longer matches, while the cut one finds spell 0.
  EXPECT_EQ(std::string(SpellManager::GetInstance()->GetSpellName(0)), std::string(255, 'n'));
  EXPECT_EQ(SpellManager::GetInstance()->LookupSpellIdFromName(longName.c_str()), -1);
  EXPECT_EQ(SpellManager::GetInstance()->LookupSpellIdFromName(std::string(255, 'n').c_str()), 0);
  cSpellDefinition animated;
  animated.SetAnimName(std::string(100, 'a').c_str());
  EXPECT_EQ(std::string(animated.AnimName), std::string(79, 'a'));
}

}  // namespace QM_FILE_LOCAL
