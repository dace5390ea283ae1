// The demon stone: drained faster by more drainers of one side, refusing a second side on the
// host, fading out in the last minute of its vanish timer, its death handing its power to the
// killer's side, and its stored block by version.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Framework/Base/cMemoryFile.h"
#include "Game/GameData/cMapObject.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Armies/cArmyInstance.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

const int16_t kStone = 2070;
// Marks an army as draining: Update on the host keeps a listed army that carries this action and
// drops one whose action is 0.
const int32_t kDrainAction = 3;

// Side 8 is the neutral side here, and the stones are created with it. Armies of sides 1, 2 and 4
// play the drainers, attackers and the killer.
class DemonStoneTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    LoadDemo();
  }
  void TearDown() override { ObjectsFixture::TearDown(); }
  // An army of that side draining the stone.
  static cArmyInstance* Drainer(cDemonStoneInstance* stone, int16_t side) {
    cArmyInstance* army = Table()->CreateArmy(1, side);
    if (!army) return nullptr;
    // Only the army's half of the link is set. The stone learns of the drainer when the caller
    // pushes the id into m_drainers or goes through AddDrainer, so a test can choose whether the
    // host's check runs.
    army->m_action.targetId = stone->m_id;
    army->m_action.action = kDrainAction;
    return army;
  }
  // The drain time used by one update of that length with that many drainers.
  int32_t DrainedBy(int drainers, int32_t elapsed) {
    // Each call makes its own stone, so one measurement does not add to the next. The result is -1
    // when no stone could be made, which matches none of the expected times.
    cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
    if (!stone) return -1;
    for (int i = 0; i < drainers; ++i) stone->m_drainers.push_back(Drainer(stone, 1)->m_id);
    // Far more than one update can use, so the result is not cut short by the drain time stopping
    // at 0.
    stone->m_drainLeft = 50000000;
    // Update measures from m_sideChangeTime, so starting at 1000 and updating at 1000 + elapsed
    // gives exactly elapsed.
    stone->m_sideChangeTime = 1000;
    stone->Update(1000 + elapsed, 0);
    return 50000000 - stone->m_drainLeft;
  }
};

TEST_F(DemonStoneTest, ThreeDrainersDrainATenthFasterThanOne) {
  // Each drainer after the first adds 5 % to the speed: 10000 for one, 10500 for two and 11000 for
  // three.
  EXPECT_EQ(DrainedBy(1, 10000), 10000);
  EXPECT_EQ(DrainedBy(3, 10000), 11000);
  EXPECT_EQ(DrainedBy(2, 10000), 10500);
}

TEST_F(DemonStoneTest, LifeShowsTheShareLeftAndTheStoneDiesWhenDrained) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  ASSERT_TRUE(stone);
  const int32_t perPercent = stone->DrainTimePerPercent();
  ASSERT_GT(perPercent, 0);
  cArmyInstance* army = Drainer(stone, 1);
  stone->m_drainers.push_back(army->m_id);
  // Life is shown in whole percents. After 400 the time left is 40 percents plus 100, which shows
  // 40; after 600 more it is 500 short of 40 percents, which shows 39.
  stone->m_drainLeft = perPercent * 40 + 500;
  stone->m_sideChangeTime = 0;
  stone->Update(400, 0);
  EXPECT_FLOAT_EQ(stone->m_stats.m_life, 40.0f);
  stone->Update(1000, 0);
  // The second update takes only the 600 since the first. Update therefore moves m_sideChangeTime
  // forward; from a fixed start of 0 it would take 1000 and leave 900 less than 40 percents.
  EXPECT_EQ(stone->m_drainLeft, perPercent * 40 - 500);
  EXPECT_FLOAT_EQ(stone->m_stats.m_life, 39.0f);
  EXPECT_EQ(stone->m_alive, 1);
  // The next update spans 1000 with only 100 left, so the drain time must stop at 0 and not go to
  // -900.
  stone->m_drainLeft = 100;
  stone->Update(2000, 0);
  EXPECT_EQ(stone->m_drainLeft, 0);
  EXPECT_EQ(stone->m_alive, 0);
}

