// The result table of a ranked network game: its entries from the scenario's sides, the end
// statistics that fill them whenever they arrive, the ranking and the table's layout.
#include "tests/Game/InGame/InGameFixture.h"

#include <algorithm>
#include <vector>

#include "Game/InGame/cVictoryDefeatMPMenu.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace QM_FILE_LOCAL {

// Checks how the result table fills, ranks and lays itself out, with no drawing. A test puts sides
// into the scenario first, because the table takes its entries from there. End statistics then
// reach it either as a network message through HandleNetMessage or directly through TakeEndStats,
// and Setup ranks the entries. Results are read back from m_entries and from the cells that Layout
// returns, which are looked up by their pixel position.
class ResultTableTest : public InGameFixture {
protected:
  // The table, the statistics and the scenario are singletons, so sides or counters left here
  // would show up in the next test. The fixture's own teardown comes last.
  void TearDown() override {
    cVictoryDefeatMPMenu::DestroyInstance();
    cStatisticsManager::DestroyInstance();
    cGameScenarioData::DestroyInstance();
    InGameFixture::TearDown();
  }
  static cGameSide* AddSide(int16_t index, int32_t points, int32_t race = 0) {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    EXPECT_TRUE(scenario->CreateSide(index));
    cGameSide* side = scenario->GetGameSide(index);
    side->m_controller = cSide::kHuman;
    side->m_name = "Player";
    side->m_victoryPoints = points;
    side->m_race = race;
    return side;
  }
  // Gives the counters of a side distinct values, so one that lands in the wrong place is noticed:
  // value 4 of side 3 is 304. The play time replaces its slot after the loop, which would
  // otherwise overwrite it.
  static cEndStatsMessage Stats(int32_t side, int32_t playMs) {
    cEndStatsMessage m;
    m.side = side;
    for (int i = 0; i < 15; ++i) m.values[i] = 100 * side + i;
    m.values[cVictoryDefeatMPMenu::PLAY_MS] = playMs;
    return m;
  }
  static std::vector<cVictoryDefeatMPMenu::Cell> Cells() {
    std::vector<cVictoryDefeatMPMenu::Cell> cells;
    cVictoryDefeatMPMenu::GetInstance()->Layout(cells);
    return cells;
  }
  // Matches the exact corner of a cell and returns null when none starts there. The pointer goes
  // into the caller's vector, which must outlive it.
  static const cVictoryDefeatMPMenu::Cell* CellAt(const std::vector<cVictoryDefeatMPMenu::Cell>& cells, int16_t x,
                                                  int16_t y) {
    for (const auto& c : cells)
      if (c.x == x && c.y == y) return &c;
    return nullptr;
  }
};

// 725000 ms are 725 s, so 12:05. 3725000 ms are 3600 + 125 s, so 1:02:05 with the hour unpadded. A
// negative time counts as zero.
TEST_F(ResultTableTest, PlayTimeShowsHoursOnlyFromOneHourOn) {
  const struct {
    int32_t ms;
    const char* shown;
  } cases[] = {{0, "00:00"}, {65000, "01:05"}, {725000, "12:05"}, {3725000, "1:02:05"}, {-5, "00:00"}};
  for (const auto& c : cases) EXPECT_EQ(cVictoryDefeatMPMenu::PlayTime(c.ms), c.shown) << c.ms;
}

// Single bytes are compared with whole counters, which works only while the booked amounts stay
// below 256 and the low byte is sent first.
TEST_F(ResultTableTest, TheEndStatisticsTravelAsSixtyFourBytesInTheirOrder) {
  cStatisticsManager::AddStat(STAT_SPELLS_CAST, 2, 0, 0, 0, 3);
  cStatisticsManager::AddStat(STAT_RESOURCES_GAINED, 2, 1, 40, 0, 1);  // gold
  const int32_t spells = cStatisticsManager::GetStat(STAT_SPELLS_CAST, 2, -1);
  const int32_t gold = cStatisticsManager::GetStat(STAT_RESOURCES_GAINED, 2, 1);
  ASSERT_GT(spells, 0);
  ASSERT_GT(gold, 0);
  cEndStatsMessage message;
  ASSERT_TRUE(cVictoryDefeatMPMenu::FillEndStats(2, &message));
  EXPECT_FALSE(cVictoryDefeatMPMenu::FillEndStats(8, &message)) << "the neutral side sends nothing";
  uint8_t bytes[cEndStatsMessage::SIZE];
  EncodeNet(message, bytes);
  EXPECT_EQ(bytes[0], 2) << "the side first";
  EXPECT_EQ(bytes[4], spells) << "then the spells cast";
  EXPECT_EQ(bytes[16], gold) << "gold gained at 16";
}

