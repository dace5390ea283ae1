// A hostile client in a game of three over the loopback network: it sends well-formed frames
// that speak for others, name objects that are not its own or do not exist, carry values out of
// range, bundles that do not add up, and then a flood. The host and the honest client log each
// one and change nothing; the flood is cut off and the other two play on.
#include <cstring>
#include <string>
#include <vector>

#include "../Armies/ArmyFixture.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Multiplayer/ChatLines.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetFrames.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Objects/GameStateChecksum.h"

namespace QM_FILE_LOCAL {

const int16_t kHostSide = 1, kHonestSide = 2, kHostileSide = 3;

std::vector<uint8_t> Raw(int16_t id, size_t payload) {
  std::vector<uint8_t> bytes(2 + payload, 0);
  put_le16(bytes.data(), static_cast<uint16_t>(id));
  return bytes;
}

cChatMessage Chat(const char* line) {
  cChatMessage m;
  std::strncpy(m.text, line, sizeof(m.text) - 1);
  return m;
}

// Counts the chat lines that reach the acting machine's overlay.
struct ChatCounter : cChatLineListener {
  std::vector<std::string> lines;
  void ChatLineReceived(const char* text, int32_t) override { lines.push_back(text); }
  int Starting(const char* prefix) const {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

class HostileClientTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    PathFinder::GetInstance()->InitPathfinder(*cMapSystem::GetInstance());
    ASSERT_NO_FATAL_FAILURE(HostAndJoinTwo(h, a, x));
    for (auto [side, machine] :
         {std::pair<int16_t, NetMachine*>{kHostSide, &h}, {kHonestSide, &a}, {kHostileSide, &x}}) {
      cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side);
      record->m_controller = cSide::kHuman;
      record->m_playerId = static_cast<int32_t>(machine->Id());
    }
    cChatLineListener::Register(&chat);
  }
  void TearDown() override {
    cChatLineListener::Unregister(&chat);
    cGameMode::SetSessionRunning(false);
    PathFinder::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // Acts as the machine in the running game, playing its own side.
  void Be(NetMachine& m) {
    m.Use();
    PlayNetworkGame();
    cGameMode::SetSessionRunning(true);
    cGameMode::SetLocalSide(&m == &h ? kHostSide : &m == &a ? kHonestSide : kHostileSide);
  }
  // A frame of the game's pump on each machine still in the game, with the game's dispatcher.
  void Frame() {
    for (NetMachine* m : {&h, &a, &x}) {
      if (m == &x && !hostileRuns) continue;
      Be(*m);
      m->context.Manager()->Update(&DispatchNetMessage, false);
    }
  }
  // Sent as it stands to every player, past the checks of the hostile machine's own manager.
  void Hostile(const std::vector<uint8_t>& bytes) {
    Be(x);
    ASSERT_EQ(0, x.Peer()->Send(bytes.data(), static_cast<uint16_t>(bytes.size()), -1, false, true, true));
  }
  static bool LoggedSince(const NetMachine& m, size_t from, const std::string& text) {
    for (size_t i = from; i < m.log.size(); ++i)
      if (m.log[i].find(text) != std::string::npos) return true;
    return false;
  }

  NetMachine h, a, x;
  ChatCounter chat;
  bool hostileRuns = true;
};

TEST_F(HostileClientTest, ForgedFramesAreLoggedAndChangeNothingAndAFloodIsCutOff) {
  Be(h);
  cArmyInstance* hosts = PlacedArmy(kHostSide, 10, 10);
  Be(a);
  cArmyInstance* honest = PlacedArmy(kHonestSide, 20, 20);
  Be(x);
  cArmyInstance* hostiles = PlacedArmy(kHostileSide, 30, 30);
  ASSERT_TRUE(hosts && honest && hostiles);
  const std::string fromHostile = "from player " + std::to_string(x.Id()) + " dropped";

  cPathMessage path;
  path.army = hosts->m_id;
  path.count = 1;
  path.at = path.first = {10, 10};
  path.goal = {10, 13};
  path.entries[0] = 0x0302;

  cStopMessage stop;
  stop.army = 100000;
  stop.cell = {12, 10};
  cStopMessage stopForeign;
  stopForeign.army = honest->m_id;
  stopForeign.cell = {21, 20};
  cCreateArmyMessage army;
  army.army = 4000;
  army.type = 1;
  army.side = kHonestSide;
  army.cell = {40, 40};
  cCreateArmyMessage armyOffMap = army;
  armyOffMap.side = 9;
  armyOffMap.cell = {60, -3};
  cVictoryMessage victory;
  victory.side = kHostileSide;

  std::vector<uint8_t> table = Raw(cMultiplayerManager::MSG_PLAYER_TABLE, cMultiplayerManager::PLAYER_TABLE_SIZE);
  put_le32(table.data() + 2, x.Id());
  put_le16(table.data() + 2 + 32, 1);
  // A bundle says how many entries it holds and how long each is.
  std::vector<uint8_t> overrun = Raw(cMultiplayerManager::MSG_BUNDLE, 1 + 1 + 5);
  overrun[2] = 2;
  overrun[3] = 10;
  std::vector<uint8_t> sessionInBundle = Raw(cMultiplayerManager::MSG_BUNDLE, 1 + 1 + table.size());
  sessionInBundle[2] = 1;
  sessionInBundle[3] = static_cast<uint8_t>(table.size());
  std::memcpy(sessionInBundle.data() + 4, table.data(), table.size());

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"an order for the host's army", Framed(300, path)},
      {"a stop for an army no table holds", Framed(303, stop)},
      {"a stop for the honest client's army", Framed(303, stopForeign)},
      {"a new army on another side", Framed(310, army)},
      {"a new army on side 9 off the map", Framed(310, armyOffMap)},
      {"the host's victory from a client", Framed(370, victory)},
      {"a player table from a client", table},
      {"a chat line in the host's name", Framed(364, Chat("[Hal]   I give up"))},
      {"a bundle whose entries overrun it", overrun},
      {"a bundle that holds a session message", sessionInBundle},
      {"a bundle longer than a message", Raw(cMultiplayerManager::MSG_BUNDLE, 3000)},
      {"a game message longer than the longest", Raw(300, cMultiplayerManager::MAX_LONG_MESSAGE + 100)},
  };
  const uint32_t before = GameStateChecksum();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const size_t hostFrom = h.log.size(), honestFrom = a.log.size();
    ASSERT_NO_FATAL_FAILURE(Hostile(k.bytes));
    EXPECT_TRUE(
        PumpUntil([&] { return LoggedSince(h, hostFrom, fromHostile) && LoggedSince(a, honestFrom, fromHostile); },
                  [&] { Frame(); }));
    EXPECT_EQ(GameStateChecksum(), before);
    EXPECT_EQ(chat.Starting("[Hal]"), 0);
    for (NetMachine* m : {&h, &a}) EXPECT_EQ(m->Use()->GetTableCount(), 3);
  }

  // A flood: far more frames than any player sends in a second, each harmless alone.
  h.context.Machine().floodPackets = 200;
  const std::vector<uint8_t> spam = Framed(364, Chat("[Bob]   spam"));
  for (int i = 0; i < 1000; ++i) ASSERT_NO_FATAL_FAILURE(Hostile(spam));
  ASSERT_TRUE(
      PumpUntil([&] { return h.Use()->GetTableCount() == 2 && a.Use()->GetTableCount() == 2; }, [&] { Frame(); }));
  hostileRuns = false;
  EXPECT_TRUE(h.Logged("flood cut off"));
  EXPECT_EQ(h.Use()->FindTableIndex(x.Id()), -1);
  EXPECT_EQ(a.Use()->FindTableIndex(x.Id()), -1);
  EXPECT_LE(chat.Starting("[Bob]"), 2 * 200) << "the host and the honest client each took at most the window's worth";
  EXPECT_EQ(GameStateChecksum(), before);

  // The two that are left still talk.
  const int hostLines = chat.Starting("[Hal]");
  Be(h);
  ASSERT_EQ(0, h.Use()->Send(cMultiplayerManager::TARGET_ALL, 364, Framed(364, Chat("[Hal]   still here")).data() + 2,
                             cChatMessage::SIZE, &DispatchNetMessage, true, true, false));
  EXPECT_TRUE(PumpUntil([&] { return chat.Starting("[Hal]") > hostLines; }, [&] { Frame(); }));
}

}  // namespace QM_FILE_LOCAL