TEST_F(DemonStoneTest, ADrainerThatStoppedIsDroppedOnTheHost) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  ASSERT_TRUE(stone);
  cArmyInstance* idle = Drainer(stone, 1);
  cArmyInstance* busy = Drainer(stone, 1);
  // The idle army still has the stone as its target, so it is the action alone that drops it.
  idle->m_action.action = 0;
  stone->m_drainers = {idle->m_id, busy->m_id};
  stone->m_drainLeft = 1000000;
  stone->Update(100, 0);
  EXPECT_EQ(stone->m_drainers, std::vector<InstanceId>{busy->m_id});
  busy->m_action.action = 0;
  stone->Update(200, 0);
  EXPECT_TRUE(stone->m_drainers.empty());
  // When the last drainer leaves, the remaining time is cleared too. A stone drained to its end
  // also shows 0, so this field alone does not tell the two apart.
  EXPECT_EQ(stone->m_drainLeft, 0);
}

TEST_F(DemonStoneTest, TheHostRefusesASecondSideAndStartsTheDrainTime) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  ASSERT_TRUE(stone);
  // The first drainer turns life into drain time: 30 percent left gives 30 times the time per
  // percent.
  stone->m_stats.m_life = 30.0f;
  cArmyInstance* first = Drainer(stone, 1);
  cArmyInstance* second = Drainer(stone, 1);
  // Its action and target are as good as those of the first two, so only its side can be the
  // reason for the refusal.
  cArmyInstance* other = Drainer(stone, 2);
  EXPECT_TRUE(stone->AddDrainer(first->m_id));
  EXPECT_EQ(stone->m_drainLeft, stone->DrainTimePerPercent() * 30);
  EXPECT_TRUE(stone->AddDrainer(second->m_id));
  EXPECT_TRUE(stone->AddDrainer(second->m_id));
  EXPECT_EQ(stone->m_drainers.size(), 2u) << "a listed army is not appended again";
  EXPECT_FALSE(stone->AddDrainer(other->m_id));
  EXPECT_EQ(stone->m_drainers.size(), 2u);
  EXPECT_FALSE(stone->AddDrainer(99999)) << "an army that does not exist";
  EXPECT_TRUE(stone->IsDrainerOrCompatible(second->m_id));
  EXPECT_FALSE(stone->IsDrainerOrCompatible(other->m_id));
  EXPECT_TRUE(stone->AllDrainersOfSide(1));
  EXPECT_FALSE(stone->AllDrainersOfSide(2));
}

TEST_F(DemonStoneTest, AnUndrainedStoneFadesInItsLastMinuteAndVanishes) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  ASSERT_TRUE(stone);
  Actor actor;
  stone->m_actor = &actor;
  EXPECT_EQ(stone->m_vanishLeft, cDemonStoneInstance::kVanishTime);
  // One update of 1000 leaves 30000, half of the last minute's 60000, hence 50 % opacity. In the
  // actor's 0 to 255 scale that is 50 * 255 / 100 = 127 in whole numbers.
  stone->m_vanishLeft = 31000;
  stone->m_sideChangeTime = 0;
  stone->Update(1000, 0);
  EXPECT_EQ(stone->m_vanishLeft, 30000);
  EXPECT_EQ(stone->m_actor->alpha_fade, 50 * 255 / 100) << "50 % opacity";
  EXPECT_EQ(stone->m_alive, 1);
  // 30000 have passed since the update at 1000, which uses up the timer exactly; reaching 0 is
  // enough for the stone to vanish.
  stone->Update(31000, 0);
  EXPECT_EQ(stone->m_alive, 0);
  // The actor is a local of this test and the stone belongs to the table, so the pointer must go
  // before the actor does.
  stone->m_actor = nullptr;
}

