// Moves in a network game: only the host searches and steps. What a host's walk sends, played
// back on a client through the real dispatcher, walks the client's copy of the army the same
// way; a client's own move only asks the host, and asks again when the host stays silent.
#include <memory>
#include <vector>

#include "ArmyFixture.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Scenario/cGameSide.h"

namespace QM_FILE_LOCAL {

class ArmyMoveNetTest : public ArmyFixture {
protected:
  void TearDown() override {
    cGameMode::SetSessionRunning(false);
    ArmyFixture::TearDown();
  }
  static void Play(NetMachine& m, int16_t localSide) {
    m.Use();
    PlayNetworkGame();
    cGameMode::SetSessionRunning(true);
    cGameMode::SetLocalSide(localSide);
  }
  static cArmyInstance* Walker(int16_t side, int x, int y) {
    cArmyInstance* army = PlacedArmy(side, x, y);
    army->m_stats.m_moveSpeed[cObjectStats::FINAL] = 5;
    return army;
  }
  static void Order(cArmyInstance* army, int x, int y) {
    army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y))));
    army->ProcessAction();
  }
  // Ticks of 50 ms for the time given, noting each new cell the army reaches.
  static int32_t Run(cArmyInstance* army, int32_t from, int32_t ms, std::vector<GridPos>& cells) {
    int32_t now = from;
    for (; now < from + ms;) {
      now += 50;
      Tick(now);
      if (army->m_gridPos != cells.back()) cells.push_back(army->m_gridPos);
    }
    return now;
  }
  static std::vector<NetMachine::Got> Taken(NetMachine& m, std::vector<int16_t> ids) {
    std::vector<NetMachine::Got> out;
    for (const NetMachine::Got& g : m.got)
      if (std::find(ids.begin(), ids.end(), g.id) != ids.end()) out.push_back(g);
    m.got.clear();
    return out;
  }
  static void Deliver(const NetMachine::Got& g) {
    DispatchNetMessage(g.sender, g.bytes.data(), static_cast<uint16_t>(g.bytes.size()));
  }
};

TEST_F(ArmyMoveNetTest, AHostsPathStepsAndStopPlayedOnAClientWalkItsArmyThroughTheSameCellsToTheGoal) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  Play(h, 1);
  const GridPos start(5, 5), goal(20, 12);
  cArmyInstance* army = Walker(1, start.x, start.y);
  Cell(12, 8)->m_blockerCount = 1;  // the way bends round it
  Order(army, goal.x, goal.y);
  std::vector<GridPos> hostCells{start};
  int32_t now = 1000;
  while (now < 40000 && (army->m_orders.GetCount() > 0 || army->m_action.action != ACTION_IDLE))
    now = Run(army, now, 50, hostCells);
  ASSERT_EQ(army->m_gridPos, goal);
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  const std::vector<NetMachine::Got> sent = Taken(c, {300, 302, 303});
  EXPECT_EQ(c.Received(300), 0);
  int ticks = 0;
  for (const NetMachine::Got& g : sent) ticks += g.id == 302;
  EXPECT_EQ(ticks, static_cast<int>(hostCells.size()) - 1) << "one tick per step";
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().id, 300);
  EXPECT_EQ(sent.back().id, 303);

  // The same army back at its start, as the client's copy of it stood before the walk.
  army->RemoveFromMap();
  ASSERT_TRUE(army->PlaceAtCell(start, 1));
  army->m_path.Clear();
  Play(c, 2);
  std::vector<GridPos> clientCells{start};
  for (const NetMachine::Got& g : sent) {
    Deliver(g);
    if (army->m_gridPos != clientCells.back()) clientCells.push_back(army->m_gridPos);
    now = Run(army, now, 1000, clientCells);
  }
  EXPECT_EQ(clientCells, hostCells);
  EXPECT_EQ(army->m_gridPos, goal);
  EXPECT_EQ(army->m_position[0], goal.x * 60.0f);
  EXPECT_EQ(army->m_position[1], goal.y * 60.0f);
  EXPECT_EQ(army->m_action.action, ACTION_IDLE);
  EXPECT_EQ(army->m_path.GetCount(), 0);
  EXPECT_EQ(Claimed(army), 1);
}

