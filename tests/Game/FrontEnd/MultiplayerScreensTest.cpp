// The multiplayer road's screens through their widgets: the protocol choice, the game's name
// and size, the host's address with its check, the game search's list, and the chat overlay.
#include <cstring>
#include <string>

#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/FrontEnd/cMultiplayerGameName.h"
#include "Game/FrontEnd/cMultiplayerIPAddress.h"
#include "Game/FrontEnd/cMultiplayerProtocol.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/InGame/cMultiplayerChat.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Framework/Widgets/cEditor.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ORVMain.h"

namespace QM_FILE_LOCAL {

// The tests play the user by calling a screen's handlers with a widget's id, and read the result
// from the widgets, the stored settings and the session's connection. The screens are single
// instances opened again and again, so a test closes one before the next step opens another.
class MultiplayerScreensTest : public FrontEndTest {
protected:
  // A widget counts as usable when it exists, is shown, takes input and is in state 0.
  static bool Usable(cVorlMenu* screen, const char* name) {
    cWindow* w = screen->FindWidget(name);
    return w && w->m_Visible && w->m_Input && w->m_State == 0;
  }
  // Setting the text does not tell the screen of it; the call of OnEdit does, and the buttons then
  // follow the name. Id 10 is the name box's on the screens tested here.
  static void Type(cVorlMenu* screen, const char* text, int32_t id = 10) {
    screen->FindWidget("name_box")->SetText(text);
    screen->OnEdit(id, 0);
  }
};

// Three visits to one screen: joining over the internet, joining on the local network and creating
// a game. They differ in which screen follows, in whether the connection is set up at once and in
// whether the choice is stored.
TEST_F(MultiplayerScreensTest, TheProtocolScreenNeedsANameAndOnlyCreateKeepsTheChoice) {
  cGameSettings* settings = cGameSettings::GetInstance();
  ASSERT_TRUE(cMultiplayerProtocol::OpenDefault());
  cMultiplayerProtocol* screen = cMultiplayerProtocol::GetInstance();
  EXPECT_EQ(screen->FindWidget("radio_tcpipinternet")->m_Value, 1) << "a first visit shows the internet";
  EXPECT_FALSE(Usable(screen, "butt_join"));
  EXPECT_FALSE(Usable(screen, "butt_create"));
  Type(screen, "Aldric");
  EXPECT_TRUE(Usable(screen, "butt_join"));
  EXPECT_TRUE(Usable(screen, "butt_create"));

  // Joining over the internet asks for the address and sets no connection up yet.
  screen->OnClick(cMultiplayerProtocol::kJoinId, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_TRUE(cMultiplayerIPAddress::GetInstance()->m_Open);
  // Still 0, because the address has to be known first; the address screen sets the connection up.
  EXPECT_EQ(cMultiplayerManager::GetInstance()->GetSettings().protocol, 0);
  EXPECT_STREQ(settings->GetPreviousPlayerName().GetText(), "Aldric");
  cMultiplayerIPAddress::GetInstance()->Close();

  // Joining on the local network sets it up and searches; the choice is not kept.
  settings->SetConnectionMethod(2);
  cMultiplayerProtocol::OpenDefault();
  screen->OnClick(cMultiplayerProtocol::kFirstChoiceId + 1, 0, 0);
  screen->OnClick(cMultiplayerProtocol::kJoinId, 0, 0);
  EXPECT_EQ(cMultiplayerManager::GetInstance()->GetSettings().protocol, 4);
  EXPECT_TRUE(cMultiplayerEnumGames::GetInstance()->m_Open);
  EXPECT_EQ(settings->GetConnectionMethod(), 2);
  cMultiplayerEnumGames::GetInstance()->Close();

  cMultiplayerProtocol::OpenDefault();
  EXPECT_STREQ(screen->m_Name, "Aldric") << "the name typed last comes back";
  screen->OnClick(cMultiplayerProtocol::kFirstChoiceId + 1, 0, 0);
  screen->OnClick(cMultiplayerProtocol::kCreateId, 0, 0);
  // The same click as before the join, but now the stored 2 gives way to 1.
  EXPECT_EQ(settings->GetConnectionMethod(), 1) << "create keeps the choice";
  cMultiplayerGameName* name = cMultiplayerGameName::GetInstance();
  EXPECT_TRUE(name->m_Open);
  EXPECT_EQ(name->m_Choice, 1);
  name->Close();
}

// A connection this system cannot carry is neither shown nor taken: IPX and the fourth choice,
// stored by an older run or sent as a click, leave the screen on a TCP/IP choice.
TEST_F(MultiplayerScreensTest, TheProtocolScreenOffersOnlyTheConnectionsThatWork) {
  cGameSettings* settings = cGameSettings::GetInstance();
  // Each choice is tried in both ways it could come in: as the stored setting when the screen
  // opens, and as a click with its id although no such button is there.
  for (const int32_t stored :
       {int32_t(cMultiplayerProtocol::CHOICE_IPX), int32_t(cMultiplayerProtocol::CHOICE_ARDUNE)}) {
    SCOPED_TRACE(stored);
    settings->SetConnectionMethod(stored);
    ASSERT_TRUE(cMultiplayerProtocol::OpenDefault());
    cMultiplayerProtocol* screen = cMultiplayerProtocol::GetInstance();
    EXPECT_EQ(screen->FindWidget("radio_ipx"), nullptr);
    EXPECT_EQ(screen->FindWidget("radio_ardune"), nullptr);
    // A stored choice that cannot be used falls back to the internet.
    EXPECT_EQ(screen->m_Choice, cMultiplayerProtocol::CHOICE_INTERNET);
    screen->OnClick(cMultiplayerProtocol::kFirstChoiceId + stored, 0, 0);
    EXPECT_EQ(screen->m_Choice, cMultiplayerProtocol::CHOICE_INTERNET);
    EXPECT_EQ(screen->FindWidget("radio_tcpipinternet")->m_Value, 1);
    screen->Close();
  }
}

TEST_F(MultiplayerScreensTest, TheGameNameTakesTwoToEightPlayersAndAName) {
  cGameSettings* settings = cGameSettings::GetInstance();
  // The list offers 2 to 8 players in seven entries, so a count n stands at entry n - 2: the
  // stored 5 selects entry 3. The counts 1 and 9 lie outside and both select entry 0, two players.
  for (int32_t stored : {1, 9, 5}) {
    SCOPED_TRACE(stored);
    settings->SetNumPlayers(stored);
    settings->SetPreviousGameName(cString(""));
    settings->Save();
    cMultiplayerGameName::OpenForConnection(1);
    cMultiplayerGameName* screen = cMultiplayerGameName::GetInstance();
    auto* drop = dynamic_cast<cDropList*>(screen->FindWidget("drop_maxplayers"));
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->GetItemCount(), 7);
    EXPECT_EQ(drop->GetSelection(), stored == 5 ? 3 : 0);
    EXPECT_FALSE(Usable(screen, "butt_continue")) << "no name yet";
    screen->Close();
  }
  cMultiplayerGameName* screen = cMultiplayerGameName::GetInstance();
  cMultiplayerGameName::OpenForConnection(1);
  Type(screen, "Fords at dusk");
  EXPECT_TRUE(Usable(screen, "butt_continue"));
  // The last entry, 6, means 8 players, which is the number stored below.
  screen->OnDropSel(20, 6);
  screen->OnClick(cMultiplayerGameName::kContinueId, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_STREQ(settings->GetPreviousGameName().GetText(), "Fords at dusk");
  EXPECT_EQ(settings->GetNumPlayers(), 8);
  ASSERT_TRUE(cMapSelection::HasInstance());
  EXPECT_EQ(cMapSelection::GetInstance()->m_SinglePlayer, 0) << "the map selection of a host";
}

// An address has exactly four numbers: the first from 1 to 254, the others from 0 to 255. Empty
// parts between dots are passed over, so "10..0.0.1" still has its four and is taken, while "...."
// has none. A number too large for 32 bits must be refused and not wrap round into the range.
TEST_F(MultiplayerScreensTest, OnlyFourNumbersWithinTheirRangesMakeAnAddress) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"0.1.2.3", false},   {"255.1.1.1", false},         {"1.2.3", false},    {"1.2.3.4.5", false},
               {"1.2.3.a", false},   {"1.2.3.99999999999", false}, {"", false},         {"....", false},
               {"1.2.3.256", false}, {"10.0.0.255", true},         {"10..0.0.1", true}, {"254.255.0.0", true}};
  for (const auto& c : cases) EXPECT_EQ(cMultiplayerIPAddress::IsValidAddress(c.text), c.valid) << c.text;

  cMultiplayerIPAddress::OpenForConnection(2);
  cMultiplayerIPAddress* screen = cMultiplayerIPAddress::GetInstance();
  EXPECT_FALSE(Usable(screen, "butt_continue"));
  Type(screen, "300.1.1.1");
  screen->OnClick(cMultiplayerIPAddress::kContinueId, 0, 0);
  EXPECT_TRUE(screen->m_Open) << "a bad address keeps the screen behind the box";
  EXPECT_TRUE(cMessageBoxMenu::GetInstance()->m_Open);
  // The box is put away so that the screen behind it can be used for the good address.
  cMessageBoxMenu::GetInstance()->Close();

  Type(screen, "127.0.0.1");
  screen->OnClick(cMultiplayerIPAddress::kContinueId, 0, 0);
  EXPECT_FALSE(screen->m_Open);
  EXPECT_STREQ(cGameSettings::GetInstance()->GetPreviousIP().GetText(), "127.0.0.1");
  const cConnectionSettings& connection = cMultiplayerManager::GetInstance()->GetSettings();
  // Joining by address sets up protocol 3 and passes the address on, where the local network's
  // search in the protocol test gets 4.
  EXPECT_EQ(connection.protocol, 3);
  EXPECT_STREQ(connection.address, "127.0.0.1");
  EXPECT_TRUE(cMultiplayerEnumGames::GetInstance()->m_Open);
  cMultiplayerEnumGames::GetInstance()->Close();
  cMultiplayerIPAddress::OpenForConnection(2);
  EXPECT_EQ(TextOfWidget(screen, "name_box"), "127.0.0.1") << "the address typed last comes back";
}