TEST_F(DemonStoneTest, AHighChargeHoldsTheVanishTimerAndDamageChangesNothing) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  ASSERT_TRUE(stone);
  stone->m_charge = 60;
  stone->m_sideChangeTime = 0;
  stone->Update(5000, 0);
  EXPECT_EQ(stone->m_vanishLeft, cDemonStoneInstance::kVanishTime);
  const float life = stone->m_stats.m_life;
  stone->TakeDamage(-1, 500);
  EXPECT_FLOAT_EQ(stone->m_stats.m_life, life);
}

TEST_F(DemonStoneTest, TheBlockRoundTripsByVersion) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  ASSERT_TRUE(stone);
  stone->m_drainLeft = 12345;
  stone->m_drainers = {7, 8, 9};
  stone->m_charge = 42;
  stone->m_vanishActive = 0;
  // The stone is saved with m_vanishActive 0, but only version 91 gives that back. Records of
  // versions 80 and 73 read as 1, while the other three fields survive in all of them.
  const struct {
    int32_t version;
    int32_t drainLeft;
    size_t drainers;
    int16_t charge;
    uint8_t vanishActive;
  } cases[] = {{91, 12345, 3, 42, 0}, {80, 12345, 3, 42, 1}, {73, 12345, 3, 42, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    cMemoryFile file;
    Empty(file);
    ASSERT_EQ(stone->Save(file, SavedGameAt(c.version)), kStoredOk);
    Fill(file, Contents(file));
    cDemonStoneInstance back;
    ASSERT_EQ(back.Load(file, SavedGameAt(c.version)), kStoredOk);
    // Seek(0, 1) moves by nothing from the current position and so returns where Load stopped.
    // Bytes left over here would shift whatever is read next from the same file.
    EXPECT_EQ(file.Seek(0, 1), file.GetSize()) << "the whole record is read";
    EXPECT_EQ(back.m_drainLeft, c.drainLeft);
    EXPECT_EQ(back.m_drainers.size(), c.drainers);
    EXPECT_EQ(back.m_charge, c.charge);
    EXPECT_EQ(back.m_vanishActive, c.vanishActive);
  }
}

TEST_F(DemonStoneTest, ABadDrainerCountIsRefused) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  ASSERT_TRUE(stone);
  // Exactly one id keeps the tail of the record at a known length: 2 + 4 + 2 + 1 = 9 bytes, so the
  // count starts 9 bytes before the end.
  stone->m_drainers = {7};
  cMemoryFile file;
  Empty(file);
  ASSERT_EQ(stone->Save(file, SavedGameAt(91)), kStoredOk);
  std::vector<unsigned char> bytes = Contents(file);
  // int32 drain left, int16 count, one id, int16 charge, uint8 flag end the record.
  const size_t countAt = bytes.size() - (1 + 2 + 4 + 2);
  // The count is stored low byte first: -1 becomes ff ff and 30000 (0x7530) becomes 30 75. The
  // second is positive, so a check of the sign alone would let it through with only one id behind
  // it.
  for (int16_t bad : {int16_t(-1), int16_t(30000)}) {
    bytes[countAt] = static_cast<unsigned char>(bad & 0xff);
    bytes[countAt + 1] = static_cast<unsigned char>((bad >> 8) & 0xff);
    Fill(file, bytes);
    cDemonStoneInstance back;
    EXPECT_EQ(back.Load(file, SavedGameAt(91)), kStoredBadValue) << bad;
    EXPECT_TRUE(back.m_drainers.empty());
  }
}

