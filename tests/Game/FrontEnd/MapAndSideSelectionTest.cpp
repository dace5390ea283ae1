// The map selection and the side selection over the demo's own screen descriptions, with
// scenario files written by the scenario writer into the test's game folder.
#include <cstring>
#include <memory>
#include <string>

#include "Framework/Widgets/cDialog.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Level/cLevel.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "tests/Game/Scenario/ScenarioRecordFile.h"

namespace QM_FILE_LOCAL {

// Each map here is a scenario file written to disk, so the screen lists and reads it as it would a
// map of the game. A test writes its maps first and opens the screen after, because every
// MakeScenario drops the folder list held so far.
class MapSelectionTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The side selection tests look for this name in the row the player takes.
    cGameSettings::GetInstance()->SetPlayerName(cString("Ysolde"));
  }
  void TearDown() override {
    // Some tests host on the shared session manager. It is closed before the base fixture takes
    // down the rest, so that no session runs on into the next test.
    cMultiplayerManager::GetInstance()->Close();
    FrontEndTest::TearDown();
  }
  // A scenario of that size, side count and victory type in the game's scenario folder.
  void MakeScenario(const std::string& folder, int width, int height, int sides, int victory) {
    // Folder and file bear the same name, which is also the line Select looks for in the list and
    // the folder name a built setup carries.
    const std::string path = home_ + "/Scenario/" + folder + "/" + folder + ".qsc";
    // With -p the parents are made too and a folder that exists is no error; the quotes let the
    // path hold spaces.
    ASSERT_EQ(std::system(("mkdir -p '" + home_ + "/Scenario/" + folder + "'").c_str()), 0);
    {
      // The writer reaches the level's managers.
      cLevel level;
      cEditorScenarioData data;
      data.SetDefaults();
      // The sides past the wanted count are taken out: for sides = 2 the loop deletes 2 to 7 and
      // leaves 0 and 1.
      for (int16_t side = int16_t(sides); side < 8; ++side) data.DeleteSide(side);
      data.m_mapWidth = int16_t(width);
      data.m_mapHeight = int16_t(height);
      data.m_victoryType = uint8_t(victory);
      // Each side starts from a city or a lair of its own, so the map is one the list offers.
      for (int16_t side = 0; side < int16_t(sides); ++side) {
        // The kind of start follows the side's race: a demon side gets a lair, any other a city,
        // and so does a side without a record.
        const cSide* record = data.GetSide(side);
        std::unique_ptr<cBuildingOptions> start;
        if (record && record->m_race == cSide::kDemon)
          start = std::make_unique<cLairOptions>();
        else
          start = std::make_unique<cCityOptions>();
        start->m_owner = side;
        // The starts stand ten apart: the first coordinate is 5, 15, 25 and 35 for four sides and
        // would be 75 for an eighth, which still lies inside the smallest map written here, 100 x
        // 100.
        start->m_position = GridPos(int16_t(5 + 10 * side), 5);
        data.m_buildingOptions.push_back(std::move(start));
      }
      ASSERT_TRUE(WriteScenarioRecordFile(path, data));
    }
    // The level ended with the block above, so nothing of it still uses the map system when that
    // goes. The folder list is emptied as well, since one read before this file was written would
    // lack the new map.
    cMapSystem::DestroyInstance();
    cScenarioFiles::GetInstance()->m_folders.clear();
  }
  // A fatal assertion cannot stand in a function that returns a value, so a screen that did not
  // open is reported here and still handed to the caller.
  cMapSelection* OpenMaps() {
    cMapSelection::OpenScreen(1, -1, 1);
    cMapSelection* screen = cMapSelection::GetInstance();
    EXPECT_TRUE(screen->m_Open);
    return screen;
  }
  // A session of this machine alone, which the screen's messages loop back through.
  static bool HostOnThisMachine(cMultiplayerManager* session) {
    cConnectionSettings local;
    local.protocol = 2;
    session->Initialize(&local, true);
    return session->Host("Single", 8);
  }
  // The line is looked up by the map's name, so this works in whatever order the list is sorted.
  // The selection is set on the list first and the screen's handler is then called with the same
  // line. A failed assertion leaves only this helper; the calling test runs on.
  static void Select(cMapSelection* screen, const char* map) {
    cListBox* list = dynamic_cast<cListBox*>(screen->FindWidget("list_maps"));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->FindLine(map), 0) << map;
    list->SetSelection(list->FindLine(map), true, false);
    screen->OnListSel(cMapSelection::kMapListId, list->FindLine(map));
  }
  // Gives null both for a name the screen lacks and for a widget that is not a drop list.
  static cDropList* Drop(cVorlMenu* screen, const char* name) {
    return dynamic_cast<cDropList*>(screen->FindWidget(name));
  }
};

