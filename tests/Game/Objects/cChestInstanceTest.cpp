// The treasure chest: the reward drawn under a fixed run-time random sequence and the messages
// it sends, its stored record before and after the opener was stored, and the claim message
// that opens it, heard from the players the host and the clients may hear it from.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/cMemoryFile.h"
#include "tests/Game/StoredRoundTrip.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Objects/OpenChestMessage.h"
#include "Game/Multiplayer/NetLog.h"
#include "ObjectsFixture.h"
#include "Platform/win32/CRuntime.h"

namespace QM_FILE_LOCAL {

// The object type the tests make their chests from, also sent as the type in the create message.
const int16_t kChest = 2090;

// The Windows C runtime's generator, written out here so the test does not trust the
// code it checks.
struct Lcg {
  uint32_t seed;
  // Steps the seed, then returns bits 16 to 30 of it, a value from 0 to 32767. The unsigned
  // product wraps at 32 bits, which the sequence relies on. Seed 1 becomes 2745024, and 2745024 >>
  // 16 gives 41 as the first number.
  int32_t Next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<int32_t>((seed >> 16) & 0x7fff);
  }
};

class ChestTest : public ObjectsFixture {
protected:
  // Leaves three sides, with side 1 mortal and side 2 demon, so that both kinds of resource reward
  // can be drawn. The assertion macro around CreateSides is needed because a fatal failure inside
  // a helper returns from the helper alone.
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    ASSERT_NO_FATAL_FAILURE(CreateSides(3));
    scenario->GetGameSide(1)->m_race = cSide::kMortal;
    scenario->GetGameSide(2)->m_race = cSide::kDemon;
  }
  // What the draw must send for that seed when research and promotions give nothing.
  static std::vector<ChestRewardMessage> Expected(uint32_t seed, int16_t side, bool demon) {
    // Replays the draw on the test's own generator. It has to take exactly as many numbers as the
    // chest does: one for the roll, and a second one for an amount. Seed 1 rolls 41, which is
    // research and gives nothing, then 18467 % 100 = 67, which is the trap.
    Lcg lcg{seed};
    std::vector<ChestRewardMessage> out;
    // The loop stops at the first reward, so the list holds one message, or none if 50 attempts
    // all come to nothing.
    for (int attempt = 0; attempt < 50 && out.empty(); ++attempt) {
      const int32_t roll = lcg.Next() % 100;
      ChestRewardMessage m;
      m.id = 320;
      m.resource.side = side;
      // The bands are 0 to 39 for the race's resource, 40 to 49 research, 50 to 69 the trap, 70 to
      // 89 promotion and 90 to 99 the last resource.
      if (roll < 40) {
        m.resource.resource = demon ? 5 : 1;
        // Gives 25 to 250, taking the next number of the same sequence.
        m.resource.amount = 25 + lcg.Next() % 226;
      } else if (roll < 50) {
        continue;  // research: nothing to research
      } else if (roll < 70) {
        // A trap is told as resource -1 with amount 0, and takes no second number.
        m.resource.resource = -1;
        m.resource.amount = 0;
      } else if (roll < 90) {
        continue;  // promotion: none succeeds
      } else {
        m.resource.resource = 2;
        // Gives 25 to 80.
        m.resource.amount = 25 + lcg.Next() % 56;
      }
      out.push_back(m);
    }
    return out;
  }
};