// A found game is known by its instance, not by its name. The list keeps the first sixteen, and a
// later report of a known game changes its line instead of adding one.
TEST_F(MultiplayerScreensTest, TheSearchListsSixteenGamesAndFollowsTheirPlayers) {
  cMultiplayerEnumGames::OpenForConnection(1);
  cMultiplayerEnumGames* screen = cMultiplayerEnumGames::GetInstance();
  auto* list = dynamic_cast<cListBox*>(screen->FindWidget("list_games"));
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(Usable(screen, "butt_continue"));
  cFoundSessionRecord record;
  for (int i = 0; i < 17; ++i) {
    std::snprintf(record.name, sizeof(record.name), "Game %d", i);
    // Game i gets instance i + 1, so none has 0 and instance 3 below is Game 2.
    record.instance.Data1 = static_cast<uint32_t>(i + 1);
    record.currentPlayers = 1;
    record.maxPlayers = 4;
    cMultiplayerEnumGames::OnGameFound(&record, 0);
  }
  EXPECT_EQ(cMultiplayerEnumGames::s_GameCount, 16) << "a seventeenth game is neither kept nor listed";
  EXPECT_EQ(list->GetLineCount(), 16);
  EXPECT_STREQ(list->LineText(0), "Game 0 (1/4)");
  EXPECT_EQ(list->GetSelection(), 0) << "the first game found is chosen";
  EXPECT_TRUE(Usable(screen, "butt_continue"));

  // The record still bears the name of the last game of the loop, "Game 16". The line goes on
  // reading "Game 2", so a report on a known game changes its player count and leaves the name.
  record.instance.Data1 = 3;
  record.currentPlayers = 2;
  cMultiplayerEnumGames::OnGameFound(&record, 1);
  EXPECT_STREQ(list->LineText(2), "Game 2 (2/4)") << "a known game shows its new count";
  EXPECT_EQ(list->GetLineCount(), 16);

  screen->Close();
  cMultiplayerEnumGames::OpenForConnection(1);
  // The count is static and would outlast the closed screen; opening sets it back to 0 and empties
  // the list with it.
  EXPECT_EQ(cMultiplayerEnumGames::s_GameCount, 0) << "every opening searches anew";
  EXPECT_EQ(list->GetLineCount(), 0);
}