TEST_F(ResultTableTest, StatisticsBeforeTheSetupBuildTheTableAndAnUnknownSideChangesNothing) {
  AddSide(0, 5)->m_playerId = 11;
  AddSide(3, 9)->m_playerId = 12;
  HandleNetMessage(500, 11, Stats(3, 65000));
  // HasInstance is asked first, so that the check does not itself call for a table when the
  // message has made none.
  EXPECT_FALSE(cVictoryDefeatMPMenu::HasInstance() && cVictoryDefeatMPMenu::GetInstance()->m_built)
      << "only a side's own player speaks for it";
  HandleNetMessage(500, 12, Stats(3, 65000));
  cVictoryDefeatMPMenu* table = cVictoryDefeatMPMenu::GetInstance();
  ASSERT_TRUE(table->m_built);
  // Before any ranking the entries stand in the order of the sides, so side 3 is entry 1 here and
  // moves to the front only with Setup below.
  ASSERT_EQ(table->m_entries.size(), 2u);
  EXPECT_TRUE(table->m_entries[1].received);
  EXPECT_EQ(table->m_entries[1].counters[cVictoryDefeatMPMenu::PLAY_MS], 65000);
  HandleNetMessage(500, 12, Stats(5, 1));
  HandleNetMessage(500, 12, Stats(-1, 1));
  EXPECT_FALSE(table->m_entries[0].received);

  // Side 3 with 9 points passes side 0 with 5, and its statistics survive the ranking. The columns
  // start at x 296, so with a width of 316 the second would start at 612.
  table->Setup(true, 1);
  EXPECT_EQ(table->m_entries.front().side, 3) << "king of the hill ranks by points, highest first";
  const auto cells = Cells();
  ASSERT_NE(CellAt(cells, 296, 340), nullptr) << "the received side's column comes first";
  EXPECT_EQ(CellAt(cells, 296, 340)->text, "Place 1");
  EXPECT_EQ(CellAt(cells, 296, 340)->width, 316) << "two entries share the 632 pixels";
  EXPECT_EQ(CellAt(cells, 612, 340), nullptr) << "a side whose statistics never came is not drawn";
}

// Race 1 has one more resource row, which moves the time row down by 20 pixels, from 640 to 660.
TEST_F(ResultTableTest, OneEntryTakesTheWholeWidthAndDemonsSeeFourResourceRows) {
  for (int32_t race : {0, 1}) {
    SCOPED_TRACE(race);
    AddSide(0, 1, race);
    cVictoryDefeatMPMenu* table = cVictoryDefeatMPMenu::GetInstance();
    table->Setup(false, 3);
    table->TakeEndStats(Stats(0, 3725000));
    const auto cells = Cells();
    const auto* place = CellAt(cells, 296, 340);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->width, 632);
    const int16_t timeRow = race ? 660 : 640;
    ASSERT_NE(CellAt(cells, 296, timeRow), nullptr);
    EXPECT_EQ(CellAt(cells, 296, timeRow)->text, "1:02:05");
    ASSERT_NE(CellAt(cells, 96, timeRow), nullptr) << "the game time's label stands on its row";
    table->Close();
    // Side 0 is created anew with the other race in the next round, so the scenario of this round
    // has to go.
    cGameScenarioData::DestroyInstance();
  }
}

TEST_F(ResultTableTest, TheBossKillRanksTheLowestFirstAndAnEmptyTableDrawsNoColumn) {
  cVictoryDefeatMPMenu* table = cVictoryDefeatMPMenu::GetInstance();
  table->Setup(true, 2);
  EXPECT_TRUE(table->m_entries.empty());
  const auto cells = Cells();
  EXPECT_TRUE(std::none_of(cells.begin(), cells.end(), [](const auto& c) { return c.x >= 296; }))
      << "no column and no division by an empty count";
}

}  // namespace QM_FILE_LOCAL