TEST_F(ChestTest, RewardsFollowTheRandomSequence) {
  for (int16_t side : {int16_t(1), int16_t(2)}) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << "side " << side << " seed " << seed);
      cChestInstance* chest = Table()->CreateChest(kChest, 8, 0);
      cArmyInstance* opener = Table()->CreateArmy(1, side);
      ASSERT_TRUE(chest && opener);
      chest->m_opener = opener->m_id;
      // Seeded after the chest and the army are made, so that any number drawn while making them
      // cannot shift the sequence.
      crt::srand(seed);
      std::vector<ChestRewardMessage> sent;
      EXPECT_EQ(chest->DrawReward(&sent), cChestInstance::RESULT_GIVEN);
      const std::vector<ChestRewardMessage> expected = Expected(seed, side, side == 2);
      // Fatal on a mismatch, because the loop below indexes both lists by the same position.
      ASSERT_EQ(sent.size(), expected.size());
      for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].id, 320);
        EXPECT_EQ(sent[i].resource.side, expected[i].resource.side);
        EXPECT_EQ(sent[i].resource.resource, expected[i].resource.resource);
        EXPECT_EQ(sent[i].resource.amount, expected[i].resource.amount);
      }
      // Both objects go at the end of a round, so the 80 rounds don't pile them up in the table.
      Table()->DeleteObject(chest->m_id);
      Table()->DeleteObject(opener->m_id);
    }
  }
}

TEST_F(ChestTest, APromotionThatCannotBeMadeGivesNothing) {
  cChestInstance* chest = Table()->CreateChest(kChest, 8, 0);
  cArmyInstance* opener = Table()->CreateArmy(1, 1);
  ASSERT_TRUE(chest && opener);
  chest->m_opener = opener->m_id;
  const int16_t level = opener->m_stats.m_level;
  std::vector<ChestRewardMessage> sent;
  // Asks for this one reward directly, without the random roll. RESULT_NONE with no message is
  // what lets a draw go on to its next attempt, as Expected assumes for the promotion band.
  EXPECT_EQ(chest->TryReward(cChestInstance::REWARD_PROMOTION, &sent), cChestInstance::RESULT_NONE);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(opener->m_stats.m_level, level);
}

TEST_F(ChestTest, ATrapHitsEveryArmyWithin20CellsWhateverItsSideThroughTheCombatRules) {
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(60, 60));
  // The sectors have to exist before stand() can look one up for a cell.
  map->SetupMapSectors();
  cChestInstance* chest = Table()->CreateChest(kChest, 8, 0);
  ASSERT_NE(chest, nullptr);
  chest->m_gridPos = GridPos(10, 10);
  // An army reaches by its body a cell beyond where it stands (the spearman's is 0.4 of a cell):
  // one 21 cells away is within, one 22 away not.
  const struct {
    int16_t side;
    GridPos cell;
    // Distances from the chest at (10, 10) are 2 cells, then 20 (16 across and 12 down), 21, 22
    // and 35. The second and third armies belong to another side than the opener and are hit all
    // the same.
    bool hit;
  } armies[] = {{1, GridPos(12, 10), true},
                {2, GridPos(26, 22), true},
                {2, GridPos(31, 10), true},
                {2, GridPos(32, 10), false},
                {0, GridPos(10, 45), false}};
  std::vector<InstanceId> ids;
  // Puts an object on the map by hand: its cell is set and its id entered in that cell's sector
  // list, as no placing call is made here.
  auto stand = [&](cMapObjectActiveInstance* object, GridPos cell) {
    object->m_gridPos = cell;
    cMapSector::At(map, map->GetSectorIndex(cell))->m_objects.push_back(object->m_id);
  };
  for (const auto& a : armies) {
    cArmyInstance* army = Table()->CreateArmy(1, a.side);
    ASSERT_NE(army, nullptr);
    stand(army, a.cell);
    ids.push_back(army->m_id);
  }
  // Another chest nearby is no army.
  cChestInstance* neighbour = Table()->CreateChest(kChest, 8, 0);
  ASSERT_NE(neighbour, nullptr);
  stand(neighbour, GridPos(11, 11));
  // The first army is the opener. It stands in range and is hit like the others, and its side, 1,
  // is the one named in the message.
  chest->m_opener = ids[0];
  // Enough life for everyone to survive, so that a hit shows as a plain loss of 80, from 1000 to
  // 920.
  for (InstanceId id : ids) Table()->GetObject(id)->m_stats.m_life = 1000.0f;
  neighbour->m_stats.m_life = 1000.0f;

  std::vector<ChestRewardMessage> sent;
  EXPECT_EQ(chest->TryReward(cChestInstance::REWARD_TRAP, &sent), cChestInstance::RESULT_GIVEN);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 320);
  EXPECT_EQ(sent[0].resource.side, 1);
  EXPECT_EQ(sent[0].resource.resource, -1);
  EXPECT_EQ(sent[0].resource.amount, 0);
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_FLOAT_EQ(Table()->GetObject(ids[i])->m_stats.m_life, armies[i].hit ? 920.0f : 1000.0f) << i;
  EXPECT_FLOAT_EQ(neighbour->m_stats.m_life, 1000.0f);
}

