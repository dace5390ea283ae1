// Players whose programs die mid-game: each runs in a process of its own and is killed, so no
// word of its leaving reaches the others. A client that goes is dropped by the host within the
// peer time-out, its side passes to the computer and the others play on; a host that goes ends
// the game on every client with the host-left box.
#include <string>
#include <vector>

#include "../InGame/DiplomacyFixture.h"
#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/Multiplayer/ChildMachine.h"
#include "Game/Multiplayer/cSessionListener.h"
#include "Game/VQRMain/SessionListener.h"

namespace {

// The silence after which a peer counts as gone, on the machines' own clocks, moved a second at a
// time; within each second the machines still in the game hear from each other (a marker each
// way from the first to every other), however slow the computer. True once gone() holds.
bool SecondsPass(const std::vector<NetMachine*>& running, const std::function<bool()>& gone) {
  const DWORD timeOut = running.front()->context.Machine().peerTimeoutMs;
  for (DWORD waited = 0; waited <= timeOut + 2000; waited += 1000) {
    if (gone()) return true;
    for (NetMachine* m : running) m->now += 1000;
    for (size_t i = 1; i < running.size(); ++i) {
      if (!Flushed(*running[0], *running[i], running) || !Flushed(*running[i], *running[0], running)) return false;
    }
  }
  return gone();
}

class KilledClientTest : public DiplomacyFixture {
protected:
  void TearDown() override {
    child.Kill();
    SideManager::DestroyInstance();
    cMessageBoxMenu::DestroyInstance();
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    cGameMode::SetSessionRunning(false);
    cGameMode::SetLocalSide(0);
    DiplomacyFixture::TearDown();
  }
  NetMachine h, a;
  ChildMachine child;
};

TEST_F(KilledClientTest, TheHostDropsItWithinThePeerTimeOutAndItsSideGoesToTheComputer) {
  cTextLibrary::GetInstance()->SetText("[SHASLEFTTHEGAME]", "%s has gone.");
  cTextLibrary::GetInstance()->SetText("[AITAKEOVER]", "The computer plays on.");
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", a, "Ann"));
  const uint16_t port = h.context.Machine().listenPort;
  ASSERT_TRUE(child.Start([port](const std::function<void(uint32_t)>& report) {
    NetMachine c;
    // Its own id comes with the session's first news, a poll after the connect.
    const bool joined = JoinAt(c, port, "Cid", {}) && PumpUntil([&] { return c.Id() != 0; }, [&] { c.Update(); });
    report(joined ? c.Id() : 0);
    ChildMachine::Serve(c);
  }));
  uint32_t cid = 0;
  ASSERT_TRUE(child.Await(&cid, [&] { UpdateAll({&h, &a}); }));
  ASSERT_NE(cid, 0u) << "the child joined";
  ASSERT_TRUE(PumpUntil([&] { return h.Use()->GetTableCount() == 3 && a.Use()->GetTableCount() == 3; },
                        [&] {
                          UpdateAll({&h, &a});
                        }));

  // The game runs: each side is a player's.
  const uint32_t ids[3] = {h.Id(), a.Id(), cid};
  for (int16_t side = 0; side < 3; ++side) {
    Side(side)->m_controller = cSide::kHuman;
    Side(side)->m_playerId = static_cast<int32_t>(ids[side]);
  }
  for (NetMachine* m : {&h, &a}) m->Use()->MarkGameStarted();
  h.Use();
  PlayNetworkGame();
  cGameMode::SetSessionRunning(true);

  child.Kill();
  ASSERT_TRUE(SecondsPass({&h, &a}, [&] { return h.Use()->FindTableIndex(cid) < 0; }))
      << "the host dropped the silent player within the peer time-out";
  EXPECT_TRUE(h.Logged("silent"));
  ASSERT_TRUE(PumpUntil([&] { return a.Use()->FindTableIndex(cid) < 0; }, [&] { UpdateAll({&h, &a}); }));
  EXPECT_EQ(Side(2)->m_controller, cSide::kComputer);
  EXPECT_EQ(Side(2)->m_playerId, -1);
  EXPECT_EQ(Side(1)->m_controller, cSide::kHuman);
  // The two others play on: the session holds them both and they still talk.
  for (NetMachine* m : {&h, &a}) {
    EXPECT_TRUE(m->Use()->IsGameStarted());
    EXPECT_FALSE(m->Use()->IsHostLost());
    EXPECT_EQ(m->Use()->GetTableCount(), 2);
  }
  EXPECT_TRUE(Flushed(a, h, {&h, &a}));
  EXPECT_TRUE(Flushed(h, a, {&h, &a}));
}

class KilledHostTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    cSessionListeners::Add(ApplicationSessionListener());
    for (const char* tag : {"[HOSTLEFT]", "[NOBATTLE]"})
      cTextLibrary::GetInstance()->SetText(tag, (std::string("text of ") + tag).c_str());
  }
  void TearDown() override {
    child.Kill();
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
  NetMachine a, b;
  ChildMachine child;
};

TEST_F(KilledHostTest, EveryClientEndsTheGameWithTheHostLeftBox) {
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
  // Nothing comes from the host any more: the clients' clocks alone tell them it has gone.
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
  EXPECT_EQ(BoxText("str_heading"), "text of [HOSTLEFT]");
  EXPECT_EQ(BoxText("str_message"), "text of [NOBATTLE]");
  // Its button closes the session on the machine that answers.
  a.Use();
  cMessageBoxMenu::GetInstance()->OnClick(1, 0, 0);
  EXPECT_TRUE(a.Use()->IsCloseRequested());
  a.Update();
  a.Update();
  EXPECT_EQ(a.Use()->GetPlayerCount(), 0);
}

}  // namespace