// Opening the screen reads one scenario and each timer tick one more, so the entries exist, with
// their names, before their sizes and players are known. The three maps differ in size class and
// in side count, which lets the same set serve for the sort below.
TEST_F(MapSelectionTest, TheListReadsItsFirstMapAtOnceAndOneMoreEachTick) {
  MakeScenario("Alpha", 150, 150, 2, 0);
  MakeScenario("Bravo", 151, 150, 3, 0);
  MakeScenario("Charlie", 500, 500, 4, 0);
  cMapSelection* screen = OpenMaps();
  ASSERT_EQ(screen->m_Entries.size(), 3u);
  // Counts the entries whose info has reached kRead, each comparison adding 0 or 1.
  auto read = [&] {
    int n = 0;
    for (const MapListEntry& e : screen->m_Entries) n += e.info == MapListEntry::kRead;
    return n;
  };
  EXPECT_EQ(read(), 1);
  screen->OnTimer(0);
  EXPECT_EQ(read(), 2);
  // The first of these two ticks reads the third map. The second finds none left to read, and the
  // count must stay at 3.
  screen->OnTimer(0);
  screen->OnTimer(0);
  EXPECT_EQ(read(), 3);
  // 150 x 150 is the largest area of class 0, so the one column more of 151 x 150 already makes
  // class 1; 500 x 500 lies in the last class, 4.
  const int classes[3] = {0, 1, 4};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->m_Entries[size_t(i)].sizeClass, classes[i]) << i;
  EXPECT_EQ(screen->m_Entries[2].players, 4);

  // Sorting by players keeps the chosen map chosen.
  Select(screen, "Bravo");
  screen->OnClick(cMapSelection::kSortPlayersId, 0, 0);
  cListBox* list = dynamic_cast<cListBox*>(screen->FindWidget("list_maps"));
  // The text of the chosen line is compared and not its number, because a sort may move the map to
  // another line.
  EXPECT_STREQ(list->LineText(list->GetSelection()), "Bravo");
  EXPECT_EQ(TextOfWidget(screen, "str_size"), "151 x 150");
}

// Entry 0 of the victory list is the map's own rule and entry 1 annihilation, so a map whose own
// type is 0 has just one entry. The time list goes with type 1 and the point target with type 3.
TEST_F(MapSelectionTest, RuleWidgetsFollowTheMapsVictoryType) {
  MakeScenario("Hill", 100, 100, 2, 1);
  MakeScenario("Plain", 100, 100, 2, 0);
  MakeScenario("Points", 100, 100, 2, 3);
  cMapSelection* screen = OpenMaps();
  cDropList* victory = Drop(screen, "drop_victory");
  ASSERT_NE(victory, nullptr);

  Select(screen, "Plain");
  EXPECT_EQ(victory->GetItemCount(), 1);
  EXPECT_FALSE(screen->FindWidget("drop_time")->m_Visible);
  EXPECT_FALSE(screen->FindWidget("drop_point")->m_Visible);

  Select(screen, "Hill");
  ASSERT_EQ(victory->GetItemCount(), 2);
  EXPECT_EQ(victory->GetSelection(), 0);
  EXPECT_TRUE(screen->FindWidget("drop_time")->m_Visible) << "king of the hill shows its time";
  EXPECT_FALSE(screen->FindWidget("drop_point")->m_Visible);
  // Setting the selection changes the list alone; the widgets that depend on the rule follow when
  // the screen's handler is called.
  victory->SetSelection(1);
  screen->OnDropSel(cMapSelection::kVictoryId, 1);
  EXPECT_FALSE(screen->FindWidget("drop_time")->m_Visible) << "annihilation chosen";

  // The remembered entry 1 holds on another two-entry map and falls back on a one-entry map.
  Select(screen, "Points");
  EXPECT_EQ(victory->GetSelection(), 1);
  GameSetup setup;
  screen->BuildSetup(&setup);
  // Entry 1 is chosen, so the setup says annihilation, 0, although the map's own type is 3. A
  // limit that does not belong to the map's type is -1, as the time limit is here.
  EXPECT_EQ(setup.victoryType, 0);
  EXPECT_EQ(setup.pointTarget, 10000) << "the target follows the map's own type";
  EXPECT_EQ(setup.timeLimit, -1);
  EXPECT_STREQ(setup.folderName, "Points");
  Select(screen, "Plain");
  EXPECT_EQ(victory->GetSelection(), 0);
  // The same setup is filled a second time on purpose: BuildSetup has to write over the 10000 left
  // from the map before, and not only set what the new map uses.
  screen->BuildSetup(&setup);
  EXPECT_EQ(setup.victoryType, 0);
  EXPECT_EQ(setup.pointTarget, -1);
}

