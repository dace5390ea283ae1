// Concealment hides an army from its enemies and takes it out of every fight; conversion hands
// it to another side as a fresh, idle army; the host's concealment message ends or sets a
// client's invisibility.
#include <memory>

#include "../Scenario/EditorScenarioFixture.h"
#include "ArmyFixture.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cGuardOrder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/GameData/cArmy.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/GameMode.h"

namespace QM_FILE_LOCAL {

// Hides armies, ends the hiding, and changes their side, then checks what is left on the army and
// on those fighting it. Each test calls the army's methods directly and reads the order queues,
// status fields, actor or selection lists. Concealment lives in two places, m_concealMode and a
// flag in the stats; Concealed reads only the flag, which can outlast EndConceal when the army's
// type carries it too. What the actor shows depends on whether the army belongs to the local side.
class ConcealmentTest : public ArmyFixture {
protected:
  void TearDown() override { ArmyFixture::TearDown(); }
  static bool Concealed(const cArmyInstance* army) {
    return (army->m_stats.m_flags & cArmyInstance::kConcealedFlag) != 0;
  }
};

TEST_F(ConcealmentTest, ConcealingDropsEveryAttackOnTheArmyAndHidesItFromEnemiesOnly) {
  const int16_t local = cGameMode::Get().GetLocalSide();
  // Side 2 plays the enemy unless it is the local side, when 3 takes over. The check below makes
  // sure the two are not allied.
  const int16_t enemy = local == 2 ? 3 : 2;
  ASSERT_FALSE(cGameScenarioData::GetInstance()->AreAllied(local, enemy));
  // Cell orders name object 0 as their target: the armies here keep clear of that id.
  MakeArmy(8);
  // The same steps run with the roles swapped, because orders must react alike on both sides while
  // the actor must not.
  for (const int16_t side : {local, enemy}) {
    SCOPED_TRACE(side == local ? "the local side's army" : "an enemy army");
    cArmyInstance* army = PlacedArmy(side, 10, 10);
    cArmyInstance* hunter = PlacedArmy(enemy == side ? local : enemy, 20, 20);
    // Each queue gets a move besides its orders against the other army. The moves are what must
    // survive, showing that orders are picked out by target and not cleared wholesale.
    army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(12, 12)));
    army->m_orders.Append(std::make_unique<cAttackOrder>(hunter->m_id, int16_t(1)));
    hunter->m_orders.Append(std::make_unique<cAttackOrder>(army->m_id, int16_t(1)));
    hunter->m_orders.Append(std::make_unique<cGuardOrder>(army->m_id));
    hunter->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(30, 30)));
    hunter->SetAction(ACTION_ATTACK, 10, 10, army);
    ASSERT_NE(army->m_actor, nullptr);
    // Remembered because concealment must leave this value alone for a local army and set it to 0
    // for an enemy one.
    const uint8_t shown = army->m_actor->visible;

    army->SetConcealment(1, 5000);
    EXPECT_TRUE(Concealed(army));
    EXPECT_EQ(army->m_status.m_concealMode, 1);
    EXPECT_EQ(army->m_status.m_concealTimeLeft, 5000);
    ASSERT_EQ(army->m_orders.GetCount(), 1) << "its own attack went, its move stayed";
    EXPECT_EQ(army->m_orders.At(0)->m_type, ORDER_MOVE);
    ASSERT_EQ(hunter->m_orders.GetCount(), 1) << "every order against it went";
    EXPECT_EQ(hunter->m_orders.At(0)->m_type, ORDER_MOVE);
    EXPECT_EQ(hunter->m_action.action, ACTION_IDLE);
    // Its allies see it half transparent; everyone else not at all.
    EXPECT_EQ(army->m_actor->transparent, side == local ? 1 : 0);
    EXPECT_EQ(army->m_actor->visible, side == local ? shown : 0);

    army->EndConceal(0);
    EXPECT_FALSE(Concealed(army));
    EXPECT_EQ(army->m_actor->visible, 1);
    EXPECT_EQ(army->m_actor->transparent, 0);
    EXPECT_EQ(army->m_status.m_concealMode, 0);
    // Both armies go before the second round places its own on the same two cells.
    Table()->DeleteObject(army->m_id);
    Table()->DeleteObject(hunter->m_id);
  }
}