// Steps and stops that name no army, an army off the map, or a cell off the map change nothing.
TEST_F(ArmyMoveNetTest, AClientTakesNoStepOrStopItCannotCheck) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  Play(c, 2);
  cArmyInstance* army = Walker(1, 10, 10);
  cArmyInstance* away = MakeArmy(1);
  const uint32_t host = h.Id();
  c.Use();
  const struct {
    const char* name;
    int32_t id;
    NetCell cell;
  } kCases[] = {
      {"no such army", 4000, {11, 10}},
      {"an army off the map", away->m_id, {11, 10}},
      {"a cell off the map", army->m_id, {60, 10}},
      {"a negative cell", army->m_id, {-1, 10}},
  };
  for (const auto& k : kCases) {
    cPathTickMessage tick;
    tick.army = k.id;
    tick.from = {10, 10};
    tick.to = k.cell;
    HandleNetMessage(302, host, tick);
    cStopMessage stop;
    stop.army = k.id;
    stop.cell = k.cell;
    HandleNetMessage(303, host, stop);
    EXPECT_EQ(army->m_gridPos, GridPos(10, 10)) << k.name;
    EXPECT_EQ(Claimed(army), 1) << k.name;
    EXPECT_FALSE(away->IsOnMap()) << k.name;
  }
  cStopMessage stop;
  stop.army = army->m_id;
  stop.cell = {11, 10};
  HandleNetMessage(303, c.Id(), stop);
  EXPECT_EQ(army->m_gridPos, GridPos(10, 10)) << "a stop counts from the host only";
  HandleNetMessage(303, host, stop);
  EXPECT_EQ(army->m_gridPos, GridPos(11, 10));
}

// Two armies that changed places on the host: each stop finds its cell held by the other on the
// client. The first is refused and kept; the second, whose cell is the first's wish, exchanges
// the two. A stop onto a cell an army holds that wants no exchange stays refused.
TEST_F(ArmyMoveNetTest, TwoStopsThatExchangeTwoArmiesCellsOnTheHostExchangeThemOnAClient) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  Play(c, 2);
  cArmyInstance* a = Walker(1, 10, 10);
  cArmyInstance* b = Walker(1, 11, 10);
  cArmyInstance* idle = Walker(1, 12, 10);
  const uint32_t host = h.Id();
  c.Use();
  const auto stop = [&](const cArmyInstance* army, int16_t x, int16_t y) {
    cStopMessage m;
    m.army = army->m_id;
    m.cell = {x, y};
    m.time = -1;
    HandleNetMessage(303, host, m);
  };
  stop(b, 12, 10);
  EXPECT_EQ(b->m_gridPos, GridPos(11, 10)) << "a cell another army holds, with no wish for b's";
  stop(a, 11, 10);
  EXPECT_EQ(a->m_gridPos, GridPos(10, 10)) << "b's wish was 12,10, not a's cell";
  stop(b, 10, 10);
  EXPECT_EQ(a->m_gridPos, GridPos(11, 10));
  EXPECT_EQ(b->m_gridPos, GridPos(10, 10));
  EXPECT_EQ(idle->m_gridPos, GridPos(12, 10));
  for (const cArmyInstance* army : {a, b, idle}) {
    EXPECT_EQ(Claimed(army), 1) << army->m_id;
    EXPECT_EQ(cArmyInstance::Map()->GetGrid(army->m_gridPos)->m_army, army) << army->m_id;
  }
}

TEST_F(ArmyMoveNetTest, AClientsOwnMoveAsksTheHostWaitsForItsAnswerAndAsksAgainAfterFiveSilentSeconds) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  Play(c, 2);
  cGameScenarioData::GetInstance()->GetGameSide(2)->m_playerId = static_cast<int32_t>(c.Id());
  const GridPos start(5, 5);
  cArmyInstance* army = Walker(2, start.x, start.y);
  Order(army, 20, 5);
  ASSERT_TRUE(Flushed(c, h, {&h, &c}));
  EXPECT_EQ(h.Received(300), 1);
  std::vector<GridPos> cells{start};
  int32_t now = Run(army, 1000, 4500, cells);
  EXPECT_EQ(cells.size(), 1u) << "the client does not step by itself";
  ASSERT_TRUE(Flushed(c, h, {&h, &c}));
  EXPECT_EQ(h.Received(300), 1);
  now = Run(army, now, 1000, cells);
  ASSERT_TRUE(Flushed(c, h, {&h, &c}));
  EXPECT_EQ(h.Received(300), 2) << "asked again";
  EXPECT_EQ(army->m_gridPos, start);

  // The host takes the request for the client's own army, and no other player's.
  const std::vector<NetMachine::Got> asked = Taken(h, {300});
  Play(h, 1);
  cArmyInstance* hosts = Walker(1, 5, 20);
  std::vector<uint8_t> forged = asked.back().bytes;
  forged[2] = static_cast<uint8_t>(hosts->m_id);  // the army id's low byte, after the message id
  forged[3] = static_cast<uint8_t>(hosts->m_id >> 8);
  DispatchNetMessage(asked.back().sender, forged.data(), static_cast<uint16_t>(forged.size()));
  EXPECT_EQ(hosts->m_action.action, ACTION_IDLE) << "not the sender's army";
  Deliver(asked.back());
  EXPECT_EQ(army->m_action.action, ACTION_MOVE);
  EXPECT_GT(army->m_path.GetCount(), 0);
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  EXPECT_EQ(c.Received(300), 1) << "the host's path goes to every player";
}

}  // namespace QM_FILE_LOCAL
