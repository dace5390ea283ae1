// The notification panel on a real floating manager in a running game's level (its owners as
// the loader makes them, a map of 16 x 16 cells), its clock the frozen system timer stepped by
// the test: the line list and its eviction, the posting gate, the rows, the fade and the expiry
// (also across the timer's wrap), the objective lists and their pulse, and the pings.
#include <optional>

#include <string>

#include "../TestLevel.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/GameMode.h"
#include "Game/VQRMain/Globals.h"
#include "Platform/win32/Win32Time.h"

namespace QM_FILE_LOCAL {

// Posts lines, objectives and pings through the panel's static functions and checks the lists and
// widgets after stepping a frozen clock. Posts take no time argument, so the clock must stand at
// the wanted moment before a post is made; At then moves it and returns the time that Update hands
// to the floating manager. Times in the tests are milliseconds after m_start + m_base, and
// NearWrap shifts that base close to the 32-bit limit. The level and the 16 x 16 map must exist
// first, since pings are checked against the map's size.
class NotificationPanelTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    win32::SetTimeGetTimeOffset(0);
    win32::FreezeTimeGetTime(true);
    m_start = timeGetTime();
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    cGameMode::SetLocalSide(0);
    level_.emplace();
    ASSERT_TRUE(cMapSystem::GetInstance()->Initialize(16, 16));
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    level_.reset();
    cGameMode::Reset();
    // The timer's freeze and offset are global, so they are undone here lest later tests run on a
    // stopped clock.
    win32::FreezeTimeGetTime(false);
    win32::SetTimeGetTimeOffset(0);
    TextDisplayTest::TearDown();
  }
  // Moves the clock to `ms` after the given base (the test's start by default).
  uint32_t At(uint32_t ms) {
    win32::SetTimeGetTimeOffset(m_base + ms);
    return timeGetTime();
  }
  // Everything happens from here on just before the system timer wraps.
  void NearWrap() { m_base = 0xFFFFFFFFu - m_start - 100; }
  static cNotificationPanel* Panel() { return cNotificationPanel::GetInstance(); }
  static void Update(uint32_t now) { cFloatingManager::GetInstance()->Update(now); }

  uint32_t m_start = 0;
  uint32_t m_base = 0;
  std::optional<TestLevel> level_;
};

TEST_F(NotificationPanelTest, NinthLineEvictsTheOldestAndTheGateDropsPostsOutsideAPlayedGame) {
  for (int i = 0; i < 9; ++i) cNotificationPanel::AddMessage(("line " + std::to_string(i)).c_str(), "");
  ASSERT_EQ(Panel()->m_notices.size(), 8);
  EXPECT_STREQ(Panel()->m_notices[0].heading, "line 1");
  EXPECT_STREQ(Panel()->m_notices[7].heading, "line 8");

  // The objects' notices reach the panel through their listener list, cell and all.
  cGameGlobals::Create();
  const GridPos cell(4, 7);
  // The list is already full, so this post evicts another line and lands at index 7 again.
  PostNotice("Under attack", &cell);
  cGameGlobals::Destroy();
  EXPECT_EQ(Panel()->m_notices[7].hasCell, 1);
  EXPECT_EQ(Panel()->m_notices[7].cell.x, 4);

  struct Case {
    const char* what;
    void (*arrange)();
  } cases[] = {
      {"loading", [] { cGameMode::SetRunMode(cGameMode::MODE_LOADING_GAME); }},
      {"game over", [] { cVictoryConditions::GetInstance()->m_gameOver = 1; }},
      {"local side lost", [] { cVictoryConditions::GetInstance()->m_sideLost[0] = 1; }},
  };
  // Each case breaks one condition of the posting gate. Run mode and victory conditions are put
  // back after it, so the next case fails for its own reason alone.
  for (const Case& c : cases) {
    c.arrange();
    cNotificationPanel::AddMessage("dropped", "");
    cNotificationPanel::AddNewObjective(1, "dropped");
    cNotificationPanel::AddStratMapNotification(GridPos(3, 3));
    EXPECT_STREQ(Panel()->m_notices[7].heading, "Under attack") << c.what;
    EXPECT_TRUE(Panel()->m_newObjectives.entries.empty()) << c.what;
    EXPECT_TRUE(Panel()->m_pings.empty()) << c.what;
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    cVictoryConditions::DestroyInstance();
  }
  // Outside a game there is no panel, and a post made then is dropped without one.
  cFloatingManager::DestroyInstance();
  cGameMode::SetRunMode(cGameMode::MODE_FRONT_END);
  cNotificationPanel::AddMessage("nowhere", "");
  EXPECT_EQ(cNotificationPanel::GetInstance(), nullptr);
}

TEST_F(NotificationPanelTest, RowsStackUpwardAndAFifthTwoRowLineHidesTheOldestFromView) {
  for (int i = 0; i < 4; ++i) cNotificationPanel::AddMessage("heading", "body");
  cNotificationPanel::AddMessage("", "");  // takes no row
  cNotificationPanel* panel = Panel();
  Update(At(1));
  // A row is 22 high and a line with heading and body takes two, hence the step of 44. The oldest
  // line sits lowest, its body at 500 and its heading at 478; the next has them at 456 and 434.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(panel->m_bodies[i]->m_visible);
    EXPECT_EQ(panel->m_bodies[i]->Y(), 500 - 44 * i) << i;
    EXPECT_EQ(panel->m_headings[i]->Y(), 478 - 44 * i) << i;
    EXPECT_EQ(panel->m_icons[i]->Y(), 473 - 44 * i) << i;
    EXPECT_TRUE(panel->m_icons[i]->m_visible);
  }
  EXPECT_FALSE(panel->m_icons[4]->m_visible) << "an empty line shows no icon";
  EXPECT_FALSE(panel->m_icons[5]->m_visible);

  cNotificationPanel::AddMessage("fifth", "body");
  Update(At(2));
  EXPECT_EQ(panel->m_notices.size(), 6);
  EXPECT_FALSE(panel->m_headings[0]->m_visible);
  EXPECT_FALSE(panel->m_bodies[0]->m_visible);
  EXPECT_FALSE(panel->m_icons[0]->m_visible);
  EXPECT_EQ(panel->m_bodies[1]->Y(), 500);
  EXPECT_EQ(panel->m_headings[5]->Y(), 500 - 22 * 7);
  EXPECT_STREQ(panel->m_headings[5]->GetText()->GetText(), "fifth");
}

