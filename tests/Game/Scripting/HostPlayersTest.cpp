// Telling computer from human players, and each side's objectives as scripts keep them.
#include <cstdint>
#include <string>

#include "Game/Hud/cDamageDisplayManager.h"
#include "Game/Rules/cObjectivesManager.h"
#include "Game/Scenario/cGameSide.h"
#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

using HostPlayersTest = HostAPIFixture;

// Side 8 counts as a computer player without being set up here, while side 6 is neither kind. The
// id 65544 is 65536 + 8: cut to 16 bits it would pass for side 8, so it must give nil.
TEST_F(HostPlayersTest, ComputerAndHumanPlayers) {
  cGameScenarioData::GetInstance()->GetGameSide(0)->m_controller = cSide::kHuman;
  cGameScenarioData::GetInstance()->GetGameSide(1)->m_controller = cSide::kComputer;
  // 1 or nil.
  script_globals::ExpectAnswers({
      {"HOST_IS_AI(8)", 1},
      {"HOST_IS_HUMANPLAYER(8)", -1},
      {"HOST_IS_AI(1)", 1},
      {"HOST_IS_HUMANPLAYER(1)", -1},
      {"HOST_IS_AI(0)", -1},
      {"HOST_IS_HUMANPLAYER(0)", 1},
      {"HOST_IS_AI(6)", -1},
      {"HOST_IS_HUMANPLAYER(6)", -1},
      {"HOST_IS_AI(65544)", -1},
  });
}

TEST_F(HostPlayersTest, ObjectivesKeepTheirValuesAndStates) {
  // A fresh manager: nothing another test left behind.
  cObjectivesManager::DestroyInstance();
  cObjectivesManager::Create();
  cObjectivesManager* objectives = cObjectivesManager::GetInstance();
  // The calls cover a given value, a missing one and one that is no number, then the same id added
  // twice on side 1. The id 65543 is 65536 + 7 and would become a third entry with id 7 if it were
  // narrowed.
  ASSERT_TRUE(
      Run("HOST_ADD_SECONDARY_OBJECTIVE(0, 3, '[TAG]', 80) HOST_ADD_SECONDARY_OBJECTIVE(0, 4, 'plain')\n"
          "HOST_ADD_SECONDARY_OBJECTIVE(0, 5, 'odd', 'x') HOST_ADD_SECONDARY_OBJECTIVE(8, 6, 'none')\n"
          "HOST_ADD_PRIMARY_OBJECTIVE(1, 7, 'a') HOST_ADD_PRIMARY_OBJECTIVE(1, 7, 'b')\n"
          "HOST_ADD_PRIMARY_OBJECTIVE(1, 65543, 'wide') HOST_ADD_LOSS_CONDITION(1, 2, 'lose')\n"
          "HOST_SET_PRIMARY_OBJECTIVE_STATE(1, 7, 1) HOST_SET_LOSS_CONDITION_STATE(1, 2, 4)"));
  const std::vector<cObjective>& secondary = *objectives->Secondary(0);
  ASSERT_EQ(secondary.size(), 3u);
  EXPECT_EQ(secondary[0].m_id, 3);
  EXPECT_EQ(secondary[0].m_points, 80);
  EXPECT_EQ(secondary[0].m_type, OBJECTIVE_SCRIPT);
  EXPECT_EQ(std::string(secondary[0].m_text.GetText()), "[TAG]");
  EXPECT_EQ(secondary[1].m_points, 50) << "without a value";
  EXPECT_EQ(secondary[2].m_points, 50) << "a value that is no number";
  // This refers to the manager's own list, not to a copy, so its entries show the states the
  // script has set.
  const std::vector<cObjective>& primary = *objectives->Primary(1);
  ASSERT_EQ(primary.size(), 2u) << "an id outside 16 bits adds nothing";
  EXPECT_EQ(primary[0].m_state, 1);
  EXPECT_EQ(primary[1].m_state, 1) << "every entry with the id changes";
  EXPECT_EQ((*objectives->Loss(1))[0].m_state, 4);
  // Changing a state and removing differ on duplicates: both entries with id 7 took state 1, but
  // one removal takes just 'a' and leaves 'b'. Removing loss condition 9, which was never added,
  // leaves number 2 in place.
  ASSERT_TRUE(Run("HOST_REMOVE_PRIMARY_OBJECTIVE(1, 7) HOST_REMOVE_LOSS_CONDITION(1, 9)"));
  ASSERT_EQ(objectives->Primary(1)->size(), 1u) << "only the first with the id goes";
  EXPECT_EQ(std::string((*objectives->Primary(1))[0].m_text.GetText()), "b");
  EXPECT_EQ(objectives->Loss(1)->size(), 1u);
  // The manager outlives the test, so it is destroyed here to keep these objectives from the next
  // one.
  cObjectivesManager::DestroyInstance();
}

