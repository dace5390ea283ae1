// The host's knock-back of an army reaches a machine whose clock runs behind the host's, right
// behind the hit that brought it: it takes effect after that hit, as it did on the host.
#include <gtest/gtest.h>

#include "../Armies/ArmyFixture.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetFrames.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Scenario/cGameSide.h"

namespace QM_FILE_LOCAL {

const int16_t kHostSide = 1, kClientSide = 2;

class KnockdownOrderTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    PathFinder::GetInstance()->InitPathfinder(*cMapSystem::GetInstance());
    ASSERT_NO_FATAL_FAILURE(HostAndJoin(h_, "Hal", c_, "Cy"));
    for (auto [side, machine] : {std::pair<int16_t, NetMachine*>{kHostSide, &h_}, {kClientSide, &c_}}) {
      cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side);
      record->m_controller = cSide::kHuman;
      record->m_playerId = static_cast<int32_t>(machine->Id());
    }
    host_ = h_.Id();
    c_.Use();
    PlayNetworkGame();
    cGameMode::SetSessionRunning(true);
    cGameMode::SetLocalSide(kClientSide);
  }
  void TearDown() override {
    cGameMode::SetSessionRunning(false);
    PathFinder::DestroyInstance();
    ArmyFixture::TearDown();
  }
  // The host's word, on the client.
  template <class R>
  void FromHost(int16_t id, const R& record) {
    const std::vector<uint8_t> bytes = Framed(id, record);
    DispatchNetMessage(host_, bytes.data(), static_cast<uint16_t>(bytes.size()));
  }
  // The client's frame: the object step, then what waited for the clock.
  static void Frame(cArmyInstance* army, int32_t now) {
    Clock(now);
    army->Update(now, now);
    cNetContext::GetCurrent()->ReleaseHeld(now);
  }

  NetMachine h_, c_;
  uint32_t host_ = 0;
};

// The host's army swings; the host plays its strike, then its victim's blow back knocks it down.
// The client, behind, has begun the swing but not reached the strike when both words come: the
// hit waits for the client's clock, and so does the knock-back behind it, so that the client's
// frame plays the strike before the army is thrown. Taken at once, the throw would have cut the
// swing before its strike, and the army's refire clock would differ from the host's.
TEST_F(KnockdownOrderTest, AKnockBackBehindAWaitingHitWaitsWithItAndTheStrikeBeforeItPlays) {
  cArmyInstance* army = PlacedArmy(kHostSide, 10, 10);
  cArmyInstance* foe = PlacedArmy(kClientSide, 11, 10);
  ASSERT_TRUE(army && foe);
  Clock(1000);
  cAttackMessage swing;
  swing.attacker = army->m_id;
  swing.victim = foe->m_id;
  swing.time = 1000;
  FromHost(330, swing);
  ASSERT_EQ(army->m_animAction, ACTION_ATTACK);
  const int32_t strike = army->m_strikeTime;
  ASSERT_GT(strike, 1010);
  // The fixture's swing has no length past its strike: one of a real animation's.
  army->m_animEnd = strike + 500;

  cDamageMessage hit;
  hit.victim = army->m_id;
  hit.attacker = foe->m_id;
  hit.damage = 1;
  hit.time = strike + 10;
  cKnockdownMessage knock;
  knock.victim = army->m_id;
  knock.attacker = -1;
  knock.level = 500;
  Frame(army, 1010);
  FromHost(331, hit);
  FromHost(335, knock);
  EXPECT_EQ(army->m_animAction, ACTION_ATTACK) << "the knock-back waits behind the hit";

  Frame(army, strike + 10);
  EXPECT_EQ(army->m_lastAttackTime, strike) << "struck, as on the host";
  EXPECT_EQ(army->m_animAction, ACTION_THROWN) << "then thrown";

  // With nothing waiting, a knock-back takes effect at once.
  cArmyInstance* other = PlacedArmy(kHostSide, 20, 20);
  ASSERT_TRUE(other);
  knock.victim = other->m_id;
  FromHost(335, knock);
  EXPECT_EQ(other->m_animAction, ACTION_THROWN);
}

}  // namespace QM_FILE_LOCAL