TEST_F(ChestTest, AGoneOpenerOrANonArmyEndsTheDraw) {
  cChestInstance* chest = Table()->CreateChest(kChest, 8, 0);
  ASSERT_TRUE(chest);
  std::vector<ChestRewardMessage> sent;
  // An id that no object in the table has.
  chest->m_opener = 99999;
  EXPECT_EQ(chest->DrawReward(&sent), cChestInstance::RESULT_NO_OPENER);
  cChestInstance* other = Table()->CreateChest(kChest, 8, 0);
  chest->m_opener = other->m_id;
  EXPECT_EQ(chest->TryReward(cChestInstance::REWARD_PROMOTION, &sent), cChestInstance::RESULT_NOT_ARMY);
  // The opener is still the other chest. Research does not turn it away as a non-army; it looks
  // for something to research, finds nothing and returns RESULT_NONE.
  EXPECT_EQ(chest->TryReward(cChestInstance::REWARD_RESEARCH, &sent), cChestInstance::RESULT_NONE)
      << "no building of the side can research anything";
  EXPECT_TRUE(sent.empty());
}

TEST_F(ChestTest, RecordsOfVersions72And73Read) {
  cChestInstance* chest = Table()->CreateChest(kChest, 8, 2);
  ASSERT_TRUE(chest);
  chest->m_opener = 321;
  chest->m_heading = 1.25f;
  // The opener is part of the record from version 73 on and reads as -1 before that. The heading
  // is looked at for saved games, where it comes back in all three versions.
  const struct {
    int32_t version;
    bool savedGame;
    InstanceId opener;
    float heading;
  } cases[] = {{73, false, 321, 0.0f},
               {73, true, 321, 1.25f},
               {72, false, -1, 0.0f},
               {72, true, -1, 1.25f},
               {91, true, 321, 1.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.version << (c.savedGame ? " saved game" : " scenario"));
    const StoredContext at = c.savedGame ? SavedGameAt(c.version) : ScenarioAt(c.version);
    cMemoryFile file;
    Empty(file);
    ASSERT_EQ(chest->Save(file, at), kStoredOk);
    const std::vector<unsigned char> bytes = Contents(file);
    // The saved bytes are put back into the file so that it is read from the start. They are kept
    // apart because the truncation check below needs them again.
    Fill(file, bytes);
    cChestInstance back;
    ASSERT_EQ(back.Load(file, at), kStoredOk);
    // A seek of 0 from the current position returns that position without moving, so equality with
    // the size means no byte is left over.
    EXPECT_EQ(file.Seek(0, 1), file.GetSize()) << "the whole record is read";
    EXPECT_EQ(back.m_grade, 2);
    EXPECT_EQ(back.m_opener, c.opener);
    if (c.savedGame) {
      EXPECT_FLOAT_EQ(back.m_heading, c.heading);
    }
    cChestInstance fresh;
    // What was loaded is stored and loaded once more under the same version, which shows that the
    // values filled in for missing fields are storable too.
    EXPECT_TRUE(SaveLoadRoundTrip(back, fresh, at));

    // A record cut short is refused (the table then drops the chest it made for it).
    Fill(file, std::vector<unsigned char>(bytes.begin(), bytes.end() - 2));
    cChestInstance cut;
    EXPECT_EQ(cut.Load(file, at), kStoredTruncated);
  }
}

