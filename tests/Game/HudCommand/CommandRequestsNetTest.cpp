// The command panel's requests between two machines in one process over 127.0.0.1: a client's
// destroy request leaves as its checked message, reaches the host as sent, and the host pulls
// the building down and tells the client when it fell.
#include <gtest/gtest.h>

#include <vector>

#include "Game/HudCommand/CommandMessages.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Objects/ObjectsFixture.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"

namespace QM_FILE_LOCAL {

const int16_t kCity = 2020;

class CommandRequestsNetTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
    ASSERT_NO_FATAL_FAILURE(CreateSides(8));
  }
  // The test's machines are gone by now, their last polls delivered.
  void TearDown() override {
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    cGameMode::SetSessionRunning(false);
    ObjectsFixture::TearDown();
  }
};

// Both machines share one world: the host reads the request before the building is gone.
TEST_F(CommandRequestsNetTest, AClientsDestroyRequestReachesTheHostWhichPullsTheBuildingDown) {
  MakeFlatMap(100);
  cBuildingInstance* city = Table()->CreateCity(kCity, 1, 1);
  ASSERT_NE(city, nullptr);
  city->m_gridPos = GridPos(20, 20);
  NetMachine h, c;
  ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
  PlayNetworkGame();
  cGameMode::SetSessionRunning(true);
  // The client plays the city's side: the host takes a request for the sender's own buildings.
  cGameScenarioData::GetInstance()->GetGameSide(1)->m_playerId = static_cast<int32_t>(c.Id());
  const auto await = [&](NetMachine& m, int count) {
    ASSERT_TRUE(PumpUntil([&] { return m.Received(317) >= count; }, [&] { UpdateAll({&h, &c}); }));
  };

  c.Use();
  command::RequestDestroyBuilding(*city);
  ASSERT_NO_FATAL_FAILURE(await(h, 1));
  EXPECT_TRUE(city->m_alive) << "the client only asks";
  uint8_t sent[cDestroyBuildingMessage::SIZE];
  ASSERT_EQ(EncodeNet(command::MakeDestroyBuildingRequest(*city), sent), cDestroyBuildingMessage::SIZE);
  const std::vector<uint8_t>* got = nullptr;
  for (const NetMachine::Got& message : h.got)
    if (message.id == 317) got = &message.bytes;
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->size(), 2u + sizeof sent);
  EXPECT_EQ(std::vector<uint8_t>(got->begin() + 2, got->end()), std::vector<uint8_t>(sent, sent + sizeof sent));

  h.Use();
  cGameTimer::GetInstance()->m_total = 5000;
  for (const NetMachine::Got& message : std::vector<NetMachine::Got>(h.got))
    if (message.id == 317)
      DispatchNetMessage(message.sender, message.bytes.data(), static_cast<uint16_t>(message.bytes.size()));
  EXPECT_FALSE(city->m_alive) << "the host decides and pulls it down";
  ASSERT_NO_FATAL_FAILURE(await(c, 1));
  cDestroyBuildingMessage confirmation;
  const NetMachine::Got* told = nullptr;
  for (const NetMachine::Got& message : c.got)
    if (message.id == 317) told = &message;
  ASSERT_NE(told, nullptr);
  ASSERT_TRUE(DecodeNet(&confirmation, told->bytes.data() + 2, static_cast<uint16_t>(told->bytes.size() - 2)));
  EXPECT_EQ(confirmation.request, 0);
  EXPECT_EQ(confirmation.building, city->m_id);
  EXPECT_EQ(confirmation.time, 5000) << "the host's time of the fall";

  // The client's own copy of the city, standing until the word came later: it falls at the
  // host's time, so its ruin goes when the host's does.
  c.Use();
  city->m_alive = 1;
  city->m_destroyOnDeath = 0;
  cGameTimer::GetInstance()->m_total = 5400;
  DispatchNetMessage(told->sender, told->bytes.data(), static_cast<uint16_t>(told->bytes.size()));
  EXPECT_FALSE(city->m_alive);
  EXPECT_EQ(city->m_deathTime, 5000);
}

}  // namespace QM_FILE_LOCAL