// One open file serves all the loads, so each load also shows how far the one before it read.
TEST_F(MapSelectionTest, ASavedRuleBlockComesBackAndAnOldGameHasNone) {
  MakeScenario("Plain", 100, 100, 2, 0);
  cMapSelection* screen = OpenMaps();
  screen->FindWidget("check_fog")->m_Value = 1;
  Drop(screen, "drop_resource")->SetSelection(2);
  const std::string path = home_ + "/rules.bin";
  {
    cFile out;
    ASSERT_TRUE(out.Open(path.c_str(), kFileWrite));
    ASSERT_EQ(screen->SaveSetup(out, SavedGameAt(91)), kStoredOk);
    out.Close();
  }
  // Both widgets are moved off the saved values, so that only a load can bring them back.
  screen->FindWidget("check_fog")->m_Value = 0;
  Drop(screen, "drop_resource")->SetSelection(0);
  cFile in;
  ASSERT_TRUE(in.Open(path.c_str(), kFileRead));
  // Nothing else was written to the file, so its 11 bytes are the rule block alone.
  EXPECT_EQ(in.GetSize(), 11);
  // A game of version 62 loads without error and takes no byte from the file: the next load, as
  // version 63, still finds the whole block at the same place.
  ASSERT_EQ(screen->LoadSetup(in, SavedGameAt(62)), kStoredOk);
  EXPECT_EQ(screen->FindWidget("check_fog")->m_Value, 0) << "version 62 has no block";
  ASSERT_EQ(screen->LoadSetup(in, SavedGameAt(63)), kStoredOk);
  EXPECT_EQ(screen->FindWidget("check_fog")->m_Value, 1);
  EXPECT_EQ(Drop(screen, "drop_resource")->GetSelection(), 2);
  EXPECT_EQ(screen->LoadSetup(in, SavedGameAt(63)), kStoredTruncated) << "nothing left to read";
  // A load that runs out of data leaves the check box as the last good load set it.
  EXPECT_EQ(screen->FindWidget("check_fog")->m_Value, 1);
}

// A host that fails leaves the player on the map selection with a box that says so, and no
// side selection opens for a session that does not exist.
TEST_F(MapSelectionTest, AFailedHostIsShownAndTheMapSelectionStays) {
  MakeScenario("Plain", 100, 100, 2, 0);
  // Gives the box's heading a known text to compare with.
  cTextLibrary::GetInstance()->SetText("[FAILEDTOCREATEGAME]", "no game");
  cMapSelection::OpenScreen(0, 0, 4);
  cMapSelection* screen = cMapSelection::GetInstance();
  ASSERT_TRUE(screen->m_Open);
  screen->OnClick(cMapSelection::kContinueId, 0, 0);
  // Fatal, because the checks below mean something only when hosting did fail.
  ASSERT_FALSE(cDirectPlayPeer::GetInstance()->IsHost()) << "this machine cannot host on that protocol";
  ASSERT_TRUE(cMessageBoxMenu::GetInstance()->m_Open);
  EXPECT_EQ(TextOfWidget(cMessageBoxMenu::GetInstance(), "str_heading"), "no game");
  EXPECT_TRUE(screen->m_Open);
  ASSERT_NE(screen->m_Frame, nullptr);
  EXPECT_TRUE(screen->m_Frame->m_Visible) << "shown again";
  EXPECT_FALSE(screen->FindWidget("list_chat")->m_Visible);
  EXPECT_EQ(cSideSelection::GetScreen(), nullptr);
}