// A game that was found but whose host has gone since: the join fails at once, the box says the
// game may have started, and its OK closes the search and the session.
TEST_F(MultiplayerScreensTest, JoiningAGameWhoseHostHasGoneEndsInTheFailureBox) {
  cMultiplayerEnumGames::OpenForConnection(1);
  cMultiplayerEnumGames* screen = cMultiplayerEnumGames::GetInstance();
  cFoundSessionRecord record;
  std::snprintf(record.name, sizeof(record.name), "Gone");
  record.instance.Data1 = 77;  // no session the manager found has it
  record.currentPlayers = 1;
  record.maxPlayers = 2;
  cMultiplayerEnumGames::OnGameFound(&record, 0);
  ASSERT_TRUE(Usable(screen, "butt_continue"));

  screen->OnClick(cMultiplayerEnumGames::kContinueId, 0, 0);
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  ASSERT_TRUE(box->m_Open);
  // A missing widget or one without text reads as an empty string, so the comparison fails plainly
  // instead of reading through a null pointer.
  const auto text = [&](const char* name) {
    cWindow* w = box->FindWidget(name);
    return std::string(w && w->m_Text ? w->m_Text : "");
  };
  EXPECT_EQ(text("str_heading"), frontend::Text("[FAILEDTOJOINGAME]"));
  EXPECT_EQ(text("str_message"), frontend::Text("[GAMEMAYBESTARTED]"));
  EXPECT_EQ(text("butt_center"), frontend::Text("[OK]"));
  EXPECT_TRUE(screen->m_Open) << "the search stays until the box is answered";

  // Id 1 is the box's OK button.
  box->OnClick(1, 0, 0);
  EXPECT_FALSE(box->m_Open);
  EXPECT_FALSE(screen->m_Open);
  // The close is only requested at this point; the session is not updated here to carry it out.
  EXPECT_TRUE(cMultiplayerManager::GetInstance()->IsCloseRequested());
}