// The values go only into a saved game's own block, written and read by the loader's hooks.
TEST_F(HostPlayersTest, SavedValuesOutsideTheHooksWriteNothingAndReadZero) {
  // Were the saved values merely held in memory, the loads would return 7 and 2.5 instead of 0.
  ASSERT_TRUE(Run("HOST_SAVE_INT(7) HOST_SAVE_FLOAT(2.5) i = HOST_LOAD_INT() f = HOST_LOAD_FLOAT()"));
  EXPECT_EQ(Number("i"), 0.0);
  EXPECT_EQ(Number("f"), 0.0);
}

// Script texts come with the data: their places are filled with the values given, places with no
// value and unknown ones show nothing, and what comes back fits a line of the HUD.
TEST_F(HostPlayersTest, FormattedTextsFillOnlyTheirPlacesAndStayWithinALine) {
  const struct {
    const char* call;
    const char* text;
  } cases[] = {
      {"HOST_TXT_SPRINTF('Level %d', 3)", "Level 3"}, {"HOST_TXT_SPRINTF('No places', 3)", "No places"},
      {"HOST_TXT_SPRINTF('Level %d')", "Level "},     {"HOST_TXT_SPRINTF('%s%n%x%99999d', 5)", "5"},
      {"HOST_TXT_SPRINTF('%d and %d', 5)", "5 and "},
  };
  // In the fourth case %s, %n and %x vanish without using up the value, so the 5 still reaches the
  // last place, and its width of 99999 is ignored instead of padding the text.
  for (const auto& c : cases) {
    ASSERT_TRUE(Run(std::string("v = ") + c.call));
    EXPECT_EQ(Text("v"), c.text) << c.call;
  }
  ASSERT_TRUE(Run("v = HOST_TXT_SPRINTF(12)"));
  EXPECT_EQ(Tag("v"), LUA_TNIL) << "a number is no tag";
  // The format is 400 characters long and has no places, so the cut to 255 applies to plain text
  // as well.
  ASSERT_TRUE(Run("v = HOST_TXT_SPRINTF(strrep('ab', 200), 1)"));
  EXPECT_EQ(Text("v").size(), 255u);
}

// Zero takes a plus sign, and a kind without a word leaves out the brackets and the space before
// them.
TEST(DamageDisplayText, ShowsTheSignTheSizeAndTheKindsWord) {
  EXPECT_EQ(cDamageDisplayManager::DisplayText(1, -25), "-25 [D_GOLD]");
  EXPECT_EQ(cDamageDisplayManager::DisplayText(1, 25), "+25 [D_GOLD]");
  EXPECT_EQ(cDamageDisplayManager::DisplayText(10, 0), "+0 [D_LEADERSHIP]");
  EXPECT_EQ(cDamageDisplayManager::DisplayText(7, -3), "-3") << "a kind without a word";
  // The size of INT32_MIN does not fit in 32 bits, so simply negating the amount as an int32_t
  // would overflow.
  EXPECT_EQ(cDamageDisplayManager::DisplayText(4, INT32_MIN), "-2147483648 [D_SOUL]");
}

}  // namespace QM_FILE_LOCAL