// --- Side selection -------------------------------------------------------------------------

class SideSelectionTest : public MapSelectionTest {
protected:
  // A skirmish on a two-side map, as the map selection's continue opens it.
  cSideSelection* OpenSkirmish() {
    MakeScenario("Duel", 100, 100, 2, 0);
    cMapSelection* maps = OpenMaps();
    GameSetup setup;
    maps->BuildSetup(&setup);
    // Hidden and not closed, for the side selection opens over it; the start is what must leave
    // both screens closed, as the start test checks.
    maps->Hide();
    cSideSelection::OpenScreen(1, setup, 1);
    cSideSelection* screen = cSideSelection::GetInstance();
    EXPECT_TRUE(screen->m_Open);
    return screen;
  }
  // Chooses an entry as a player would: it sets the drop list and then calls the screen's handler.
  // The position is the row's place on the screen, not the side's number; m_Order leads from one
  // to the other. The handler's id is the column's group plus the position, so "drop_team%d" with
  // position 1 sets drop_team1 and calls OnDropSel with kTeamGroup + 1.
  static void Choose(cSideSelection* screen, const char* format, int position, int entry) {
    char name[32];
    std::snprintf(name, sizeof(name), format, position);
    cDropList* drop = Drop(screen, name);
    ASSERT_NE(drop, nullptr) << name;
    ASSERT_TRUE(drop->SetSelection(int16_t(entry))) << name << " " << entry;
    // The side column is the default; a format that names the team or the type column replaces it.
    int group = cSideSelection::kSideGroup;
    if (std::strstr(format, "team")) group = cSideSelection::kTeamGroup;
    if (std::strstr(format, "type")) group = cSideSelection::kTypeGroup;
    screen->OnDropSel(group + position, entry);
  }
  // A button that is missing counts as not enabled.
  static bool StartEnabled(cSideSelection* screen) {
    cWindow* start = screen->FindWidget("butt_start");
    return start && start->m_Input && start->m_State == 0;
  }
};

// The start needs two taken rows on different teams. The test goes there step by step, checking
// the button after each, and then breaks the condition again by moving the player onto the
// computer's row.
TEST_F(SideSelectionTest, ASkirmishStartsOnlyWithAComputerOnAnotherTeam) {
  cSideSelection* screen = OpenSkirmish();
  EXPECT_EQ(screen->m_ListedRows, 2);
  EXPECT_EQ(screen->m_Rows[0].controller, SideRow::kClosed);
  EXPECT_EQ(screen->m_Rows[1].controller, SideRow::kClosed);
  EXPECT_EQ(screen->m_Rows[2].race, SideRow::kNoRace);
  EXPECT_FALSE(screen->FindWidget("drop_side2")->m_Visible) << "no such side on the map";
  EXPECT_FALSE(StartEnabled(screen));

  Choose(screen, "drop_side%d", 0, 0);  // the player's own name
  EXPECT_EQ(screen->m_Rows[0].controller, SideRow::kHuman);
  EXPECT_STREQ(screen->m_Rows[0].name, "Ysolde");
  EXPECT_EQ(screen->m_LocalPosition, 0);
  EXPECT_FALSE(StartEnabled(screen)) << "one side taken";

  Choose(screen, "drop_side%d", 1, 3);  // a hard computer
  EXPECT_EQ(screen->m_Rows[1].controller, SideRow::kComputer);
  // After the player's own name the entries run through the computer levels, so entry 3 gives
  // level 2 and entry 1 level 0.
  EXPECT_EQ(screen->m_Rows[1].computerLevel, 2);
  // The team is written straight into the row, so that both rows share one whatever teams the
  // screen gave them at first.
  screen->m_Rows[1].team = screen->m_Rows[0].team;
  screen->ApplyRow(screen->m_Rows[1]);
  EXPECT_FALSE(StartEnabled(screen)) << "both on one team";
  // Picks a team that is sure to differ: 1 when row 0 is on team 0, otherwise 0.
  Choose(screen, "drop_team%d", 1, screen->m_Rows[0].team == 0 ? 1 : 0);
  EXPECT_TRUE(StartEnabled(screen));

  // Taking the other row releases the first.
  Choose(screen, "drop_side%d", 1, 0);
  // A player holds one row at a time. The row he leaves becomes open, not closed as it was at
  // first, and loses its player index and name. The computer that held row 1 is gone too, so he is
  // alone and the start is off again.
  EXPECT_EQ(screen->m_Rows[0].controller, SideRow::kOpen);
  EXPECT_EQ(screen->m_Rows[0].playerIndex, -1);
  EXPECT_STREQ(screen->m_Rows[0].name, "");
  EXPECT_EQ(screen->m_LocalPosition, 1);
  EXPECT_FALSE(StartEnabled(screen));
}