TEST_F(DemonStoneTest, ADestroyedStoneIsReplacedOnTheHostOnly) {
  // A wide flat map where the host scatters a new stone for the one that died.
  MakeFlatMap(160);
  // A fatal failure inside a helper returns only from that helper, so the test has to stop itself.
  if (HasFatalFailure()) return;
  auto standingStones = [] {
    int32_t n = 0;
    // The highest id is included. Ids without an object and objects of other kinds both come out
    // of the cast as null and are skipped.
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id)
      if (const auto* s = dynamic_cast<const cDemonStoneInstance*>(Table()->GetObject(id)))
        if (s->m_side == 8 && !s->m_gridPos.IsNone()) ++n;
    return n;
  };
  const struct {
    bool client, killer;
    bool place;
  } cases[] = {
      {false, true, true},
      {true, true, false},  // a client follows the host's message
      {false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.client) + std::to_string(c.killer));
    // The pass before may have left the client role set. Stone and killer are made in the single
    // player role, and the tested role is set only for Die.
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
    cArmyInstance* killer = Table()->CreateArmy(1, 4);
    ASSERT_TRUE(stone && killer);
    stone->m_charge = 55;
    cGameMode::SetRole(c.client ? cGameMode::ROLE_CLIENT : cGameMode::ROLE_SINGLE);
    // Counted after the dying stone was made, so the difference shows only what Die adds. The
    // three cases tell that the role decides this and the killer does not.
    const int32_t before = standingStones();
    stone->Die(c.killer ? killer : nullptr);
    EXPECT_EQ(standingStones() - before, c.place ? 1 : 0) << "a new stone stands on the map";
    EXPECT_EQ(stone->m_alive, 0);
    EXPECT_EQ(stone->m_side, 8) << "a stone is destroyed, never captured";
  }
}

TEST_F(DemonStoneTest, OnlyAChargedStoneCountsAsTargeted) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  cArmyInstance* army = Table()->CreateArmy(1, 2);
  ASSERT_TRUE(stone && army);
  // The charge has to be above 40: 41 counts and 40 does not.
  stone->m_charge = 41;
  EXPECT_FALSE(stone->IsTargeted()) << "no army heads for it";
  // The link is kept on the army; the stone finds it without being told.
  army->m_demonStoneTarget = stone->m_id;
  EXPECT_TRUE(stone->IsTargeted());
  stone->m_charge = 40;
  EXPECT_FALSE(stone->IsTargeted());
}

TEST_F(DemonStoneTest, OnlyALivingNeutralGuardOfAChargedStoneGuardsIt) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  cArmyInstance* guard = Table()->CreateArmy(1, 8);
  ASSERT_TRUE(stone && guard);
  stone->m_charge = 41;
  EXPECT_FALSE(stone->HasGuardian());
  guard->m_guardedStoneId = stone->m_id;
  EXPECT_TRUE(stone->HasGuardian());
  stone->m_charge = 40;
  EXPECT_FALSE(stone->HasGuardian()) << "an uncharged stone is worth the fight";
  // Each condition is put back before the next one is broken, so every refusal has a single cause.
  stone->m_charge = 41;
  guard->m_side = 2;
  EXPECT_FALSE(stone->HasGuardian()) << "only a neutral army guards";
  guard->m_side = 8;
  guard->m_alive = 0;
  EXPECT_FALSE(stone->HasGuardian());
}

TEST_F(DemonStoneTest, AStoneRefusesAnAttackerOfASecondSideButNotOneOfTheDrainingSide) {
  cDemonStoneInstance* stone = Table()->CreateDemonStone(kStone, 8, 1);
  cArmyInstance* own = Table()->CreateArmy(1, 1);
  cArmyInstance* other = Table()->CreateArmy(1, 2);
  ASSERT_TRUE(stone && own && other);
  EXPECT_FALSE(stone->RefusesAttacker(other)) << "a free stone takes anyone";
  cArmyInstance* drainer = Drainer(stone, 1);
  stone->m_drainers.push_back(drainer->m_id);
  // This army is not in the drainer list; being of the drainers' side is enough.
  EXPECT_FALSE(stone->RefusesAttacker(own));
  EXPECT_TRUE(stone->RefusesAttacker(other));
  // No Update runs after the deletion, so RefusesAttacker cannot count on Update having dropped
  // the id.
  Table()->DeleteObject(drainer->m_id);
  EXPECT_FALSE(stone->RefusesAttacker(other)) << "a drainer that is gone holds the stone for no one";
}

}  // namespace QM_FILE_LOCAL
