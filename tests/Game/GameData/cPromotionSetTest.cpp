/*
 * Small XML fragments are written as the game data file and loaded through cActiveObjectManager,
 * and the tests then check what the registry made of them. Sets are stored in reading order and
 * found by exact name as an index, which GetPromotionSet turns into the set. GetLevelEntry then
 * gives the cost of the first entry at or above a level. Armies keep only the index of their set,
 * along with spells, level displays and selection values that are narrowed to the width of their
 * fields.
 */
#include "Game/GameData/cPromotionSet.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/GameData/SpellManager.h"
#include "GameDataLoadFixture.h"

namespace QM_FILE_LOCAL {

class PromotionSetTest : public GameDataLoadFixture {
protected:
  // The spell list goes before the base teardown. Spells left over from one test would shift the
  // ids that the next one expects.
  void TearDown() override {
    SpellManager::DestroyInstance();
    GameDataLoadFixture::TearDown();
  }
  // The id of a spell is its place in the order of adding, so callers fix the ids by the order of
  // their calls.
  static void AddSpell(const char* name) {
    cSpellDefinition spell;
    spell.SetName(name);
    SpellManager::GetInstance()->AddSpell(spell);
  }
};

const char* const kSets = R"(
  <Promotion name="steps" callback="OnPromote">
    <levelup level="1" cost_gold="10" cost_souls="1"/>
    <levelup level="3" cost_gold="30" cost_food="5" cost_reputation="2" cost_blood="4" cost_stone="6"/>
    <levelup level="5" cost_gold="50"/>
  </Promotion>
  <Promotion name="empty"/>
  <Promotion name="steps"><levelup level="9"/></Promotion>)";

