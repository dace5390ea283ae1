#include <string>
#include <vector>

#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/Multiplayer/ChildMachine.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/cSessionListener.h"
#include "Game/VQRMain/SessionListener.h"

namespace QM_FILE_LOCAL {

// The front end of clients whose host may leave: the application listens to the session, and
// the box's texts are known.
class HostLeftBoxTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The application hears the session as the game's static objects make it.
    cSessionListeners::Add(ApplicationSessionListener());
    for (const char* tag : {"[HOSTLEFT]", "[NOBATTLE]"})
      cTextLibrary::GetInstance()->SetText(tag, (std::string("text of ") + tag).c_str());
  }
  void TearDown() override {
    cNetContext::SetCurrent(nullptr);
    cSessionListeners::Remove(ApplicationSessionListener());
    cGameMode::SetSessionRunning(false);
    FrontEndTest::TearDown();
  }
  static std::string BoxText(const char* name) {
    if (!cMessageBoxMenu::HasInstance() || !cMessageBoxMenu::GetInstance()->m_Open) return "";
    cWindow* w = cMessageBoxMenu::GetInstance()->FindWidget(name);
    return w && w->m_Text ? w->m_Text : "";
  }
  // The host-left box is open on the acting machine; its button closes the session of `m`.
  static void ExpectTheBoxAndAnswerIt(NetMachine& m) {
    EXPECT_EQ(BoxText("str_heading"), "text of [HOSTLEFT]");
    EXPECT_EQ(BoxText("str_message"), "text of [NOBATTLE]");
    cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
    EXPECT_EQ(box->m_ButtonMode, cMessageBoxMenu::kOneButton);
    EXPECT_EQ(BoxText("butt_center"), "text of [OK]");
    m.Use();
    box->OnClick(1, 0, 0);
    EXPECT_TRUE(m.Use()->IsCloseRequested());
    m.Update();
    m.Update();
    EXPECT_EQ(m.Use()->GetPlayerCount(), 0);
  }
};

// The host leaves a game of three, running or still in the lobby, over the loopback network.
class HostLeftTest : public HostLeftBoxTest {
protected:
  void SetUp() override {
    HostLeftBoxTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(HostAndJoinTwo(h, a, b));
  }
  void HostLeaves() {
    h.Use()->RequestClose();
    h.Update();  // asks its session to close
    h.Update();  // which closes
    ASSERT_TRUE(PumpUntil([&] { return a.Use()->IsHostLost() && b.Use()->IsHostLost(); },
                          [&] {
                            UpdateAll({&a, &b});
                          }));
  }

  NetMachine h, a, b;
  std::vector<NetMachine*> all{&h, &a, &b};
};

TEST_F(HostLeftTest, TheHostLeavingARunningGameEndsItOnTheClientsWithTheTwoBoxes) {
  for (NetMachine* m : all) m->Use()->MarkGameStarted();
  HostLeaves();
  for (NetMachine* m : {&a, &b}) {
    EXPECT_FALSE(m->Use()->IsGameStarted()) << "the game is over for this machine";
    EXPECT_EQ(m->Use()->GetHostIndex(), -1);
    EXPECT_TRUE(m->Logged("the host has left"));
  }
  ExpectTheBoxAndAnswerIt(a);
}

TEST_F(HostLeftTest, InTheLobbyTheHostLeavingShowsNoBox) {
  HostLeaves();
  EXPECT_FALSE(cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open);
}

// The host's program dies: no word reaches the clients, whose own clocks tell them it has gone.
TEST_F(HostLeftBoxTest, AKilledHostEndsTheGameOnEveryClientWithTheBox) {
  ChildMachine child;
  ASSERT_TRUE(child.Start([](const std::function<void(uint32_t)>& report) {
    NetMachine h;
    cConnectionSettings s = TcpTo(nullptr);
    cMultiplayerManager* manager = h.Use();
    const bool initialized = manager->Initialize(&s, false) == 0;
    manager->SetPlayerName("Hal");
    const bool hosting = initialized && manager->Host("Test Game", 4) &&
                         PumpUntil([&] { return h.Use()->GetTableCount() == 1; }, [&] { h.Update(); });
    report(hosting ? h.context.Machine().listenPort : 0);
    ChildMachine::Serve(h);
  }));
  uint32_t port = 0;
  ASSERT_TRUE(child.Await(&port, [] {}));
  ASSERT_NE(port, 0u) << "the child hosts";
  NetMachine a, b;
  ASSERT_TRUE(JoinAt(a, static_cast<uint16_t>(port), "Ann", {}));
  ASSERT_TRUE(JoinAt(b, static_cast<uint16_t>(port), "Bob", {&a}));
  ASSERT_TRUE(PumpUntil(
      [&] {
        return a.Use()->GetTableCount() == 3 && b.Use()->GetTableCount() == 3 && a.Use()->AllPlayersKnown() &&
               b.Use()->AllPlayersKnown();
      },
      [&] {
        UpdateAll({&a, &b});
      }));
  for (NetMachine* m : {&a, &b}) m->Use()->MarkGameStarted();

  child.Kill();
  const DWORD timeOut = a.context.Machine().peerTimeoutMs;
  for (DWORD waited = 0; waited <= timeOut + 2000 && !(a.Use()->IsHostLost() && b.Use()->IsHostLost());
       waited += 1000) {
    a.now += 1000;
    b.now += 1000;
    UpdateAll({&a, &b});
  }
  ASSERT_TRUE(PumpUntil([&] { return a.Use()->IsHostLost() && b.Use()->IsHostLost(); }, [&] { UpdateAll({&a, &b}); }));
  for (NetMachine* m : {&a, &b}) {
    EXPECT_FALSE(m->Use()->IsGameStarted()) << "the game is over for this machine";
    EXPECT_TRUE(m->Logged("the host has left"));
  }
  ExpectTheBoxAndAnswerIt(a);
}

}  // namespace QM_FILE_LOCAL
