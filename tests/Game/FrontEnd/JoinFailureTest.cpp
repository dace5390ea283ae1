// Joining a game from the game search when its host fails the joiner: a host gone since the
// search found it, one whose game has started, one that takes the connection but never admits
// anyone, and one that leaves while the joiner waits. The program is one machine of a loopback
// network on ports the system gives; its waits run on a clock of the test's own, which moves on
// at every reading, so a wait that never ended would show as a clock run far past its time-outs.
#include <functional>
#include <string>

#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/MultiplayerJoin.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cMultiplayerEnumGames.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Hud/cFloatingManager.h"

namespace QM_FILE_LOCAL {

class JoinFailureTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    for (const char* tag : {"[FAILEDTOJOINGAME]", "[GAMEMAYBESTARTED]"})
      cTextLibrary::GetInstance()->SetText(tag, (std::string("text of ") + tag).c_str());
    s_Test = this;
    DP8Machine& machine = j.context.Machine();
    machine.clock = [](void*) { return s_Test->Tick(); };
    j.Use();
  }
  void TearDown() override {
    hostWorks = false;
    j.Use();
    FrontEndTest::TearDown();
    ORVMain::DestroyInstance();
    cFloatingManager::DestroyInstance();
    s_Test = nullptr;
  }

  // Each reading of the program's clock moves it on 10 ms, and the host works meanwhile (in the
  // program's every wait, which reads the clock at each turn).
  DWORD Tick() {
    j.now += 10;
    if (hostWorks && !pumping) {
      pumping = true;
      if (onTick) onTick();
      if (hostWorks) h.Update();
      j.Use();
      pumping = false;
    }
    return j.now;
  }

  // The host's game under the name "Ysolde's game": with its session manager, which admits
  // joiners, or with the session alone, which nobody admits into.
  void Host(bool admits) {
    if (admits) {
      HostGame(h, "Ysolde", 4, "Ysolde's game");
    } else {
      ASSERT_EQ(0, h.Peer()->Host(cDirectPlayPeer::SP_TCPIP, "Ysolde's game", cString("Ysolde"), cString("Ysolde"), 4));
    }
    hostWorks = true;
  }

  // The game search on the local network finds the host's game and chooses it.
  void FindTheGame() {
    cConnectionSettings settings = TcpTo("127.0.0.1");
    j.context.SetPort(h.context.Machine().listenPort);
    ASSERT_EQ(j.Use()->Initialize(&settings, false), 0);
    cMultiplayerEnumGames::OpenForConnection(1);
    auto* list = dynamic_cast<cListBox*>(cMultiplayerEnumGames::GetInstance()->FindWidget("list_games"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return cMultiplayerEnumGames::s_GameCount == 1; },
                          [&] { j.Use()->Update(&DispatchNetMessage, false); }));
    EXPECT_EQ(list->GetSelection(), 0);
  }

  static std::string BoxText(const char* name) {
    cWindow* w = cMessageBoxMenu::GetInstance()->FindWidget(name);
    return w && w->m_Text ? w->m_Text : "";
  }

public:
  static JoinFailureTest* s_Test;
  NetMachine h, j;
  bool hostWorks = false, pumping = false;
  std::function<void()> onTick;
};
JoinFailureTest* JoinFailureTest::s_Test = nullptr;

TEST_F(JoinFailureTest, AHostThatFailsTheJoinerEndsInTheFailureBoxAndItsOkLeadsBackToTheMainMenu) {
  const struct {
    const char* what;
    bool admits;                                    // the host has its session manager
    DWORD waits;                                    // the least the join waits, on its clock
    std::function<void(JoinFailureTest*)> arrange;  // after the search found the game
  } cases[] = {
      // The connection's time-out.
      {"the host has gone since the search found its game", true, 5000,
       [](JoinFailureTest* t) {
         t->hostWorks = false;
         t->h.Use();
         t->h.context.DestroyManager();
         t->h.context.DestroyPeer();
         t->j.Use();
       }},
      {"the host's game has started", true, 0, [](JoinFailureTest* t) { t->h.Use()->MarkGameStarted(); }},
      // The admission's time-out, once connected.
      {"the host takes the connection but admits no one", false, kJoinAdmitTimeoutMs, nullptr},
      {"the host leaves while the program waits to be admitted", true, kJoinAdmitTimeoutMs,
       [](JoinFailureTest* t) {
         // Once the program has the host's first hello: connected, and not yet admitted.
         t->onTick = [t] {
           const char* hello = t->j.Use()->GetHostVersion();
           if (!hello || !*hello) return;
           t->h.Use();
           t->hostWorks = false;
           t->h.context.DestroyManager();
           t->h.context.DestroyPeer();
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hostWorks = false;
    onTick = nullptr;
    ASSERT_NO_FATAL_FAILURE(Host(c.admits));
    ASSERT_NO_FATAL_FAILURE(FindTheGame());
    if (c.arrange) c.arrange(this);
    j.Use();
    ORVMain* app = ORVMain::GetInstance();
    app->m_endGameRequest = 0;
    cMultiplayerEnumGames* search = cMultiplayerEnumGames::GetInstance();

    const DWORD started = j.now;
    search->OnClick(cMultiplayerEnumGames::kContinueId, 0, 0);
    // The connection's time-out and then the admission's, each 5 seconds, bound the join.
    EXPECT_GE(j.now - started, c.waits);
    EXPECT_LE(j.now - started, 5000u + kJoinAdmitTimeoutMs + 1000u) << "the join waited past its time-outs";
    cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
    ASSERT_TRUE(box->m_Open);
    EXPECT_EQ(BoxText("str_heading"), "text of [FAILEDTOJOINGAME]");
    EXPECT_EQ(BoxText("str_message"), "text of [GAMEMAYBESTARTED]");
    EXPECT_EQ(BoxText("butt_center"), "text of [OK]");
    EXPECT_TRUE(search->m_Open) << "the search stays behind the box";
    EXPECT_EQ(app->m_endGameRequest, 0);

    // The box's OK ends the session and the search, and the program goes back to the main menu
    // without the closing notice of a game.
    box->OnClick(1, 0, 0);
    EXPECT_FALSE(box->m_Open);
    EXPECT_FALSE(search->m_Open);
    EXPECT_TRUE(j.Use()->IsCloseRequested());
    EXPECT_EQ(app->m_endGameRequest, 1);
    EXPECT_EQ(app->m_endSilent, 1);
    EXPECT_EQ(app->m_endShowResult, 0);

    hostWorks = false;
    onTick = nullptr;
    h.Use();
    h.context.DestroyManager();
    h.context.DestroyPeer();
    j.Use();
    j.context.DestroyManager();
    j.context.DestroyPeer();
  }
}

}  // namespace QM_FILE_LOCAL
