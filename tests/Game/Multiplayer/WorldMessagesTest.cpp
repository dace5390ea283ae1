// The messages that keep the machines' worlds in step, from their real senders over a loopback
// session to their handlers: the host's scattered demonstones (311), a guard's life (323), a
// stone's drain (400) and death (401), a side's diplomatic settings (360), and the host's outbox,
// through which every decision of the host's leaves. The machines of
// a test share one world; each test takes away from it what the receiving machine would not
// have yet before that machine reads its messages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/ilib/Util.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Diplomacy/DiplomacyMessages.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Objects/ObjectsFixture.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"
#include "Platform/win32/CRuntime.h"

namespace QM_FILE_LOCAL {

const int16_t kStone = 2070;
const int32_t kDrainAction = 3;

class WorldMessagesTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    util.set_seed(1);
    crt::srand(1);
  }
  void TearDown() override {
    // The machines go first: their last polls may still deliver.
    client_.reset();
    host_.reset();
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    cGameMode::SetSessionRunning(false);
    ObjectsFixture::TearDown();
  }
  // A running multiplayer game between a host and one client.
  void StartGame() {
    host_ = std::make_unique<NetMachine>();
    client_ = std::make_unique<NetMachine>();
    ASSERT_NO_FATAL_FAILURE(HostAndJoin(*host_, "Hal", *client_, "Cy"));
    PlayNetworkGame();
    cGameMode::SetSessionRunning(true);
  }
  static int Count(const NetMachine& m, int16_t id) { return m.Received(id); }
  // Waits until the machine's dispatcher has been given that many messages of the id.
  void Await(NetMachine& m, int16_t id, int count = 1) {
    ASSERT_TRUE(PumpUntil([&] { return Count(m, id) >= count; },
                          [&] {
                            UpdateAll({host_.get(), client_.get()});
                          }))
        << id;
  }
  // The first message of the id the machine's dispatcher was given.
  template <class R>
  static bool First(const NetMachine& m, int16_t id, R* record) {
    for (const NetMachine::Got& got : m.got)
      if (got.id == id) return DecodeNet(record, got.bytes.data() + 2, static_cast<uint16_t>(got.bytes.size() - 2));
    return false;
  }
  // Hands the machine's messages of that id, in order, to the game's dispatcher as that machine.
  static void Deliver(NetMachine& m, int16_t id) {
    m.Use();
    for (const NetMachine::Got& got : std::vector<NetMachine::Got>(m.got))
      if (got.id == id) DispatchNetMessage(got.sender, got.bytes.data(), static_cast<uint16_t>(got.bytes.size()));
  }
  static std::vector<cDemonStoneInstance*> Stones() {
    std::vector<cDemonStoneInstance*> out;
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id)
      if (cDemonStoneInstance* s = dynamic_cast<cDemonStoneInstance*>(Table()->GetObject(id))) out.push_back(s);
    return out;
  }

  std::unique_ptr<NetMachine> host_, client_;
};

TEST_F(WorldMessagesTest, TheHostsScatteredStoneStandsOnTheClientUnderTheSameId) {
  MakeFlatMap(100);
  ASSERT_NO_FATAL_FAILURE(StartGame());
  NetMachine& h = *host_;
  NetMachine& c = *client_;
  h.Use();
  ASSERT_EQ(Table()->ScatterDemonStones(1), 1);
  ASSERT_EQ(Stones().size(), 1u);
  const cDemonStoneInstance* made = Stones()[0];
  const InstanceId id = made->m_id;
  const int16_t type = made->m_typeId, charge = made->m_charge;
  const GridPos cell = made->m_gridPos;
  ASSERT_NO_FATAL_FAILURE(Await(c, 311));
  EXPECT_EQ(Count(h, 311), 0) << "the host made it itself";

  // The client's world has no such stone until the message comes.
  Table()->DeleteObject(id);
  Deliver(c, 311);
  const std::vector<cDemonStoneInstance*> stones = Stones();
  ASSERT_EQ(stones.size(), 1u);
  EXPECT_EQ(stones[0]->m_id, id);
  EXPECT_EQ(stones[0]->m_typeId, type);
  EXPECT_EQ(stones[0]->m_side, 8);
  EXPECT_EQ(stones[0]->m_gridPos, cell);
  EXPECT_EQ(stones[0]->m_charge, charge);

  // The same message again finds the id taken and makes nothing.
  c.log.clear();
  Deliver(c, 311);
  EXPECT_EQ(Stones().size(), 1u);
  EXPECT_TRUE(c.Logged("OUTOFSYNC: failed to create building"));
}