TEST_F(SideSelectionTest, ColourCyclingSkipsColoursOtherRowsUse) {
  cSideSelection* screen = OpenSkirmish();
  Choose(screen, "drop_side%d", 0, 0);
  // The search goes up from the row's own colour and wraps after 7. In the second case 7 leads to
  // 0, which is taken, and so to 1; in the last, 6 meets the taken 7 and wraps to 0.
  const struct { int16_t own, other, expected; } cases[] = {{0, 1, 2}, {7, 0, 1}, {3, 4, 5}, {6, 7, 0}};
  for (const auto& c : cases) {
    screen->m_Rows[0].colour = c.own;
    screen->m_Rows[1].colour = c.other;
    screen->OnClick(cSideSelection::kColourFirstId + 0, 0, 0);
    EXPECT_EQ(screen->m_Rows[0].colour, c.expected) << c.own << " with " << c.other << " taken";
  }
  // With every other colour taken the row keeps its own (eight rows on the map for this).
  screen->m_Setup.maxPlayers = 8;
  // Side p stands at position p with colour p, so the eight rows use up all eight colours. They
  // are given a race because sides the map lacks have none.
  for (int p = 0; p < 8; ++p) {
    screen->m_Order[p] = int16_t(p);
    screen->m_Rows[p].race = SideRow::kMortal;
    screen->m_Rows[p].colour = int16_t(p);
  }
  // Colours 1 to 7 are all taken, so the search comes round to the row's own.
  EXPECT_EQ(screen->NextFreeColour(0), 0);
  screen->m_Rows[1].colour = 0;
  screen->m_Rows[2].colour = 0;
  EXPECT_EQ(screen->NextFreeColour(0), 1) << "colours 1 and 2 no longer taken";
}