TEST_F(ChestTest, TheHostsRewardReachesEveryPlayerItselfIncludedAndAClientsIsDropped) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  const uint32_t hostId = h.Id(), clientId = c.Id();
  cChestInstance* chest = Table()->CreateChest(kChest, 8, 0);
  cArmyInstance* opener = Table()->CreateArmy(1, 1);
  ASSERT_TRUE(chest && opener);
  chest->m_opener = opener->m_id;
  // Both machines live in this one process and share the object table. Use() chooses the machine
  // whose network state the following calls work on.
  h.Use();
  PlayNetworkGame();
  cGameMode::SetSessionRunning(true);
  cGameMode::SetLocalSide(1);
  chest->GiveReward();
  // Looks for either reward message, 320 for a resource or 321 for a skill, because the generator
  // is not seeded here and the draw may end in either. The pointer leads into the machine's own
  // list of received messages.
  auto rewardIn = [](const NetMachine& m) -> const NetMachine::Got* {
    for (const NetMachine::Got& got : m.got)
      if (got.id == 320 || got.id == 321) return &got;
    return nullptr;
  };
  // Messages arrive while the machines are updated, so the test keeps updating both until the
  // reward is there.
  ASSERT_TRUE(PumpUntil([&] { return rewardIn(c) != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  EXPECT_EQ(rewardIn(c)->sender, hostId);

  // The same reward claimed by a client goes no further than the dispatcher.
  const std::vector<uint8_t> message = rewardIn(c)->bytes;
  c.Use();
  DispatchNetMessage(clientId, message.data(), static_cast<uint16_t>(message.size()));
  EXPECT_TRUE(c.Logged("only the host sends it"));
  // The running flag is static and would otherwise still be set when the next test starts.
  cGameMode::SetSessionRunning(false);
}

// A chest standing at (4, 4) and an army of side 1 to open it.
class ChestClaimTest : public ChestTest {
protected:
  // The chest gets its cell directly and is not placed on a map; the claim compares cells and
  // needs no more than that.
  void SetUp() override {
    ChestTest::SetUp();
    chest = Table()->CreateChest(kChest, 8, 0);
    army = Table()->CreateArmy(1, 1);
    ASSERT_TRUE(chest && army);
    chest->m_gridPos = GridPos(4, 4);
  }
  // Builds a claim that fits the current chest and army. A request flag of 1 is a player asking
  // the host, and 0 is the host's word that the chest opens. The ids are read at the time of the
  // call, so a message has to be built again after the chest member is changed.
  cOpenChestMessage Request(uint8_t request = 1) const {
    cOpenChestMessage m;
    m.request = request;
    m.chest = chest->m_id;
    m.army = army->m_id;
    m.cell.x = 4;
    m.cell.y = 4;
    return m;
  }
  // Lays the message out as it travels: a two-byte id, low byte first, then the encoded body. 319
  // is 256 + 63, so the first bytes are 63 and 1.
  static std::vector<uint8_t> Wire(const cOpenChestMessage& m) {
    std::vector<uint8_t> bytes(2 + cOpenChestMessage::SIZE);
    bytes[0] = 319 & 0xff;
    bytes[1] = 319 >> 8;
    EncodeNet(m, bytes.data() + 2);
    return bytes;
  }
  // A claim that took effect leaves two marks, the opener's id and the open action, and both have
  // to be there.
  bool Opening() const {
    return chest->m_opener == army->m_id && chest->m_action.action == cChestInstance::ACTION_OPEN;
  }
  cChestInstance* chest = nullptr;
  cArmyInstance* army = nullptr;
};

TEST_F(ChestClaimTest, WithoutASessionTheFirstClaimOpensTheChestAndBadClaimsAreDropped) {
  NetLog net;
  const struct {
    const char* what;
    // One change to an otherwise good request, so that a refusal can come from nothing else. The
    // lambdas capture nothing and therefore convert to this plain function pointer.
    void (*spoil)(cOpenChestMessage*);
    const char* line;
  } bad[] = {
      {"no such chest", [](cOpenChestMessage* m) { m->chest = 99999; }, "chest is no longer there-already taken?"},
      {"an id out of range", [](cOpenChestMessage* m) { m->chest = -7; }, "chest is no longer there-already taken?"},
      {"another cell", [](cOpenChestMessage* m) { m->cell.x = 5; }, "chest is no longer there-already taken?"},
      {"no such army", [](cOpenChestMessage* m) { m->army = 99999; }, "army 99999 does not exist"},
      {"a flag of neither kind", [](cOpenChestMessage* m) { m->request = 2; }, "neither 0 nor 1"},
  };
  for (const auto& c : bad) {
    cOpenChestMessage m = Request();
    c.spoil(&m);
    // Goes straight to the handler with sender 0, past the dispatcher and its checks on who sent
    // the message.
    HandleNetMessage(319, 0, m);
    EXPECT_EQ(chest->m_opener, kNoInstance) << c.what;
    EXPECT_TRUE(net.Has(c.line)) << c.what;
  }
  // The chest itself as the opener is no army.
  cOpenChestMessage self = Request();
  self.army = chest->m_id;
  HandleNetMessage(319, 0, self);
  EXPECT_EQ(chest->m_opener, kNoInstance);

  // The chest is still free after all the refused claims, so the first good one opens it.
  HandleNetMessage(319, 0, Request());
  EXPECT_TRUE(Opening());
  // A second army that reaches the chest later finds it taken.
  cArmyInstance* late = Table()->CreateArmy(1, 1);
  ASSERT_NE(late, nullptr);
  cOpenChestMessage second = Request();
  second.army = late->m_id;
  HandleNetMessage(319, 0, second);
  EXPECT_EQ(chest->m_opener, army->m_id);
}

TEST_F(ChestClaimTest, TheHostOpensForTheArmysPlayerAndTellsTheClientsWhoHearTheHostAlone) {
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  const uint32_t hostId = h.Id(), clientId = c.Id();
  cGameScenarioData::GetInstance()->GetGameSide(1)->m_playerId = static_cast<int32_t>(clientId);
  PlayNetworkGame();
  cGameMode::SetSessionRunning(true);

  // On the host: a player asks only for his own armies.
  h.Use();
  // A player id that belongs to neither machine, so the army is no longer the client's.
  cGameScenarioData::GetInstance()->GetGameSide(1)->m_playerId = static_cast<int32_t>(hostId + clientId + 1);
  std::vector<uint8_t> request = Wire(Request());
  DispatchNetMessage(clientId, request.data(), static_cast<uint16_t>(request.size()));
  EXPECT_EQ(chest->m_opener, kNoInstance);
  EXPECT_TRUE(h.Logged("the army is not the sender's"));
  cGameScenarioData::GetInstance()->GetGameSide(1)->m_playerId = static_cast<int32_t>(clientId);
  // The very same bytes are accepted once the side is the client's again, so the owner alone made
  // the difference.
  DispatchNetMessage(clientId, request.data(), static_cast<uint16_t>(request.size()));
  EXPECT_TRUE(Opening());
  auto confirmationIn = [](const NetMachine& m) -> const NetMachine::Got* {
    for (const NetMachine::Got& got : m.got)
      if (got.id == 319) return &got;
    return nullptr;
  };
  ASSERT_TRUE(PumpUntil([&] { return confirmationIn(c) != nullptr; }, [&] { UpdateAll({&h, &c}); }));
  // Copied, since the received lists are cleared further down.
  const NetMachine::Got confirmation = *confirmationIn(c);
  EXPECT_EQ(confirmation.sender, hostId);
  EXPECT_EQ(confirmation.bytes, Wire(Request(0))) << "the same chest, army and cell, flagged as the host's word";
  EXPECT_EQ(h.Received(319), 0) << "the host opened its own chest through its own handler";
  // The host hears the host's word alone: a player's confirmation is no word.
  h.Use();
  // Request() and Opening() read the chest member, so it is pointed at a fresh, unclaimed chest
  // for this check and put back afterwards.
  cChestInstance* taken = chest;
  chest = Table()->CreateChest(kChest, 8, 0);
  ASSERT_NE(chest, nullptr);
  chest->m_gridPos = GridPos(4, 4);
  std::vector<uint8_t> forged = Wire(Request(0));
  DispatchNetMessage(clientId, forged.data(), static_cast<uint16_t>(forged.size()));
  EXPECT_EQ(chest->m_opener, kNoInstance);
  EXPECT_TRUE(h.Logged("an opening is the host's to tell"));
  chest = taken;

  // A second request for the taken chest is not told again.
  h.got.clear();
  c.got.clear();
  DispatchNetMessage(clientId, request.data(), static_cast<uint16_t>(request.size()));
  // Waits for whatever is on its way. Without it, a count of 0 could just mean that the message
  // had not arrived yet.
  ASSERT_TRUE(Flushed(h, c, {&h, &c})) << "what the host sent the client has arrived";
  EXPECT_EQ(c.Received(319), 0);

  // On the client, with a fresh chest: a request, or anyone's word but the host's, opens nothing.
  cChestInstance* other = Table()->CreateChest(kChest, 8, 0);
  ASSERT_NE(other, nullptr);
  other->m_gridPos = GridPos(4, 4);
  chest = other;
  c.Use();
  std::vector<uint8_t> word = Wire(Request(0));
  // The sender is checked before the content: this message is refused from the client and,
  // unchanged, accepted from the host a few lines below.
  DispatchNetMessage(clientId, word.data(), static_cast<uint16_t>(word.size()));
  EXPECT_TRUE(c.Logged("a client takes it from the host only"));
  request = Wire(Request(1));
  DispatchNetMessage(hostId, request.data(), static_cast<uint16_t>(request.size()));
  EXPECT_EQ(chest->m_opener, kNoInstance) << "a request is the host's to decide";
  DispatchNetMessage(hostId, word.data(), static_cast<uint16_t>(word.size()));
  EXPECT_TRUE(Opening()) << "the host's word opens it";

  // Once the game has ended nothing opens.
  cChestInstance* late = Table()->CreateChest(kChest, 8, 0);
  ASSERT_NE(late, nullptr);
  late->m_gridPos = GridPos(4, 4);
  chest = late;
  cGameMode::SetSessionRunning(false);
  // Built anew to carry the id of the late chest. It would open that chest if the session were
  // still running.
  word = Wire(Request(0));
  DispatchNetMessage(hostId, word.data(), static_cast<uint16_t>(word.size()));
  EXPECT_EQ(chest->m_opener, kNoInstance);
  EXPECT_TRUE(c.Logged("but the game has ended"));
}

// What every machine does with a chest's reward: side 1 mortal and side 2 demon; side 5 does not
// exist.
class ChestRewardTest : public ChestTest {
protected:
  // The side must exist, as the pointer is used without a check.
  static float Stock(int16_t side, int resource) {
    return cGameScenarioData::GetInstance()->GetGameSide(side)->m_resources.m_amount[resource];
  }
};

TEST_F(ChestRewardTest, AResourceRewardIsBookedOnEveryMachine) {
  const struct {
    // The side that is rewarded and the side played on this machine. Rows where they differ show
    // that the booking does not depend on who is playing here.
    int16_t side, local;
    int32_t resource, amount;
    float gain;  // of that resource (of gold for a trap)
  } cases[] = {
      {1, 1, cResourceAmounts::GOLD, 100, 100.0f},
      {2, 2, cResourceAmounts::REPUTATION, 40, 40.0f},
      {2, 2, cResourceAmounts::STONE, 60, 60.0f},
      {1, 2, cResourceAmounts::GOLD, 100, 100.0f},
      {1, 1, -1, 0, 0.0f},
      {1, 2, -1, 0, 0.0f},
      {1, 1, 6, 100, 0.0f},   // no such resource
      {1, 1, -7, 100, 0.0f},  // nor this
      {5, 5, cResourceAmounts::GOLD, 100, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " resource " << c.resource);
    cGameMode::SetLocalSide(c.local);
    // A resource number outside the range cannot index the stock, so gold is watched in its place
    // and must not change.
    const int watched = c.resource >= 0 && c.resource < cResourceAmounts::COUNT ? c.resource : cResourceAmounts::GOLD;
    // Side 5 has no stock to read, so its row just runs the handler and compares nothing.
    const float before = c.side <= 2 ? Stock(c.side, watched) : 0.0f;
    cChestResourceMessage m;
    m.side = c.side;
    m.resource = c.resource;
    m.amount = c.amount;
    HandleNetMessage(320, 0, m);
    if (c.side <= 2) {
      EXPECT_FLOAT_EQ(Stock(c.side, watched) - before, c.gain);
    }
  }
}

TEST_F(ChestRewardTest, ASkillRewardCompletesTheTech) {
  ASSERT_TRUE(cTechManager::HasInstance());
  cTech* tech = cTechManager::GetInstance()->GetTech("Masonry");
  ASSERT_NE(tech, nullptr);
  cGameMode::SetLocalSide(1);
  // Marked as being researched beforehand, so that the clearing of the mark can be seen.
  tech->m_researching[1] = 1;
  cChestSkillMessage m;
  m.side = 1;
  // Kind 2 goes with a tech id in the value field.
  m.kind = 2;
  m.value = tech->m_id;
  HandleNetMessage(321, 0, m);
  EXPECT_EQ(tech->m_researched[1], 1);
  EXPECT_EQ(tech->m_researching[1], 0) << "the side's research mark is cleared";
  // Another side's tech, or one that does not exist, changes nothing.
  tech->m_researched[2] = 0;
  // The tech is still a valid one here, so the missing side is all that is wrong; after that the
  // side is put right and the tech is the one that does not exist.
  m.side = 5;
  HandleNetMessage(321, 0, m);
  m.side = 1;
  m.value = 30000;
  HandleNetMessage(321, 0, m);
  EXPECT_EQ(tech->m_researched[2], 0);
}

TEST_F(ChestTest, AChestMadeElsewhereIsMadeAndPlacedUnderItsIdOrTheFailureLogged) {
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(40, 40));
  map->SetupMapSectors();
  for (int16_t x = 0; x < 40; ++x)
    for (int16_t y = 0; y < 40; ++y) map->GetGrid(x, y)->m_height = 400;
  ASSERT_NE(Table(), nullptr);
  NetLog log;
  cCreateChestMessage m;
  m.contents = 1;
  // The sender chooses the id and the chest is made under it, so that the same number means the
  // same chest on all machines.
  m.chest = 77;
  m.type = kChest;
  m.side = 8;
  m.cell.x = 12;
  m.cell.y = 14;
  HandleNetMessage(318, 0, m);
  cChestInstance* chest = dynamic_cast<cChestInstance*>(Table()->GetObject(77));
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->m_gridPos, GridPos(12, 14));

  // The same message again: id 77 is in use, so nothing is made and the failure is logged.
  HandleNetMessage(318, 0, m);
  EXPECT_TRUE(log.Has("OUTOFSYNC: failed to create chest (77)!")) << "the id is taken";
  m.chest = 78;
  // 300 does not fit in a byte, whose largest value is 255. The id, 78, stays free for the next
  // case.
  m.contents = 300;
  HandleNetMessage(318, 0, m);
  EXPECT_EQ(Table()->GetObject(78), nullptr) << "a contents value past a tier byte";
  m.contents = 1;
  // Contents are valid again and just the cell is wrong, 500 on a map 40 wide. The failure
  // therefore comes after the chest is made, and it has to be taken out of the table again.
  m.cell.x = 500;
  HandleNetMessage(318, 0, m);
  EXPECT_TRUE(log.Has("OUTOFSYNC: failed to add chest (78) to map at (500,14)!"));
  EXPECT_EQ(Table()->GetObject(78), nullptr) << "an unplaced chest is not kept";
}

}  // namespace QM_FILE_LOCAL