TEST_F(WorldMessagesTest, AGuardsLifeReachesTheClientAndNothingAfterTheEnd) {
  cArmyInstance* guard = Table()->CreateArmy(1, 8);
  ASSERT_NE(guard, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartGame());
  NetMachine& h = *host_;
  NetMachine& c = *client_;
  guard->m_stats.m_maxLife[0] = 10;
  guard->m_stats.m_life = 10.0f;
  // What the host's stone spawner sends of its guard: the maximum life, then the current.
  h.Use();
  for (int16_t kind : {int16_t(0), int16_t(1)}) {
    cSetLifeMessage life;
    life.army = guard->m_id;
    life.kind = kind;
    life.value = 360;
    uint8_t bytes[cSetLifeMessage::SIZE];
    EncodeNet(life, bytes);
    ASSERT_EQ(h.Use()->Send(cMultiplayerManager::TARGET_ALL, 323, bytes, sizeof(bytes), &DispatchNetMessage, true,
                            false, false),
              0);
  }
  ASSERT_NO_FATAL_FAILURE(Await(c, 323, 2));
  Deliver(c, 323);
  EXPECT_EQ(guard->m_stats.m_maxLife[0], 360);
  EXPECT_FLOAT_EQ(guard->m_stats.m_life, 360.0f);

  guard->m_stats.m_maxLife[0] = 10;
  cGameMode::SetSessionRunning(false);
  c.log.clear();
  Deliver(c, 323);
  EXPECT_EQ(guard->m_stats.m_maxLife[0], 10);
  EXPECT_TRUE(c.Logged("the game has ended"));
}

TEST_F(WorldMessagesTest, AStonesDrainAndDeathOnTheHostAreRepeatedOnTheClient) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  cArmyInstance* army = Table()->CreateArmy(1, 1);
  ASSERT_TRUE(stone && army);
  ASSERT_NO_FATAL_FAILURE(StartGame());
  NetMachine& h = *host_;
  NetMachine& c = *client_;
  stone->m_stats.m_life = 50.0f;
  army->m_action.targetId = stone->m_id;
  army->m_action.action = kDrainAction;

  h.Use();
  ASSERT_TRUE(stone->AddDrainer(army->m_id));
  ASSERT_NO_FATAL_FAILURE(Await(c, 400));
  cDrainStoneMessage drain;
  ASSERT_TRUE(First(c, 400, &drain));
  EXPECT_EQ(drain.stone, stone->m_id);
  EXPECT_EQ(drain.army, army->m_id);
  // The client's stone has no drainer until the host's word comes.
  stone->m_drainers.clear();
  stone->m_drainLeft = 0;
  Deliver(c, 400);
  EXPECT_EQ(stone->m_drainers, std::vector<InstanceId>{army->m_id});
  EXPECT_GT(stone->m_drainLeft, 0);

  // The host's stone runs out of time with nobody draining it: it tells the clients, then dies.
  h.Use();
  stone->m_drainers.clear();
  stone->m_charge = 0;
  stone->m_vanishActive = 1;
  stone->m_vanishLeft = 0;
  stone->m_sideChangeTime = 1000;
  cGameTimer::GetInstance()->m_total = 5000;
  stone->Update(1000, 0);
  EXPECT_EQ(stone->m_alive, 0);
  ASSERT_NO_FATAL_FAILURE(Await(c, 401));
  cDemonStoneDieMessage gone;
  ASSERT_TRUE(First(c, 401, &gone));
  EXPECT_EQ(gone.time, 5000) << "dated by the host's clock";
  // On the client it still stood, its clock behind the host's: the stone goes when the clock
  // gets there, as its ruin would otherwise fall earlier than on the host.
  stone->m_alive = 1;
  cGameTimer::GetInstance()->m_total = 4960;
  Deliver(c, 401);
  EXPECT_EQ(stone->m_alive, 1) << "let go ahead of this clock, it waits";
  cGameTimer::GetInstance()->m_total = 5000;
  c.context.ReleaseHeld(5000);
  EXPECT_EQ(stone->m_alive, 0);
}