// Row 0 is open and row 1 belongs to player 2. Each case asks whether a sender, given by player
// index, may replace the stored row with the one he sends. He may take an open row for himself and
// change or release his own, and nothing else.
TEST_F(SideSelectionTest, TheHostLetsAClientTakeAnOpenRowForItselfOnly) {
  cSideSelection* screen = OpenSkirmish();
  screen->m_Rows[0].controller = SideRow::kOpen;
  screen->m_Rows[1].controller = SideRow::kHuman;
  screen->m_Rows[1].playerIndex = 2;
  // Starts from a copy of the stored row, so that a case differs from it only in the controller
  // and the player index.
  const auto row = [&](int side, int16_t controller, int16_t index) {
    SideRow r = screen->m_Rows[side];
    r.controller = controller;
    r.playerIndex = index;
    return r;
  };
  SideRow recoloured = row(1, SideRow::kHuman, 2);
  // The remainder keeps the new colour within 0 to 7, and it always differs from the stored one.
  recoloured.colour = int16_t((recoloured.colour + 1) % 8);
  SideRow unfixed = row(0, SideRow::kHuman, 1);
  // But for this flag the row is the one of the first, allowed case, so the flag alone must cause
  // the refusal.
  unfixed.fixed[SideRow::kFixedTeam] = uint8_t(!unfixed.fixed[SideRow::kFixedTeam]);
  const struct {
    const char* what;
    SideRow row;
    int16_t sender;
    bool allowed;
  } cases[] = {
      {"takes an open row for itself", row(0, SideRow::kHuman, 1), 1, true},
      {"takes an open row for another player", row(0, SideRow::kHuman, 3), 1, false},
      {"closes an open row", row(0, SideRow::kClosed, -1), 1, false},
      {"makes an open row a computer", row(0, SideRow::kComputer, -1), 1, false},
      {"changes its own row", recoloured, 2, true},
      {"releases its own row", row(1, SideRow::kOpen, -1), 2, true},
      {"releases another player's row", row(1, SideRow::kOpen, -1), 1, false},
      {"takes another player's row", row(1, SideRow::kHuman, 1), 1, false},
      {"changes the scenario's fixed flags", unfixed, 1, false},
      {"sender not in the session", row(0, SideRow::kHuman, -1), -1, false},
  };
  // In the last case the row and the sender agree on -1. That is still refused, since -1 stands
  // for no player, so a match of the two numbers is not enough.
  for (const auto& c : cases) EXPECT_EQ(screen->IsRowChangeAllowed(c.row, c.sender), c.allowed) << c.what;
  // Closed and computer rows are the host's alone; an absent side is nobody's.
  screen->m_Rows[0].controller = SideRow::kComputer;
  // The same request as the first case, which was allowed while the stored row was open.
  EXPECT_FALSE(screen->IsRowChangeAllowed(row(0, SideRow::kHuman, 1), 1));
  SideRow absent = screen->m_Rows[3];
  absent.controller = SideRow::kHuman;
  absent.playerIndex = 1;
  EXPECT_FALSE(screen->IsRowChangeAllowed(absent, 1));
}

TEST_F(SideSelectionTest, APlayerLeavingOpensHisRowAndKeepsTheOthersPlayers) {
  cSideSelection* screen = OpenSkirmish();
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  // The session must exist before the player takes his row, so that the row gets his index in the
  // player table.
  ASSERT_TRUE(HostOnThisMachine(session));
  Choose(screen, "drop_side%d", 1, 0);
  ASSERT_EQ(screen->m_Rows[1].controller, SideRow::kHuman);
  // Row 0 was held by a player who is no longer in the session.
  screen->m_Rows[0].controller = SideRow::kHuman;
  screen->m_Rows[0].playerIndex = 1;
  // An id the session's one player does not have, which makes the holder of row 0 a player who has
  // left.
  screen->m_RowPlayerIds[0] = 0x7777;
  screen->OnPlayersChanged();
  EXPECT_EQ(screen->m_Rows[0].controller, SideRow::kOpen);
  EXPECT_EQ(screen->m_Rows[0].playerIndex, -1);
  EXPECT_EQ(screen->m_Rows[1].controller, SideRow::kHuman) << "the local player keeps his side";
  EXPECT_EQ(screen->m_Rows[1].playerIndex, session->GetLocalIndex());
  EXPECT_EQ(screen->m_LocalPosition, 1);
}

// The host opens the side selection as soon as it hosts, before its session has handed it its
// place in the player table (that comes with an update): the row it takes is its own all the
// same, and its side carries its player id into the game, by which the others know its answers.
TEST_F(SideSelectionTest, TheHostsRowIsItsOwnWhenItsPlaceInTheTableCameAfterTheScreenOpened) {
  // The steps of OpenSkirmish are done by hand here, since the session has to start hosting before
  // the side selection opens.
  MakeScenario("Duel", 100, 100, 2, 0);
  cMapSelection* maps = OpenMaps();
  GameSetup setup;
  maps->BuildSetup(&setup);
  maps->Hide();
  NetMachine h;
  cConnectionSettings tcp = TcpTo(nullptr);
  cMultiplayerManager* session = h.Use();
  ASSERT_EQ(session->Initialize(&tcp, false), 0);
  ASSERT_TRUE(session->Host("Test Game", 4));
  // The case the test is about. Were the index known already, the checks below would prove
  // nothing.
  ASSERT_EQ(session->GetLocalIndex(), -1) << "the table comes with an update";
  cSideSelection::OpenScreen(1, setup, 0);
  ASSERT_TRUE(PumpUntil([&] { return session->GetLocalIndex() == 0; }, [&] { h.Update(); }));
  cSideSelection* screen = cSideSelection::GetInstance();
  // Position 0 on the screen may hold any side, so the row is reached through m_Order, while
  // Choose and m_LocalPosition go by position.
  const int16_t side = screen->m_Order[0];
  ASSERT_GE(side, 0);
  Choose(screen, "drop_side%d", 0, 0);
  ASSERT_EQ(screen->m_Rows[side].controller, SideRow::kHuman);
  EXPECT_EQ(screen->m_Rows[side].playerIndex, 0);
  EXPECT_EQ(screen->m_LocalPosition, 0);
  screen->ApplySidesToScenario();
  const cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side);
  ASSERT_NE(record, nullptr);
  // The side's record carries the machine's network id, not the index 0 that the row holds.
  EXPECT_EQ(record->m_playerId, static_cast<int32_t>(h.Id()));
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_localSide, side);
}