TEST_F(PromotionSetTest, SetsAreReadInOrderAndLevelsFoundAtOrAboveTheAskedLevel) {
  WriteGameData(kSets);
  cActiveObjectManager* registry = Load();
  // The second "steps" set is stored too, at index 2, though a lookup by name stops at index 0.
  ASSERT_EQ(registry->m_promotionSetCount, 3);
  EXPECT_EQ(registry->FindPromotionSet("steps"), 0) << "the first of two sets of one name";
  EXPECT_EQ(registry->FindPromotionSet("empty"), 1);
  EXPECT_EQ(registry->FindPromotionSet("Steps"), -1);
  EXPECT_EQ(registry->FindPromotionSet(nullptr), -1);
  const cPromotionSet* set = registry->GetPromotionSet(0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(std::string(set->callback.GetText()), "OnPromote");
  EXPECT_EQ(set->levelCount, 3);
  struct Case {
    int16_t level;
    float gold;  // -1: no entry
  };
  // With entries at 1, 3 and 5, level 2 takes the entry of level 3 (30 gold) and -4 takes that of
  // level 1. Level 6 lies above the last entry and has none.
  const Case cases[] = {{-4, 10}, {0, 10}, {1, 10}, {2, 30}, {3, 30}, {4, 50}, {5, 50}, {6, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const cResourceAmounts* cost = set->GetLevelEntry(c.level);
    if (c.gold < 0) {
      EXPECT_EQ(cost, nullptr);
      continue;
    }
    ASSERT_NE(cost, nullptr);
    EXPECT_FLOAT_EQ(cost->m_amount[cResourceAmounts::GOLD], c.gold);
  }
  // The arguments run food, gold, reputation, blood, souls, stone. The entry names no cost_souls,
  // so that amount stays 0.
  EXPECT_TRUE(*set->GetLevelEntry(3) == cResourceAmounts(5, 30, 2, 4, 0, 6));
  // Equality ignores the owner, so it needs its own check. A cost belongs to no side.
  EXPECT_EQ(set->GetLevelEntry(3)->m_owner, -1);
  EXPECT_EQ(registry->GetPromotionSet(1)->GetLevelEntry(0), nullptr);
  EXPECT_EQ(registry->GetPromotionSet(3), nullptr);
}

TEST_F(PromotionSetTest, TheSetsOfAGameDataFileAreReadOnceAndAFileThatCannotBeReadGivesNone) {
  WriteGameData(kSets);
  cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  registry->LoadPromotionSets();
  ASSERT_EQ(registry->m_promotionSetCount, 3);
  WriteGameData(R"(<Promotion name="other"/>)");
  registry->LoadPromotionSets();
  EXPECT_EQ(registry->m_promotionSetCount, 3) << "the same path is not read again";

  // What has been read is remembered by the instance, so only a new one tries the path again.
  cActiveObjectManager::DestroyInstance();
  // The temporary stream closes at the end of this statement, so the broken text is on disk before
  // the load. The element is cut off inside an attribute.
  std::ofstream("Assets/GameData.xml") << "<GameData><Promotion name=";
  win32::ClearPathCache();
  registry = cActiveObjectManager::GetInstance();
  registry->LoadPromotionSets();
  EXPECT_EQ(registry->m_promotionSetCount, 0);
  EXPECT_EQ(registry->FindPromotionSet("other"), -1);
}

TEST_F(PromotionSetTest, ArmiesReadTheirSpellsPromotionLevelDisplaysAndSelectionMarker) {
  // Bolt becomes 0 and Mend 1. The army lists Mend first, which shows that m_spells keeps the XML
  // order and not the id order.
  AddSpell("Bolt");
  AddSpell("Mend");
  WriteGameData(std::string(kSets) + R"(
    <ArmyDisplay name="small" id="40"/><ArmyDisplay name="large" id="41"/>
    <Army name="a" id="1" race="mortal" size="small" promotion="empty" selection_radius="70000"
          selection_offsetx="1.5" selection_offsetz="-2">
      <flags/>
      <spell name="Mend" require_level="258"/>
      <spell name="Bolt" available_at_start="0"/>
      <spell name="Nothing" available_at_start="2"/>
      <display armydisplay="large" level="3"/>
      <display armydisplay="none" level="65541"/>
      <display level="2"/>
    </Army>
    <Army name="b" id="2" race="mortal" size="small" promotion="unknown"><flags/></Army>
    <Lair name="l" id="3" realm="r" selection_radius="9"><flags/></Lair>)");
  cActiveObjectManager* registry = Load();
  const auto* a = dynamic_cast<const cArmy*>(registry->GetType("a"));
  const auto* b = dynamic_cast<const cArmy*>(registry->GetType("b"));
  const auto* lair = dynamic_cast<const cMapObjectActive*>(registry->GetType("l"));
  ASSERT_TRUE(a && b && lair);
  ASSERT_EQ(a->m_spells.size(), 3);
  EXPECT_EQ(a->m_spells[0].spellId, 1);
  EXPECT_EQ(a->m_spells[0].availableAtStart, -1);
  // 258 is 0x102, and its low byte is 2.
  EXPECT_EQ(a->m_spells[0].requireLevel, 2);  // the low byte
  EXPECT_EQ(a->m_spells[1].spellId, 0);
  EXPECT_EQ(a->m_spells[1].availableAtStart, 0);
  // A spell with an unknown name keeps its entry with id -1, which is why the size above is 3. Its
  // available_at_start of 2 reads as -1, just like the missing attribute of the first spell.
  EXPECT_EQ(a->m_spells[2].spellId, -1);
  EXPECT_EQ(a->m_spells[2].availableAtStart, -1);

  EXPECT_EQ(a->m_promotionSet, 1);
  EXPECT_EQ(b->m_promotionSet, -1);
  ASSERT_EQ(a->m_levelDisplayCount, 3);
  ASSERT_EQ(a->m_levelDisplays.size(), 3);
  // The display id sits in the high 16 bits and the level in the low 16. In the next entry 65541
  // is 65536 + 5, so 5 is left.
  EXPECT_EQ(a->m_levelDisplays[0], 41 << 16 | 3);
  EXPECT_EQ(a->m_levelDisplays[1], 5) << "no display: id 0, and the low 16 bits of the level";
  EXPECT_EQ(a->m_levelDisplays[2], 2);

  // 70000 - 65536 = 4464 is what fits in the 16-bit field.
  EXPECT_EQ(a->m_selectionRadius, static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_FLOAT_EQ(a->m_selectionOffset[0], 1.5f);
  EXPECT_FLOAT_EQ(a->m_selectionOffset[1], 0.0f);
  EXPECT_FLOAT_EQ(a->m_selectionOffset[2], -2.0f);
  EXPECT_EQ(lair->m_selectionRadius, 9);
}

TEST_F(PromotionSetTest, TheDemoArmiesNameTheirPromotionSets) {
  UseDemoGameData();
  cActiveObjectManager* registry = Load();
  EXPECT_EQ(gamedata::ErrorCount(), 0) << gamedata::LastError();
  for (const char* name : {"standard_levelup", "standard_greater_levelup", "demon_levelup"}) {
    SCOPED_TRACE(name);
    const int16_t index = registry->FindPromotionSet(name);
    ASSERT_GE(index, 0);
    EXPECT_NE(registry->GetPromotionSet(index)->GetLevelEntry(1), nullptr);
  }
  const auto* spearman = dynamic_cast<const cArmy*>(registry->GetType("fen_spearman"));
  const auto* behemoth = dynamic_cast<const cArmy*>(registry->GetType("tw_behemoth"));
  ASSERT_TRUE(spearman && behemoth);
  // Both sides go through the name, so the demo data may reorder its sets without breaking this.
  EXPECT_EQ(spearman->m_promotionSet, registry->FindPromotionSet("standard_levelup"));
  EXPECT_EQ(behemoth->m_promotionSet, registry->FindPromotionSet("demon_levelup"));
}

}  // namespace QM_FILE_LOCAL