// The host takes a drained stone, scatters its replacement with a guard and lets it go in one
// step, and sends the death (dated) before the essence, the replacement, the guard, its life and
// its promotions. A client whose clock is behind the death holds them behind it (the guard itself
// is made at once, as every army): until its clock gets there it holds no essence or replacement
// the host made only then, and from then on what the host holds.
TEST_F(WorldMessagesTest, WhatTheHostSentAfterAStonesHeldDeathWaitsBehindIt) {
  MakeFlatMap(100);
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  cArmyInstance* army = Table()->CreateArmy(1, 1);
  ASSERT_TRUE(stone && army);
  ASSERT_NO_FATAL_FAILURE(StartGame());
  NetMachine& h = *host_;
  NetMachine& c = *client_;
  cDemonstoneManager* stones = cDemonstoneManager::GetInstance();
  const int16_t essenceBefore = stones->GetEssence(1);
  const InstanceId highestBefore = Table()->m_highestId;

  h.Use();
  stone->m_charge = 30;
  // The demo's stones name no guards: each kind is guarded by the army type 1 here.
  struct GuardTypes {
    std::vector<int32_t>* lists = cActiveObjectManager::GetInstance()->m_demonTypes;
    std::vector<int32_t> kept[cActiveObjectManager::DEMON_LISTS];
    GuardTypes() {
      for (int i = 0; i < cActiveObjectManager::DEMON_LISTS; ++i) kept[i] = std::exchange(lists[i], {1});
    }
    ~GuardTypes() {
      for (int i = 0; i < cActiveObjectManager::DEMON_LISTS; ++i) lists[i] = kept[i];
    }
  } guardTypes;
  army->m_action.targetId = stone->m_id;
  army->m_action.action = kDrainAction;
  ASSERT_TRUE(stone->AddDrainer(army->m_id));
  ASSERT_NO_FATAL_FAILURE(Await(c, 400));
  const size_t heardBefore = c.got.size();
  h.Use();
  stone->m_drainLeft = 1;
  stone->m_sideChangeTime = 900;
  cGameTimer::GetInstance()->m_total = 5000;
  stone->Update(1000, 0);
  ASSERT_EQ(stone->m_alive, 0);
  const int16_t essenceAfter = stones->GetEssence(1);
  ASSERT_GT(essenceAfter, essenceBefore);
  // What the host made in that step: the replacement, and its guard when the draw gave one.
  std::vector<std::pair<InstanceId, std::string>> made;
  for (InstanceId id = highestBefore + 1; id <= Table()->m_highestId; ++id)
    if (Table()->GetObject(id)) made.push_back({id, SharedObjectDump(id)});
  ASSERT_EQ(made.size(), 2u) << "the draw of this seed gives the replacement a guard";
  ASSERT_NO_FATAL_FAILURE(Await(c, 323, 2));
  for (int i = 0; i < 20; ++i) UpdateAll({host_.get(), client_.get()});

  // The client's world before the host's words: the stone stands, nothing new, no essence.
  stone->m_alive = 1;
  for (const auto& object : made) Table()->DeleteObject(object.first);
  stones->AddEssence(1, essenceBefore - essenceAfter);
  cGameTimer::GetInstance()->m_total = 4960;
  c.Use();
  std::vector<int16_t> order;
  for (size_t i = heardBefore; i < c.got.size(); ++i) {
    const NetMachine::Got& got = c.got[i];
    order.push_back(got.id);
    DispatchNetMessage(got.sender, got.bytes.data(), static_cast<uint16_t>(got.bytes.size()));
  }
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(order.front(), 401) << "the death leads what the host sent";
  EXPECT_EQ(stone->m_alive, 1);
  EXPECT_EQ(stones->GetEssence(1), essenceBefore) << "no essence from a stone that still stands";
  EXPECT_EQ(Table()->GetObject(made[0].first), nullptr) << "the replacement waits for the host's time of it";
  const cArmyInstance* guard = dynamic_cast<const cArmyInstance*>(Table()->GetObject(made[1].first));
  ASSERT_NE(guard, nullptr) << "an army is made at once: a word of its maker's may name it right behind";
  cSetLifeMessage tripled;
  ASSERT_TRUE(First(c, 323, &tripled));
  EXPECT_NE(guard->m_stats.m_maxLife[0], tripled.value) << "its tripled life waits behind the death";

  cGameTimer::GetInstance()->m_total = 5000;
  c.context.ReleaseHeld(5000);
  EXPECT_EQ(stone->m_alive, 0);
  EXPECT_EQ(stones->GetEssence(1), essenceAfter);
  for (const auto& object : made) {
    ASSERT_NE(Table()->GetObject(object.first), nullptr) << object.first;
    std::string report =
        DesyncReport(object.first, {"host", "client"}, {object.second, SharedObjectDump(object.first)});
    // No message tells a client which stone a guard guards; that difference is not the order's.
    const size_t guarded = report.find(" guardedStoneId: ");
    if (guarded != std::string::npos) {
      const size_t line = report.rfind('\n', guarded) + 1;
      report.erase(line, report.find('\n', guarded) + 1 - line);
    }
    EXPECT_EQ(report, "") << "as the host holds it";
  }
}