TEST_F(NotificationPanelTest, LinesFadeOverTheirLastHalfSecondAndGoAtTheNextUpdateAlsoAcrossTheTimersWrap) {
  for (bool wrap : {false, true}) {
    if (wrap) NearWrap();
    // The post is stamped with this time. In the second round it is 100 ms short of the largest
    // 32-bit value, so the later steps lie past the wrap and a plain comparison of times would
    // fail.
    At(0);
    cNotificationPanel::AddMessage("fading", "");
    cNotificationPanel* panel = Panel();
    const struct {
      uint32_t at;
      int alpha;
      int lines;
    } steps[] = {{24500, 255, 1}, {24750, 128, 1}, {25000, 0, 1}, {25001, -1, 0}};
    for (const auto& step : steps) {
      Update(At(step.at));
      ASSERT_EQ(panel->m_notices.size(), step.lines) << step.at << (wrap ? " wrapped" : "");
      if (step.alpha >= 0) {
        EXPECT_EQ(panel->m_headings[0]->m_alpha, step.alpha) << step.at;
      }
    }
    EXPECT_FALSE(panel->m_headings[0]->m_visible);
  }
}

TEST_F(NotificationPanelTest, TheFirstObjectivePulsesItsIconASecondDoesNotAndASixthEvictsTheOldest) {
  cNotificationPanel::AddNewObjective(1, "first");
  cNotificationPanel* panel = Panel();
  cNotificationPanel::ObjectiveList& list = panel->m_newObjectives;
  EXPECT_EQ(list.iconWidth, 10);
  const struct {
    uint32_t at;
    int size;
  } pulse[] = {{0, 10}, {75, 20}, {150, 30}, {200, 30}};
  // The icon grows from 10 to 30 over 150 ms, so 75 ms gives 20. Its offset keeps it centred in a
  // 30 wide space: 10, 5, then 0.
  for (const auto& step : pulse) {
    Update(At(step.at));
    EXPECT_EQ(list.iconWidth, step.size) << step.at;
    EXPECT_EQ(list.icon->m_images[0].destX, (30 - step.size) / 2) << step.at;
  }
  EXPECT_EQ(list.pulseStart, -1);
  EXPECT_TRUE(list.icon->m_visible);
  EXPECT_FALSE(panel->m_completedObjectives.icon->m_visible) << "an empty list shows no icon";

  for (int i = 2; i <= 6; ++i) {
    cNotificationPanel::AddNewObjective(i, std::string(i == 6 ? 300 : 4, 'x').c_str());
    EXPECT_EQ(list.iconWidth, 30) << "only the first entry pulses";
  }
  Update(At(300));
  ASSERT_EQ(list.entries.size(), 5);
  EXPECT_EQ(list.entries[0].number, 2);
  EXPECT_LT(std::string(list.lines[4]->GetCaption()).size(), 100u) << "a long text stays within the caption";
  EXPECT_TRUE(list.lines[4]->m_visible);

  // Objectives 2 to 6 were posted with the clock at 200, so they are 25100 ms old here and past
  // their time.
  Update(At(300 + 25000));
  EXPECT_TRUE(list.entries.empty());
  EXPECT_FALSE(list.lines[0]->m_visible);
  EXPECT_FALSE(list.icon->m_visible);
}

TEST_F(NotificationPanelTest, PingsOffTheMapAreIgnoredAndClearAllLeavesRunningPings) {
  cNotificationPanel::AddStratMapNotification(GridPos(-1, 5));
  cNotificationPanel::AddStratMapNotification(GridPos(5, -1));
  // Valid cells run from 0 to 15, so 16 is the first one off the map on either axis.
  cNotificationPanel::AddStratMapNotification(GridPos(16, 5));
  cNotificationPanel::AddStratMapNotification(GridPos(5, 16));
  EXPECT_TRUE(Panel()->m_pings.empty());
  cNotificationPanel::AddStratMapNotification(GridPos(5, 5));
  cNotificationPanel::AddMessage("line", "");
  cNotificationPanel::AddNewObjective(1, "new");
  cNotificationPanel::AddCompletedObjective(1, "done");
  cNotificationPanel::ClearAll();
  EXPECT_TRUE(Panel()->m_notices.empty());
  EXPECT_TRUE(Panel()->m_newObjectives.entries.empty());
  EXPECT_TRUE(Panel()->m_completedObjectives.entries.empty());
  ASSERT_EQ(Panel()->m_pings.size(), 1);
  // The ping was posted at 0 and lives through 2500 inclusive; one millisecond later it is gone.
  Update(At(2500));
  EXPECT_EQ(Panel()->m_pings.size(), 1);
  Update(At(2501));
  EXPECT_TRUE(Panel()->m_pings.empty());
}

}  // namespace QM_FILE_LOCAL