TEST_F(MultiplayerScreensTest, ChatLinesScrollAgeAndTakeTheirSendersColour) {
  // The chat runs in a game, whose sides name their players.
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  ASSERT_TRUE(game->CreateSide(3));
  game->GetGameSide(3)->m_name = cString("Bren");
  game->GetGameSide(3)->m_colour = 5;
  EXPECT_EQ(cMultiplayerChat::ColourOfPlayer("Bren"), 5);
  EXPECT_EQ(cMultiplayerChat::ColourOfPlayer("Nobody"), -1);

  // Incoming lines reach the chat through this listener, so it is registered before the first
  // message and removed at the end, when no later line should find the overlay.
  cChatLineListener::Register(cMultiplayerChat::LineListener());
  cMultiplayerChat::OpenOverlay();
  cMultiplayerChat* chat = cMultiplayerChat::GetInstance();
  for (int i = 0; i < 10; ++i) {
    cChatMessage message;
    std::snprintf(message.text, sizeof(message.text), "[Bren]   line %d", i);
    // Nine lines come in the colour of Bren's side, 5, and the last in one that no side has.
    message.colour = i == 9 ? 42 : 5;
    HandleNetMessage(364, 7, message);
  }
  EXPECT_EQ(chat->m_LineCount, 9);
  EXPECT_EQ(chat->m_Text[0], "[Bren]   line 1") << "the tenth line pushes the first out";
  EXPECT_EQ(chat->m_Text[8], "[Bren]   line 9");
  EXPECT_EQ(chat->m_Colour[8], -1) << "a colour no side has";
  EXPECT_EQ(TextOfWidget(chat, "str_msg8"), "[Bren]   line 9");
  EXPECT_EQ(chat->FindWidget("icon_color8")->m_Width, 0) << "and no colour picture";
  EXPECT_EQ(chat->FindWidget("icon_color0")->m_Width, 16);

  // One frame short of the limit nothing may go. The next call of Age drops just the oldest line,
  // the rest move up one slot, and the ninth slot is empty, its picture without width.
  for (int frame = 0; frame < cMultiplayerChat::kAgeFrames - 1; ++frame) chat->Age();
  EXPECT_EQ(chat->m_LineCount, 9);
  chat->Age();
  EXPECT_EQ(chat->m_LineCount, 8) << "the 362nd frame without a line drops the oldest";
  EXPECT_EQ(chat->m_Text[0], "[Bren]   line 2");
  EXPECT_EQ(chat->FindWidget("icon_msg8")->m_Width, 0);
  cChatLineListener::Unregister(cMultiplayerChat::LineListener());
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
}