TEST_F(WorldMessagesTest, ASidesDiplomaticSettingsReachTheHostFromItsOwnPlayerOnly) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  NetMachine& h = *host_;
  NetMachine& c = *client_;
  cGameSide* side = MakeSide(1, cSide::kMortal);
  ASSERT_NE(side, nullptr);
  side->m_playerId = static_cast<int32_t>(c.Id());
  for (int i = 0; i < 8; ++i) side->m_ambassadorCost[i] = 10 * i - 20;
  for (int i = 0; i < cGameSide::kResourceCount; ++i) side->m_tradingPercentage[i] = 5 + i;

  c.Use();
  ASSERT_TRUE(SendDiplomacyCosts(*side));
  ASSERT_NO_FATAL_FAILURE(Await(h, 360));
  // The host's record still holds the old settings.
  for (int32_t& cost : side->m_ambassadorCost) cost = 0;
  for (int32_t& share : side->m_tradingPercentage) share = 0;
  Deliver(h, 360);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(side->m_ambassadorCost[i], 10 * i - 20) << i;
  for (int i = 0; i < cGameSide::kResourceCount; ++i) EXPECT_EQ(side->m_tradingPercentage[i], 5 + i) << i;

  // Another player's word about the side changes nothing.
  side->m_playerId = static_cast<int32_t>(h.Id()) + 1000;
  for (int32_t& cost : side->m_ambassadorCost) cost = 0;
  h.log.clear();
  Deliver(h, 360);
  EXPECT_EQ(side->m_ambassadorCost[0], 0);
  EXPECT_TRUE(h.Logged("is not the sender's"));
}

// A decision of the host's is carried out on the host through the handler the client runs and
// reaches the client; the same call on the client changes and sends nothing, so game code needs
// no test of which end it runs on.
TEST_F(WorldMessagesTest, ADecisionActsOnTheHostThroughTheHandlerAndReachesTheClientButAClientsDecisionDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft = 5;
  cTimeExtendedMessage extended;
  extended.remaining = 90000;

  client_->Use();
  EXPECT_FALSE(cHostOutbox::Level().Decides());
  EXPECT_FALSE(cHostOutbox::Level().Decide(372, extended));
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft, 5u) << "a client's decision is not carried out";

  host_->Use();
  EXPECT_TRUE(cHostOutbox::Level().Decides());
  EXPECT_TRUE(cHostOutbox::Level().Decide(372, extended));
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft, 90000u)
      << "the host carries its decision out at once, through the handler";
  ASSERT_NO_FATAL_FAILURE(Await(*client_, 372));
  for (int i = 0; i < 20; ++i) UpdateAll({host_.get(), client_.get()});
  EXPECT_EQ(client_->Received(372), 1) << "the client hears the host's decision once, and nothing of its own";
  EXPECT_EQ(host_->Received(372), 0) << "the host hears no client's";
}

// A wish goes from a client to the host, a told decision from the host to the client, and a
// controller's word from the host to everyone and from a client to the host.
TEST_F(WorldMessagesTest, EachCallOfTheOutboxGoesWhereItsRoleSendsIt) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  cDismissUnitMessage dismiss;
  dismiss.unit = 7;
  dismiss.side = 1;
  cAttackMessage attack;
  attack.attacker = 7;
  attack.victim = 8;
  attack.time = -1;

  // `from` makes a call that sends: `to` hears the message of that id.
  const auto sends = [&](NetMachine& from, const std::function<bool()>& call, NetMachine& to, int16_t id) {
    from.Use();
    EXPECT_TRUE(call()) << id;
    ASSERT_NO_FATAL_FAILURE(Await(to, id));
  };

  // A wish: the client asks the host; the host is told to decide it itself and sends nothing.
  client_->Use();
  EXPECT_FALSE(cHostOutbox::Level().Tell(324, dismiss)) << "a client tells nothing";
  host_->Use();
  EXPECT_FALSE(cHostOutbox::Level().AskHost(325, dismiss));
  ASSERT_NO_FATAL_FAILURE(sends(
      *client_, [&] { return cHostOutbox::Level().AskHost(325, dismiss); }, *host_, 325));

  // A told decision the host carried out already: to the client, not looped back.
  ASSERT_NO_FATAL_FAILURE(sends(
      *host_, [&] { return cHostOutbox::Level().Tell(324, dismiss); }, *client_, 324));

  // A controller's word: the host's to everyone, a client's to the host.
  ASSERT_NO_FATAL_FAILURE(sends(
      *host_, [&] { return cHostOutbox::Level().Speak(330, attack); }, *client_, 330));
  ASSERT_NO_FATAL_FAILURE(sends(
      *client_, [&] { return cHostOutbox::Level().Speak(330, attack); }, *host_, 330));
  for (int i = 0; i < 20; ++i) UpdateAll({host_.get(), client_.get()});
  EXPECT_EQ(host_->Received(325), 1);
  EXPECT_EQ(client_->Received(325), 0);
  EXPECT_EQ(host_->Received(324), 0);
  EXPECT_EQ(client_->Received(324), 1);
  EXPECT_EQ(host_->Received(330), 1);
  EXPECT_EQ(client_->Received(330), 1);
}

}  // namespace QM_FILE_LOCAL
