// The messages that keep the machines' worlds in step, from their real senders over a loopback
// session to their handlers: the host's scattered demonstones (311), a guard's life (323), a
// stone's drain (400) and death (401), and a side's diplomatic settings (360). The machines of
// a test share one world; each test takes away from it what the receiving machine would not
// have yet before that machine reads its messages.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Engine/ilib/Util.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSector.h"
#include "Game/InGame/DiplomacyMessages.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Objects/ObjectsFixture.h"
#include "Game/Objects/cDemonStoneInstance.h"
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
  stone->Update(1000, 0);
  EXPECT_EQ(stone->m_alive, 0);
  ASSERT_NO_FATAL_FAILURE(Await(c, 401));
  // On the client it still stood.
  stone->m_alive = 1;
  Deliver(c, 401);
  EXPECT_EQ(stone->m_alive, 0);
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

}  // namespace QM_FILE_LOCAL