// Three machines run in one process and share the one overlay, so the copies of a line that
// separate machines would each show once are counted together here.
TEST_F(MultiplayerScreensTest, ALineTypedOnOneMachineShowsOnEveryMachineInItsSendersColour) {
  NetMachine h, a, b;
  // A fatal failure inside the helper would end only the helper; this wrapper ends the test too.
  ASSERT_NO_FATAL_FAILURE(HostAndJoinTwo(h, a, b));
  cGameMode::SetRunMode(ORVMain::MODE_GAME);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  ASSERT_TRUE(game->CreateSide(2));
  game->GetGameSide(2)->m_name = cString("Ann");
  game->GetGameSide(2)->m_colour = 3;
  cChatLineListener::Register(cMultiplayerChat::LineListener());
  cMultiplayerChat::OpenOverlay();
  cMultiplayerChat* chat = cMultiplayerChat::GetInstance();

  // Makes a the machine in use, so the line typed below goes out through its session.
  a.Use();
  PlayNetworkGame();
  auto* edit = dynamic_cast<cEditor*>(chat->FindWidget("edit_msg"));
  ASSERT_NE(edit, nullptr);
  // The line box shows only while a line is typed: Enter opens it, the sent line closes it, and
  // the Enter that sent it opens nothing again however often it reaches the overlay that frame.
  EXPECT_FALSE(edit->m_Visible);
  chat->OnKey(13);
  EXPECT_TRUE(edit->m_Visible && edit->IsEditing());
  edit->SetText("well met");
  // The screen's edit handler looks at the last key, and Enter, 13, is what marks the line as
  // finished and to be sent.
  edit->m_LastKey = 13;
  chat->OnEdit(0, 0);
  // The Enter that sent the line can reach the overlay again within the frame; both of these calls
  // must leave the box closed.
  chat->OnKey(13);
  chat->OnKey(13);
  EXPECT_FALSE(edit->m_Visible) << "the box stayed open after the line was sent";
  // Age stands for the frame's end, after which Enter opens the box again.
  chat->Age();
  chat->OnKey(13);
  EXPECT_TRUE(edit->m_Visible) << "the next frame's Enter opens it again";
  chat->OnKey(27);
  EXPECT_FALSE(edit->m_Visible) << "Escape drops the line";
  EXPECT_EQ(chat->m_LineCount, 1) << "the writer sees the line at once";
  // Every machine's session delivers to the game's own dispatcher, so each adds the line once.
  ASSERT_TRUE(PumpUntil([&] { return chat->m_LineCount == 3; },
                        [&] {
                          // Each machine is put in use before its update, so that what it receives
                          // is handled as its own.
                          for (NetMachine* m : {&h, &b, &a}) m->Use()->Update(&DispatchNetMessage, false);
                        }));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chat->m_Text[i], "[Ann]   well met") << i;
    // Colour 3 belongs to side 2, the side that bears the sender's name.
    EXPECT_EQ(chat->m_Colour[i], 3) << i;
  }
  cChatLineListener::Unregister(cMultiplayerChat::LineListener());
  // Run mode and role are shared by all tests, so both go back to the front end's and the single
  // player's.
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
  cGameMode::SetRole(cGameMode::ROLE_SINGLE);
}

}  // namespace QM_FILE_LOCAL