TEST_F(ConcealmentTest, RequestsAndEndsThatChangeNothing) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->SetConcealment(2, 0);
  army->SetConcealment(1, 3000);
  EXPECT_EQ(army->m_status.m_concealMode, 2) << "a timed request while hidden while unseen";
  // The 3000 of the refused request must not stay behind as a countdown on mode 2.
  EXPECT_EQ(army->m_status.m_concealTimeLeft, 0);
  army->EndConceal(7);
  EXPECT_EQ(army->m_status.m_concealMode, 2) << "an unknown end mode";
  // Mode 1 ends the invisibility, then the concealment.
  army->m_status.m_invisible = 1;
  // Set by hand so that EndConceal(1) has an invisibility with time left to end as well as the
  // concealment.
  army->m_status.m_invisibleTimeLeft = 400;
  army->EndConceal(1);
  EXPECT_EQ(army->m_status.m_invisible, 0);
  EXPECT_EQ(army->m_status.m_invisibleTimeLeft, 0);
  EXPECT_EQ(army->m_status.m_concealMode, 0);
  EXPECT_FALSE(Concealed(army));
  EXPECT_FALSE(army->IsSeenByEnemy(30));
}

TEST_F(ConcealmentTest, AnInnatelyConcealedTypeKeepsItsFlagWhenItsConcealmentEnds) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  // ArmyType() gives a const pointer, hence the cast. The flag is set on the type and not on this
  // one army, so the last line takes it off again.
  cArmy* type = const_cast<cArmy*>(army->ArmyType());
  ASSERT_NE(type, nullptr);
  type->m_stats.m_flags |= cArmyInstance::kConcealedFlag;
  army->SetConcealment(2, 0);
  army->EndConceal(0);
  EXPECT_TRUE(Concealed(army));
  // Only the flag outlives the ending; the actor is shown again as for any other type.
  EXPECT_EQ(army->m_actor->visible, 1);
  type->m_stats.m_flags &= ~cArmyInstance::kConcealedFlag;
}

TEST_F(ConcealmentTest, AConvertedArmyIsIdleInItsNewSideAndStaysTheOnlySelection) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  cArmyInstance* other = PlacedArmy(2, 20, 20);
  // Selecting and grouping both armies gives the conversion something to undo: the converted army
  // must leave the group, and the other must drop out of the selection.
  ASSERT_TRUE(army->Select());
  ASSERT_TRUE(other->Select());
  UnitGroupManager::GetInstance()->CreateGroupFromSelection();
  ASSERT_NE(army->m_unitGroupId, -1);
  army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(30, 30)));
  // This and the home building differ from the values expected after the conversion, so the resets
  // can be seen.
  army->m_guardRadius = 4;
  army->m_homeBuildingId = 17;

  army->ConvertToSide(3);
  EXPECT_EQ(army->m_side, 3);
  EXPECT_EQ(army->m_status.m_lastSide, 2);
  EXPECT_EQ(army->m_guardRadius, 0);
  EXPECT_EQ(army->m_homeBuildingId, kNoInstance);
  EXPECT_EQ(army->m_orders.GetCount(), 0);
  EXPECT_EQ(army->m_unitGroupId, -1);
  const cListManager* lists = cListManager::GetInstance();
  EXPECT_EQ(lists->m_selectionCount, 1);
  EXPECT_EQ(lists->m_selectionHead, army);
  // One conversion is counted twice: as a gain for the new side and a loss for the old.
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_ARMIES_GAINED, 3, -1), 1);
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_ARMIES_LOST, 2, -1), 1);

  army->SetConcealment(2, 0);
  army->ConvertToSide(2);
  EXPECT_EQ(army->m_status.m_concealMode, 2) << "a conversion keeps the concealment";
  // A side outside 0..8 changes nothing.
  army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(30, 30)));
  // The order queued just before shows that a refused conversion does not clear the queue either,
  // as an accepted one does.
  army->ConvertToSide(9);
  EXPECT_EQ(army->m_side, 2);
  EXPECT_EQ(army->m_orders.GetCount(), 1);
}

TEST_F(ConcealmentTest, TheHostsMessageEndsOrSetsAClientsInvisibility) {
  cArmyInstance* army = PlacedArmy(2, 10, 10);
  army->TakeConceal(1, GridPos(10, 10));
  EXPECT_EQ(army->m_status.m_invisible, 1);
  EXPECT_EQ(army->m_status.m_invisibleCell, GridPos(10, 10));
  // Adds a concealment on top of the invisibility, so the message with 0 has both to end, as
  // EndConceal(1) does.
  army->SetConcealment(1, 900);
  army->TakeConceal(0, GridPos(-1, -1));
  EXPECT_EQ(army->m_status.m_invisible, 0);
  EXPECT_EQ(army->m_status.m_concealMode, 0);
  EXPECT_FALSE(Concealed(army));
}

}  // namespace QM_FILE_LOCAL