// Uses the least that can start: the player on side 0 and a computer of the lowest level on side
// 1, on different teams.
TEST_F(SideSelectionTest, StartWritesTheSidesAndAsksForTheLevel) {
  cSideSelection* screen = OpenSkirmish();
  Choose(screen, "drop_side%d", 0, 0);
  Choose(screen, "drop_side%d", 1, 1);
  Choose(screen, "drop_team%d", 1, screen->m_Rows[0].team == 0 ? 1 : 0);
  ASSERT_TRUE(StartEnabled(screen));
  screen->OnClick(cSideSelection::kStartId, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_FALSE(cMapSelection::GetInstance()->m_Open);
  const cGameScenarioData* game = cGameScenarioData::GetInstance();
  EXPECT_EQ(game->m_localSide, 0);
  ASSERT_NE(game->GetGameSide(1), nullptr);
  EXPECT_EQ(game->GetGameSide(1)->m_controller, cSide::kComputer);
  EXPECT_EQ(game->GetGameSide(1)->m_aiLevel, 0);
  EXPECT_EQ(game->GetGameSide(2), nullptr);
  // The width comes from the scenario file, so the game's data is that of the chosen map.
  EXPECT_EQ(game->m_mapWidth, 100);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// The host answers a row it refuses with its own stored row, which every screen applies: a
// row a client forged for a side that is not his changes nothing.
TEST_F(SideSelectionTest, TheHostAnswersARefusedRowWithItsStoredRow) {
  cSideSelection* screen = OpenSkirmish();
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  ASSERT_TRUE(HostOnThisMachine(session));
  Choose(screen, "drop_side%d", 1, 2);  // a normal computer, through the session's own loopback
  ASSERT_EQ(screen->m_Rows[1].controller, SideRow::kComputer);

  SideRow forged = screen->m_Rows[1];
  forged.controller = SideRow::kHuman;
  forged.playerIndex = 0;
  SetSideRowName(&forged, "Intruder");
  cSideChangeMessage message;
  WriteRowChange(forged, 0, message.side.bytes);
  // The sender's id is not the local player's and belongs to nobody in this one-machine session.
  // The stored computer row must stand, with its empty name.
  HandleNetMessage(203, session->GetLocalPlayerId() + 1000, message);
  EXPECT_EQ(screen->m_Rows[1].controller, SideRow::kComputer);
  EXPECT_STREQ(screen->m_Rows[1].name, "");

  // A row out of range is not read at all.
  uint8_t bytes[kRowChangeSize];
  WriteRowChange(screen->m_Rows[0], 1, bytes);
  // Colours run from 0 to 7, so 9 makes the row unreadable.
  bytes[2] = 9;  // colour 9
  std::memcpy(message.side.bytes, bytes, SideRow::kSize);
  const SideRow before = screen->m_Rows[0];
  // Sent under the local player's own id this time, so that the colour and not the sender is the
  // reason for the refusal.
  HandleNetMessage(203, session->GetLocalPlayerId(), message);
  EXPECT_EQ(screen->m_Rows[0].colour, before.colour);
}

}  // namespace QM_FILE_LOCAL
