// A client whose program dies mid-game: it runs in a process of its own and is killed, so no
// word of its leaving reaches the others. The host drops it within the peer time-out, its side
// passes to the computer and the others play on. (The host's death: HostLeftTest.cpp.)
#include <string>
#include <vector>

#include "../InGame/DiplomacyFixture.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/AI/SideManager.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Multiplayer/ChildMachine.h"

namespace QM_FILE_LOCAL {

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

}  // namespace QM_FILE_LOCAL
