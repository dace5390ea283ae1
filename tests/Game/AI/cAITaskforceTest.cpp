// The computer player's military manager and its taskforces on the demo game data and a flat
// map: the table of ids, membership through the armies, the leader, the measures, the damage
// reactions, the orders, the home lost, the timers and the plans; and the target order.
#include <algorithm>
#include <random>
#include <vector>

#include "AIPlayerFixture.h"
#include "StrictWeakOrder.h"
#include "Game/AI/AIBase.h"
#include "Game/AI/cAIMilitaryManager.h"
#include "Game/AI/cAITaskforce.h"
#include "Game/AI/cUnitTargetOrder.h"
#include "Game/Armies/cCommanderList.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Armies/cOrder.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cStrategicPointInstance.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/AI/AIQueries.h"
#include "Framework/Services/cDice.h"

namespace QM_FILE_LOCAL {

// A computer player of side 1 that the side manager knows, so armies reach its taskforces.
class TaskforceTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    // The side manager holds the player and `ai` only borrows it. The pointer is dead once the
    // player is destroyed, as one test does on purpose.
    ASSERT_TRUE(SideManager::CreateAIPlayer(kSide));
    ai = SideManager::GetAIPlayer(kSide);
    ASSERT_NE(ai, nullptr);
  }
  void TearDown() override {
    // The side manager goes before the fixture's own objects. Ending the player ends its
    // taskforces, and these tell their armies, so the armies have to exist at that time.
    SideManager::DestroyInstance();
    cVictoryConditions::DestroyInstance();
    // The sides' commander lists outlive a level otherwise: no test may find another's commanders.
    cMoraleManager::DestroyInstance();
    ArmyFixture::TearDown();
  }
  cAIMilitaryManager& Military() { return ai->m_military; }
  cCityInstance* Town(int x = 20, int y = 20, int16_t side = kSide) {
    cCityInstance* town = Table()->CreateCity(kTown, side, 1);
    EXPECT_TRUE(town && town->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    return town;
  }
  // A taskforce of the kind at home in the building, with `n` placed armies of the side from
  // the cell (x, y) along the row.
  cAITaskforce* Force(int32_t kind, InstanceId home, int n, int x = 30, int y = 30) {
    // A taskforce made with n = 0 lives on without members, as it ends when a last member leaves
    // and not for being empty. The returned pointer is dead after that, so tests in which the
    // force ends keep its id. A home of -1 leaves the force without one.
    cAITaskforce* force = Military().GetTaskforce(Military().CreateTaskforce(kind));
    EXPECT_NE(force, nullptr);
    if (home >= 0) EXPECT_TRUE(force->SetHome(home));
    for (int i = 0; i < n; ++i) {
      cArmyInstance* army = PlacedArmy(kSide, x + i, y);
      EXPECT_TRUE(army && army->SetTaskforce(force->m_id));
    }
    return force;
  }
  static int OrdersOf(const cArmyInstance* army, int32_t type) {
    int n = 0;
    // The whole queue is counted, so an order waiting behind another one is found too.
    for (int16_t i = 0; i < army->m_orders.GetCount(); ++i) n += army->m_orders.At(i)->m_type == type;
    return n;
  }
  // Every member's first order is of the type, aimed at the target.
  static void ExpectFirstOrders(const cAITaskforce& force, int32_t type, InstanceId target) {
    for (int32_t i = 0; i < force.GetUnitCount(); ++i) {
      const cOrder* first = force.GetMember(i)->m_orders.Front();
      ASSERT_NE(first, nullptr) << "member " << i;
      EXPECT_EQ(first->m_type, type);
      EXPECT_EQ(first->GetTargetId(), target);
    }
  }
  // Every army of the side names a taskforce that lists it, and every member names its taskforce.
  void ExpectIdsAgree() {
    // Ids without an object give null, and the cast passes null on, so gaps are skipped. The first
    // pass goes from armies to taskforces and the second one back. Either alone would miss a link
    // broken on the other side.
    for (InstanceId id = 0; id <= Table()->m_highestId; ++id) {
      const cArmyInstance* army = dynamic_cast<const cArmyInstance*>(Table()->GetObject(id));
      if (!army || army->GetTaskforceId() == -1) continue;
      const cAITaskforce* force = Military().GetTaskforce(army->GetTaskforceId());
      ASSERT_NE(force, nullptr) << "army " << id << " names a taskforce that is gone";
      EXPECT_TRUE(force->IsMember(army));
    }
    for (int32_t t = 0; t < Military().GetTableSize(); ++t)
      if (const cAITaskforce* force = Military().GetTaskforce(t))
        for (int32_t i = 0; i < force->GetUnitCount(); ++i) EXPECT_EQ(force->GetMember(i)->GetTaskforceId(), t);
  }
  cAIPlayer* ai = nullptr;
};

// --- the table and membership ----------------------------------------------------------------

TEST_F(TaskforceTest, IdsNameTaskforcesUntilTheirLastMemberLeavesAndAFreedIdIsReusedFirst) {
  cCityInstance* town = Town();
  cAITaskforce* first = Force(AI_TASKFORCE_ATTACK, town->m_id, 0);
  cAITaskforce* second = Force(AI_TASKFORCE_DEFENCE, town->m_id, 2);
  const int32_t secondId = second->m_id;
  EXPECT_EQ(Military().GetTaskforce(-1), nullptr);
  EXPECT_EQ(Military().GetTaskforce(Military().GetTableSize()), nullptr);
  // The attack force has no members yet and is listed all the same.
  EXPECT_EQ(Military().m_attackForces, std::vector<cAITaskforce*>{first});
  EXPECT_EQ(Military().FindDefenceTaskforce(town->m_id), second);

  // A slot naming the taskforce forgets it when it ends.
  ai->RefreshBases();
  ASSERT_EQ(ai->m_bases.count(town->m_id), 1u);
  // The slot is filled by hand, so the -1 expected later shows that the ending taskforce cleared
  // it.
  ai->m_bases[town->m_id].slots[AI_SLOT_DEFENCE].taskforceId = secondId;
  cArmyInstance* a = second->GetMember(0);
  cArmyInstance* b = second->GetMember(1);
  a->SetTaskforce(-1);
  EXPECT_EQ(Military().GetTaskforce(secondId), second) << "one member is left";
  // Deleting the army is the second way out of the force. `second` is dead from here on, which is
  // why its id was saved.
  Table()->DeleteObject(b->m_id);
  EXPECT_EQ(Military().GetTaskforce(secondId), nullptr);
  EXPECT_EQ(ai->m_bases[town->m_id].slots[AI_SLOT_DEFENCE].taskforceId, -1);
  EXPECT_TRUE(Military().m_defenceForces.empty());
  // The freed id goes to a taskforce of another kind, so an id alone does not tell the kind.
  EXPECT_EQ(Military().CreateTaskforce(AI_TASKFORCE_PLAIN), secondId);
  EXPECT_EQ(Military().m_otherForces.size(), 1u);
  ExpectIdsAgree();
}

TEST_F(TaskforceTest, AnArmyIsListedOnceAndLeavesOnEveryRoadOutOfPlay) {
  cCityInstance* town = Town();
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 4);
  cArmyInstance* army = force->GetMember(0);
  EXPECT_TRUE(army->SetTaskforce(force->m_id));
  // AddMember is called directly here, past the check SetTaskforce may make, and must still find
  // the army already listed.
  force->AddMember(army);
  EXPECT_EQ(force->GetUnitCount(), 4) << "joining again lists nobody twice";
  EXPECT_FALSE(PlacedArmy(kSide, 5, 5)->SetTaskforce(77)) << "no such taskforce";

  cArmyInstance* turned = force->GetMember(1);
  turned->ChangeSide(2, kSide, 0);
  EXPECT_EQ(turned->GetTaskforceId(), -1);
  EXPECT_FALSE(force->IsMember(turned));
  // Index 1 names another army now, as the turned one has left the list.
  cArmyInstance* dying = force->GetMember(1);
  dying->TakeDamage(-1, 100000);
  // The death takes time to run its course, so the game is advanced before the membership is
  // looked at.
  Tick(2000);
  EXPECT_FALSE(Exists(dying->m_id) && force->IsMember(dying));
  ExpectIdsAgree();
  // The player going takes its taskforces with it: the armies are told.
  cArmyInstance* left = force->GetMember(0);
  SideManager::DestroyAIPlayer(kSide);
  EXPECT_EQ(left->GetTaskforceId(), -1);
}

TEST_F(TaskforceTest, ACommanderLeadsFromTheFrontAndRolesAreCountedOnceEach) {
  cCityInstance* town = Town();
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 2);
  EXPECT_EQ(force->m_leaderId, -1) << "foot soldiers lead nobody";
  cArmyInstance* hero = PlacedArmy(kSide, 40, 40);
  // The flag turns an ordinary test army into a hero. Flags and class have to be set before it
  // joins, because joining is when its role is counted and the leader chosen.
  hero->m_stats.m_flags |= UF_HERO;
  hero->m_stats.m_class = 0x1000;  // a healer
  // The town gives the side room for one commander.
  cCommanderList* commanders = cMoraleManager::GetList(kSide);
  ASSERT_NE(commanders, nullptr);
  commanders->RecountLimit();
  ASSERT_TRUE(hero->SetTaskforce(force->m_id));
  EXPECT_EQ(force->m_leaderId, hero->m_id);
  // The hero joined third and is still the first unit, so the leader does not depend on the order
  // of joining.
  EXPECT_EQ(force->GetFirstUnit(), hero) << "the leader goes first";
  EXPECT_TRUE(commanders->Contains(hero));
  EXPECT_EQ(force->CountSupportRole(1), 1);
  hero->SetTaskforce(-1);
  EXPECT_EQ(force->CountSupportRole(1), 0);
  // The foot soldiers left behind do not inherit the lead.
  EXPECT_EQ(force->m_leaderId, -1);
  // The role is taken off a second time, with the count already at 0.
  force->CountRole(hero, false);
  EXPECT_EQ(force->CountSupportRole(1), 0) << "never below 0";
}

// --- measures and reactions ------------------------------------------------------------------

TEST(TaskforceRules, ASmallForceFallsBackBeforeALargeOne) {
  struct Case {
    int32_t members;
    float own, threat;
    bool back;
  };
  // The rows sit on both sides of each limit. With an own strength of 3, five members hold at
  // threat 13 and fall back at 14, six hold at 18 and fall back at 18.5. From 15 members on the
  // threat is ignored, even 1000 against 0.
  for (const Case& c : {Case{5, 3, 14, true}, Case{5, 3, 13, false}, Case{6, 3, 18, false}, Case{6, 3, 18.5f, true},
                        Case{14, 0, 100, true}, Case{15, 0, 1000, false}}) {
    SCOPED_TRACE(testing::Message() << c.members << " members, own " << c.own << ", threat " << c.threat);
    EXPECT_EQ(cAITaskforce::ShouldFallBack(c.members, c.own, c.threat), c.back);
  }
}

TEST_F(TaskforceTest, AnAttackBeingBeatenGoesHomeToGarrison) {
  cCityInstance* town = Town(10, 10);
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 2, 40, 40);
  // Eight enemies four rows away face two members. Each gets the attack order and also the attack
  // action, written directly, so they count as attackers at once without a tick of the game.
  for (int i = 0; i < 8; ++i) {
    cArmyInstance* enemy = PlacedArmy(2, 40 + i, 44);
    enemy->QueueAttackOrder(force->GetMember(0)->m_id, 1, false, true);
    enemy->SetActionRaw(ActionState{force->GetMember(0)->m_id, GridPos(40, 40), ACTION_ATTACK, 0});
  }
  // Starts at 0, so the -1 expected below proves that the call wrote it: no diablo is near.
  InstanceId diablo = 0;
  EXPECT_GT(force->GetThreatNearLeader(&diablo), 20.0f);
  EXPECT_EQ(diablo, -1);
  force->CheckRetreat();
  EXPECT_EQ(force->m_fallingBack, 1);
  ExpectFirstOrders(*force, ORDER_GARRISON, town->m_id);
}

TEST_F(TaskforceTest, AHurtCommanderTakesCoverWhileAPlainMemberNearItsLeaderFightsOn) {
  cCityInstance* town = Town(10, 10);
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 2, 40, 40);
  cArmyInstance* commander = force->GetMember(0);
  cArmyInstance* plain = force->GetMember(1);
  commander->m_stats.m_flags |= UF_GREATER;
  commander->m_stats.m_life = 35.0f;
  // True means that the member was sent to cover, false that it goes on as before. At 35 life the
  // marked commander goes, while the plain member with 150 beside the leader receives no order at
  // all.
  EXPECT_TRUE(force->OnMemberDamaged(commander, -1, 5.0f));
  EXPECT_EQ(OrdersOf(commander, ORDER_GARRISON), 1);
  plain->m_stats.m_life = 150.0f;
  EXPECT_FALSE(force->OnMemberDamaged(plain, -1, 5.0f));
  EXPECT_EQ(plain->m_orders.GetCount(), 0);
  EXPECT_TRUE(ai->OnUnitDamaged(commander, -1, 5.0f)) << "the computer player passes the hit on";

  // A straggler far from its leader is called back to guard it.
  cArmyInstance* straggler = PlacedArmy(kSide, 40, 10);
  ASSERT_TRUE(straggler->SetTaskforce(force->m_id));
  straggler->m_stats.m_life = 100.0f;
  EXPECT_FALSE(force->OnMemberDamaged(straggler, -1, 5.0f));
  EXPECT_EQ(OrdersOf(straggler, ORDER_GUARD), 1);
  // A hit from a diablo sends even a plain member to cover when it leaves it under 40.
  cArmyInstance* diablo = PlacedArmy(2, 45, 45);
  diablo->m_stats.m_class = CLASS_DIABLO;
  // One below the limit of 40. The same member fought on at 150 after a hit without a known
  // attacker.
  plain->m_stats.m_life = 39.0f;
  EXPECT_TRUE(force->OnMemberDamaged(plain, diablo->m_id, 5.0f));
  EXPECT_EQ(OrdersOf(plain, ORDER_GARRISON), 1);
}

TEST_F(TaskforceTest, ADefenderChasingFarFromHomeIsCalledBackAndTheRestGarrisonOnlyOnceNoneFights) {
  cCityInstance* town = Town(10, 10);
  cCityInstance* enemy = Town(50, 50, 2);
  // The force stands at (55, 40), far from its home at (10, 10) and close to the enemy town.
  cAITaskforce* force = Force(AI_TASKFORCE_DEFENCE, town->m_id, 2, 55, 40);
  cArmyInstance* chaser = force->GetMember(0);
  cArmyInstance* idle = force->GetMember(1);
  chaser->QueueAttackOrder(enemy->m_id, 1, false, true);
  ASSERT_EQ(OrdersOf(chaser, ORDER_ATTACK), 1);
  // This update finds one member attacking, so it turns that one round but does not send the idle
  // one in. The next update finds no attack order left and lets the rest garrison.
  Military().UpdateTaskforces();
  ASSERT_NE(chaser->m_orders.Front(), nullptr);
  EXPECT_EQ(chaser->m_orders.Front()->m_type, ORDER_MOVE) << "the chase is dropped for the way home";
  EXPECT_EQ(OrdersOf(idle, ORDER_GARRISON), 0) << "not ready while one attacks";
  Military().UpdateTaskforces();
  EXPECT_EQ(OrdersOf(idle, ORDER_GARRISON), 1);
}

TEST_F(TaskforceTest, AForceIsBadlyHurtBelowSeventyPercentOfItsLife) {
  cCityInstance* town = Town();
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 2);
  // The life limits are raised by hand so that the percentages come out in round numbers.
  for (int i = 0; i < 2; ++i) force->GetMember(i)->m_stats.m_maxLife[0] = 30000;
  struct Case {
    float a, b;
    bool hurt;
  };
  // 60000 at most: 41400 is 69 percent, 42000 is 70.
  for (const Case& c : {Case{30000, 11400, true}, Case{30000, 12000, false}, Case{21000, 21000, false}}) {
    force->GetMember(0)->m_stats.m_life = c.a;
    force->GetMember(1)->m_stats.m_life = c.b;
    EXPECT_EQ(force->IsBadlyHurt(), c.hurt) << c.a << " + " << c.b;
  }
}

TEST_F(TaskforceTest, GuardingAnAreaGivesEachMemberOneOrderAndANoCellNone) {
  cCityInstance* town = Town();
  cAITaskforce* force = Force(AI_TASKFORCE_DEFENCE, town->m_id, 3);
  // One negative coordinate is enough to make the cell no cell, so each of the two is tried on its
  // own.
  force->GuardArea(GridPos(-1, 12).Packed());
  force->GuardArea(GridPos(12, -1).Packed());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(force->GetMember(i)->m_orders.GetCount(), 0);
  force->GuardArea(GridPos(12, 14).Packed());
  // The same area is ordered again. It must not stack a second order behind the first.
  force->GuardArea(GridPos(12, 14).Packed());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(OrdersOf(force->GetMember(i), ORDER_GUARD_AREA), 1);
}

// --- the update and launch ---------------------------------------------------------------------

TEST_F(TaskforceTest, ALaunchedForceAttacksItsTargetAndAForceAtHomeGarrisons) {
  cCityInstance* town = Town(10, 10);
  cCityInstance* enemy = Town(45, 45, 2);
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 3);
  // Launch works on the target already set. It marks the force as attacking and orders its members
  // at that target.
  force->m_targetId = enemy->m_id;
  force->Launch();
  EXPECT_EQ(force->m_attacking, 1);
  ExpectFirstOrders(*force, ORDER_ATTACK, enemy->m_id);
  // At home, an attack force garrisons the members given other work and leaves the idle ones;
  // a defence force garrisons both.
  cAITaskforce* idle = Force(AI_TASKFORCE_ATTACK, town->m_id, 2, 12, 14);
  cAITaskforce* guard = Force(AI_TASKFORCE_DEFENCE, town->m_id, 1, 12, 18);
  // A queued move makes this member one with other work, while its neighbour has no orders.
  idle->GetMember(1)->QueueMoveOrder(5, 5, 1, false, true);
  // A single update covers all three forces: the launched one is left alone, and the other two are
  // treated by their kind.
  Military().UpdateTaskforces();
  EXPECT_EQ(idle->GetMember(0)->m_orders.GetCount(), 0);
  EXPECT_EQ(OrdersOf(idle->GetMember(1), ORDER_GARRISON), 1);
  EXPECT_EQ(OrdersOf(guard->GetMember(0), ORDER_GARRISON), 1);
  EXPECT_EQ(force->GetMember(0)->m_orders.Front()->m_type, ORDER_ATTACK) << "an attack is not called home";

  cAITaskforce* retreating = Force(AI_TASKFORCE_ATTACK, town->m_id, 1, 12, 16);
  // The retreat mark alone must hold the force back, since it has a home, a target and a member.
  retreating->m_retreatState = 1;
  retreating->m_targetId = enemy->m_id;
  retreating->Launch();
  EXPECT_EQ(retreating->m_attacking, 0) << "a retreating force is not launched";
}

TEST_F(TaskforceTest, ACapturedHomeHandsEveryMemberToTheSlotsOfAnotherBase) {
  cCityInstance* home = Town(10, 10);
  cCityInstance* other = Town(40, 40);
  // The bases are listed before the town is lost, so the player already knows the other town when
  // the update needs a new place for the armies.
  ai->RefreshBases();
  cAITaskforce* force = Force(AI_TASKFORCE_DEFENCE, home->m_id, 3, 20, 20);
  const int32_t id = force->m_id;
  // The army pointers are copied out, as the force ends when its last member is handed over.
  std::vector<cArmyInstance*> members = {force->GetMember(0), force->GetMember(1), force->GetMember(2)};
  home->ChangeSide(2, kSide, 0);
  Military().UpdateTaskforces();
  EXPECT_EQ(Military().GetTaskforce(id), nullptr) << "emptied, it ended";
  ASSERT_EQ(ai->m_bases.count(other->m_id), 1u);
  // The members come from a defence force and all land in the attack slot of the other base.
  const int32_t slotForce = ai->m_bases[other->m_id].slots[AI_SLOT_ATTACK].taskforceId;
  for (const cArmyInstance* army : members) EXPECT_EQ(army->GetTaskforceId(), slotForce);
  ExpectIdsAgree();
}

TEST_F(TaskforceTest, TransferMovesTheFirstMembersAndStopsWhenTheSourceEnds) {
  cCityInstance* town = Town();
  cAITaskforce* to = Force(AI_TASKFORCE_ATTACK, town->m_id, 1, 10, 30);
  cAITaskforce* from = Force(AI_TASKFORCE_ATTACK, town->m_id, 3, 30, 30);
  cArmyInstance* third = from->GetMember(2);
  // Members are taken from the front, so the former third one is now the first.
  Military().TransferUnits(to, from, 2);
  EXPECT_EQ(to->GetUnitCount(), 3);
  EXPECT_EQ(from->GetMember(0), third);
  const int32_t fromId = from->m_id;
  // Ten are asked for and one is left. Taking it ends the source, so the loop must not touch it
  // again. That gives 3 + 1 = 4 members.
  Military().TransferUnits(to, from, 10);
  EXPECT_EQ(to->GetUnitCount(), 4);
  EXPECT_EQ(Military().GetTaskforce(fromId), nullptr);
  EXPECT_EQ(Military().CountAttackPoolUnits(), 4);
  ExpectIdsAgree();
}

TEST_F(TaskforceTest, ANewUnitJoinsTheFirstRequestItsPurchaseAllows) {
  cCityInstance* town = Town();
  cAITaskforce* attack = Force(AI_TASKFORCE_ATTACK, town->m_id, 1, 10, 30);
  cAITaskforce* defence = Force(AI_TASKFORCE_DEFENCE, town->m_id, 1, 10, 32);
  // Three requests: two for the bought type with different taskforces, and one for a type that is
  // never bought. The purchase may use up one of them.
  Military().m_requests.push_back(cAIUnitRequest{2.0f, kSpearman, defence->m_id});
  Military().m_requests.push_back(cAIUnitRequest{1.0f, kSpearman, attack->m_id});
  Military().m_requests.push_back(cAIUnitRequest{0.5f, 99, attack->m_id});
  cArmyInstance* bought = MakeArmy(kSide, 0, kSpearman);
  Military().RouteNewUnit(bought, 1);  // kind 1 passes the attack taskforce over
  EXPECT_EQ(bought->GetTaskforceId(), defence->m_id);
  EXPECT_EQ(defence->GetUnitCount(), 2) << "listed once";
  ASSERT_EQ(Military().m_requests.size(), 2);
  EXPECT_EQ(Military().m_requests[1].taskforceId, attack->m_id);
}

// --- the manager's timers and plans ----------------------------------------------------------

TEST_F(TaskforceTest, TheFirstDefenceCheckAndTheFirstPlanComeAfterTheirIntervals) {
  // The first update at 10000 starts the timers: the plan counts from 10000, the check from 10500.
  struct Step {
    int32_t now, lastPlan, lastCheck;
  };
  // A plan is due after more than 2605 ms: 12605 is too early and 12606 is not. The check is due
  // after more than 4520 ms from 10500, so at 15021. The plan does not run then, as just 2415 ms
  // have passed since 12606. The steps build on one another and have to stay in this order.
  for (const Step& step : {Step{10000, 10000, 10500}, Step{12605, 10000, 10500}, Step{12606, 12606, 10500},
                           Step{15020, 12606, 10500}, Step{15021, 12606, 15021}}) {
    AIPlanInputs in;
    in.now = step.now;
    Military().Update(in);
    EXPECT_EQ(Military().m_lastAttackCheck, step.lastPlan) << "at " << step.now;
    EXPECT_EQ(Military().m_lastDefenceCheck, step.lastCheck) << "at " << step.now;
  }
}

TEST_F(TaskforceTest, AThreatenedBaseWithoutDefenceOrWithAFullOneEndsTheUpdateBeforeThePlans) {
  cCityInstance* town = Town(20, 20);
  cArmyInstance* raider = PlacedArmy(2, 25, 25);
  // The action is written directly: moving at the town makes the raider a threat without a tick of
  // the game.
  raider->SetActionRaw(ActionState{town->m_id, town->m_gridPos, ACTION_MOVE, 0});
  AIPlanInputs in;
  in.now = 1000;
  Military().Update(in);
  // The check counts from 1000 + 500, and 4521 later is the first moment it is due. The plan is
  // overdue as well by then, so its time staying at 1000 shows that the update ended before it.
  in.now = 1000 + 500 + 4521;
  Military().Update(in);
  EXPECT_EQ(Military().m_lastDefenceCheck, in.now);
  EXPECT_EQ(Military().m_lastAttackCheck, 1000) << "no defence taskforce anywhere: no plan";

  // A defence taskforce holding every army of the side gets nothing and plans nothing either.
  cAITaskforce* defence = Force(AI_TASKFORCE_DEFENCE, town->m_id, 2, 18, 18);
  // The force gets a target by hand to show that the check clears it.
  defence->m_targetId = raider->m_id;
  in.now += 4521;
  Military().Update(in);
  EXPECT_EQ(defence->m_targetId, -1) << "its own base's force drops its target";
  EXPECT_EQ(Military().m_lastAttackCheck, 1000);
  // A default action takes the threat away. The defence force is still full, so the threat alone
  // was holding up the plans.
  raider->SetActionRaw(ActionState{});
  in.now += 4521;
  Military().Update(in);
  EXPECT_EQ(Military().m_lastAttackCheck, in.now) << "no threat: the plans run";
}

TEST_F(TaskforceTest, ASuicideRunNeedsMoreThanItsSizeAndTwoInThePoolAndOnlyInACampaign) {
  cCityInstance* town = Town(10, 10);
  Town(45, 45, 0);
  cAITaskforce* pool = Force(AI_TASKFORCE_ATTACK, town->m_id, 7, 20, 30);
  struct Case {
    bool campaign;
    int extra;
    bool run;
  };
  // A run takes five units and two more must stay, so a pool of 7 is too small and one of 8 is
  // enough. The third row has the 8 units but no campaign.
  for (const Case& c : {Case{true, 0, false}, Case{true, 1, true}, Case{false, 1, false}}) {
    SCOPED_TRACE(testing::Message() << (c.campaign ? "campaign" : "series") << ", " << 7 + c.extra << " units");
    // The second row's run takes five armies and leaves three in the pool, so the third row has to
    // fill it up to 8 again. The row on the map differs so that new armies do not meet the earlier
    // ones.
    while (c.extra && pool->GetUnitCount() < 8)
      PlacedArmy(kSide, 40 + pool->GetUnitCount(), c.campaign ? 20 : 24)->SetTaskforce(pool->m_id);
    ai->m_startTime = 0;
    // All timers go back to -1, the state of a manager that has not been updated yet, so each row
    // starts alike.
    Military().m_lastAttackCheck = Military().m_lastAttack = Military().m_lastDefenceCheck = -1;
    AIPlanInputs in;
    in.now = 320001;
    in.campaign = c.campaign;
    Military().Update(in);
    EXPECT_EQ(ai->m_startTime, c.run ? in.now : 0);
    int32_t running = 0;
    // The run is a taskforce of its own, so it is looked up in the table by its two marks.
    for (int32_t t = 0; t < Military().GetTableSize(); ++t)
      if (const cAITaskforce* force = Military().GetTaskforce(t))
        if (force->m_suicideRun && force->m_attacking) running = force->GetUnitCount();
    if (c.run) EXPECT_EQ(running, 5) << "a run of the level's five takes them from the pool";
    // 2606 ms is the shortest wait after which a plan is due.
    in.now += 2606;
    Military().Update(in);
    EXPECT_EQ(Military().m_lastAttackCheck != 320001, !c.campaign) << "the plans run outside a campaign only";
  }
}

TEST_F(TaskforceTest, ASideWithoutABaseSendsNoSuicideRunButWaitsAWholeDelayAgain) {
  Town(45, 45, 0);
  // Nine armies are more than the seven that are not enough, so the missing base is the sole
  // reason against a run.
  Force(AI_TASKFORCE_ATTACK, -1, 9, 20, 30);
  const int32_t size = Military().GetTableSize();
  ai->m_startTime = 0;
  AIPlanInputs in;
  in.now = 320001;
  in.campaign = true;
  Military().Update(in);
  // The start time moves to now even without a run, so the attempt is not repeated at the next
  // update.
  EXPECT_EQ(ai->m_startTime, in.now);
  EXPECT_EQ(Military().GetTableSize(), size) << "no run without a home to leave from";
  EXPECT_EQ(Military().CountAttackPoolUnits(), 9);
}

TEST_F(TaskforceTest, KingOfTheHillWantsAPointForceForEverySixHundredPointsBehind) {
  Town(10, 10);
  for (int i = 0; i < 2; ++i) {
    cStrategicPointInstance* point = Table()->CreateStrategicPoint(2080, 2, 1);
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->PlaceAt(static_cast<int16_t>(30 + 10 * i), 40));
  }
  struct Case {
    int32_t best;
    int16_t wanted;
  };
  // 300 points behind want no force, 500 already want one, so the first does not wait for the full
  // 600. 1300 behind want two, which is also as many as there are points on the map.
  for (const Case& c : {Case{1300, 0}, Case{1500, 1}, Case{2300, 2}}) {
    cGameScenarioData::GetInstance()->GetGameSide(kSide)->m_victoryPoints = 1000;
    cGameScenarioData::GetInstance()->GetGameSide(2)->m_victoryPoints = c.best;
    // The timer is set back to 0 before each row, so with the clock at 3000 a plan is due every
    // time.
    Military().m_lastAttackCheck = 0;
    AIPlanInputs in;
    in.now = 3000;
    in.victoryType = VICTORY_KING_OF_THE_HILL;
    Military().Update(in);
    EXPECT_EQ(Military().m_pointForcesWanted, c.wanted) << "best " << c.best << " (at most the 2 points)";
  }
}

// --- force assembly and the enemy to attack -------------------------------------------------

// A pool taskforce led by a plain army, then armies of the categories; `extra` unplaced armies of
// the side make up the population the count mode measures.
class AssemblyTest : public TaskforceTest {
protected:
  cAITaskforce* Pool(InstanceId home, int siege, int mounted, int other) {
    // The first army is plain and leads the force. Pool(home, 2, 4, 3) therefore has 10 members,
    // of which the leader also counts as an other.
    cAITaskforce* pool = Force(AI_TASKFORCE_ATTACK, home, 1, 30, 10);
    int x = 31;
    auto add = [&](int n, uint16_t special, uint32_t flags) {
      for (int i = 0; i < n; ++i) {
        cArmyInstance* army = PlacedArmy(kSide, x++, 10);
        // The class is replaced and the flags are added, so a siege army has no second class while
        // a mounted one keeps its type's flags.
        army->m_stats.m_class = special;
        army->m_stats.m_flags |= flags;
        EXPECT_TRUE(army->SetTaskforce(pool->m_id));
      }
    };
    add(siege, CLASS_SIEGE, 0);
    add(mounted, 0, UF_MOUNTED);
    add(other, 0, 0);
    return pool;
  }
  static int Count(const cAITaskforce& force, AIUnitCategory category) {
    int n = 0;
    for (int32_t i = 0; i < force.GetUnitCount(); ++i) n += CategoryOf(*force.GetMember(i)) == category;
    return n;
  }
  // The population counts as the table's pass leaves them.
  static int32_t Armies() {
    // The table keeps the counts from its last pass. Armies made since then are missing until it
    // is asked to count again.
    Recount();
    return Table()->GetArmyCount(kSide);
  }
  static void Recount() {
    for (int16_t side = 0; side < 4; ++side) Table()->RecountSide(side);
  }
};

TEST(UnitCategories, SiegeComesBeforeGreaterAndGodsBeforeEverything) {
  struct Case {
    uint16_t special;
    uint32_t flags;
    AIUnitCategory category;
  };
  // The rows give an object two competing marks to show which wins: a lord over mounted, siege
  // over greater, greater over hero, hero over mounted. The diablo class alone gives no category
  // of its own.
  for (const Case& c :
       {Case{CLASS_LORD, UF_MOUNTED, AI_CATEGORY_IMPORTANT}, Case{CLASS_SIEGE, UF_GREATER, AI_CATEGORY_SIEGE},
        Case{0, UF_GREATER | UF_HERO, AI_CATEGORY_IMPORTANT}, Case{0, UF_HERO | UF_MOUNTED, AI_CATEGORY_HERO},
        Case{0, UF_MOUNTED, AI_CATEGORY_MOUNTED}, Case{CLASS_DIABLO, 0, AI_CATEGORY_OTHER}}) {
    cMapObjectActiveInstance object;
    object.m_stats.m_class = c.special;
    object.m_stats.m_flags = c.flags;
    EXPECT_EQ(CategoryOf(object), c.category) << "special " << c.special << " flags " << c.flags;
  }
}

TEST_F(AssemblyTest, ALargeFirstPoolTaskforceNeedsNoUnitsAndNoPoolGivesNoForce) {
  cCityInstance* town = Town(10, 10);
  EXPECT_EQ(Military().AssembleForce(cAIMilitaryManager::kAssembleByCount, 50, 0, nullptr, nullptr), -1);
  cAITaskforce* first = Force(AI_TASKFORCE_ATTACK, town->m_id, 12);
  cAITaskforce* second = Force(AI_TASKFORCE_ATTACK, town->m_id, 8, 30, 20);
  ASSERT_EQ(Armies(), 20);
  // 50 percent of 20 armies is 10. The first taskforce already has 12, so it is returned as it is
  // and the second one is not touched.
  EXPECT_EQ(Military().AssembleForce(cAIMilitaryManager::kAssembleByCount, 50, 0, nullptr, nullptr), first->m_id);
  EXPECT_EQ(first->GetUnitCount(), 12);
  EXPECT_EQ(second->GetUnitCount(), 8);
  // 75 percent of 20 takes three more, never a fighting member.
  second->GetMember(1)->SetActionRaw(ActionState{-1, GridPos(31, 20), ACTION_ATTACK, 0});
  const InstanceId fighting = second->GetMember(1)->m_id;
  EXPECT_EQ(Military().AssembleForce(cAIMilitaryManager::kAssembleByCount, 75, 0, nullptr, nullptr), first->m_id);
  // 75 percent of 20 is 15, which is 12 + 3.
  EXPECT_EQ(first->GetUnitCount(), 15);
  EXPECT_EQ(static_cast<cArmyInstance*>(Table()->GetObject(fighting))->GetTaskforceId(), second->m_id);
  ExpectIdsAgree();
}

TEST_F(AssemblyTest, AMixTakesItsCountsAndTopsUpFromOtherMountedAndHeroOnly) {
  cCityInstance* town = Town(10, 10);
  cAITaskforce* pool = Pool(town->m_id, 2, 4, 3);
  cAITaskforce* run = Force(AI_TASKFORCE_DEFENCE, town->m_id, 0);
  // The index is the category and the last one is other, so the mix asks for five others and
  // nothing else. In this call the amount is five units and not a percentage.
  const int32_t mix[5] = {0, 0, 0, 0, 5};
  EXPECT_EQ(Military().AssembleForce(cAIMilitaryManager::kAssembleByCount, 5, 0, run, mix), run->m_id);
  // The pool has four others, but one of them is its leader and stays. Three are taken, and two
  // mounted ones bring the force to five.
  EXPECT_EQ(Count(*run, AI_CATEGORY_OTHER), 3);
  EXPECT_EQ(Count(*run, AI_CATEGORY_MOUNTED), 2);
  EXPECT_EQ(Count(*run, AI_CATEGORY_SIEGE), 0) << "siege never tops up";
  EXPECT_EQ(pool->GetUnitCount(), 1 + 2 + 2);
}

TEST_F(AssemblyTest, SiegeIsCappedUntilTheMountedAndOthersRunOut) {
  struct Case {
    int other, amount;
    int siegeTaken;
  };
  // 14 armies at 72 percent and 12 at 84 percent both want 10, so the cap is 2.
  for (const Case& c : {Case{5, 72, 2}, Case{3, 84, 4}}) {
    SCOPED_TRACE(testing::Message() << c.other << " others");
    cCityInstance* town = Town(10, 10);
    Pool(town->m_id, 5, 3, c.other);
    cAITaskforce* into = Force(AI_TASKFORCE_DEFENCE, town->m_id, 0);
    ASSERT_EQ(Armies(), 1 + 5 + 3 + c.other);
    Military().AssembleForce(cAIMilitaryManager::kAssembleByCount, c.amount, 20, into, nullptr);
    EXPECT_EQ(into->GetUnitCount(), 10);
    EXPECT_EQ(Count(*into, AI_CATEGORY_SIEGE), c.siegeTaken);
    EXPECT_EQ(Count(*into, AI_CATEGORY_MOUNTED), 3);
    // All armies go, as the amount is a share of the side's population and leftovers would change
    // the next row's numbers.
    Table()->DeleteAllArmies();
    Table()->DeleteObject(town->m_id);
  }
}

TEST_F(AssemblyTest, APoolTaskforceKeepsItsLeaderUnlessItIsAlone) {
  cCityInstance* town = Town(10, 10);
  cAITaskforce* pair = Force(AI_TASKFORCE_ATTACK, town->m_id, 2);
  // The id is kept and not the pointer, because this taskforce ends during the assembly.
  const int32_t single = Force(AI_TASKFORCE_ATTACK, town->m_id, 1, 30, 20)->m_id;
  cArmyInstance* leader = pair->GetMember(0);
  cAITaskforce* into = Force(AI_TASKFORCE_DEFENCE, town->m_id, 0);
  // No force can reach this strength, so everything that may be taken is taken: one of the pair
  // and the single army.
  Military().AssembleForce(cAIMilitaryManager::kAssembleByStrength, 100000, 0, into, nullptr);
  EXPECT_EQ(into->GetUnitCount(), 2);
  EXPECT_EQ(pair->GetUnitCount(), 1);
  EXPECT_EQ(pair->GetMember(0), leader);
  EXPECT_EQ(Military().GetTaskforce(single), nullptr) << "its one member left it";
  ExpectIdsAgree();
}

TEST_F(AssemblyTest, TheWeakestOtherSideIsAttackedOnlyByASideMoreThanTwentyStronger) {
  Town(10, 10);
  // Side 3 gets its armies before side 2, so the choice of side 2 on equal strength does not come
  // from the order of creation.
  for (int16_t enemy : {3, 2})
    for (int i = 0; i < 9; ++i) MakeArmy(enemy);
  cCityInstance* second = Town(50, 50, 2);
  cCityInstance* third = Town(40, 40, 3);
  ASSERT_NE(third, nullptr);
  // 29 armies and the town make 30, against 9 armies and a town on each enemy side. The lead of 20
  // is not enough, and one more army makes it 21.
  for (int i = 0; i < 29; ++i) MakeArmy(kSide);
  Recount();
  EXPECT_EQ(Military().ChooseAttackTarget(kSide), -1) << "30 against 10";
  MakeArmy(kSide);
  Recount();
  EXPECT_EQ(Military().ChooseAttackTarget(kSide), second->m_id) << "31 against 10, side 2 before side 3";
  // Without a building the weakest side's first army is the target.
  Table()->DeleteObject(second->m_id);
  // The new army replaces the deleted town in the count, so side 2 is at 10 again, level with side
  // 3, and still comes first.
  MakeArmy(2);
  Recount();
  const InstanceId target = Military().ChooseAttackTarget(kSide);
  ASSERT_NE(target, -1);
  EXPECT_EQ(Table()->GetObject(target)->m_side, 2);
  EXPECT_EQ(Table()->GetObject(target)->m_activeKind, KIND_ARMY);
}

// --- target choice and judgement -------------------------------------------------------------

TEST(WeightedPick, NearerCandidatesAreLikelierInProportion) {
  // A fixed seed gives the same draws in each run, so the ranges below cannot fail by chance.
  cDice::GetInstance()->Seed(7);
  struct Case {
    std::vector<AIWeightedTarget> candidates;
    std::vector<int> low, high;
  };
  // The second number is a squared distance. Three equal ones share 3000 draws at about 1000 each.
  // Between 100 and 10000 the odds are about 99 to 1, which gives the far one some 30 draws.
  const Case cases[] = {{{{1, 400}, {2, 400}, {3, 400}}, {900, 900, 900}, {1100, 1100, 1100}},
                        {{{1, 100}, {2, 10000}}, {2900, 5}, {2995, 100}}};
  for (const Case& c : cases) {
    std::vector<int> hits(c.candidates.size(), 0);
    for (int i = 0; i < 3000; ++i) {
      const InstanceId id = PickWeightedTarget(c.candidates.data(), static_cast<int32_t>(c.candidates.size()));
      ASSERT_GE(id, 1);
      // The ids start at 1, so id - 1 is the candidate's index.
      ++hits[static_cast<size_t>(id - 1)];
    }
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_GE(hits[i], c.low[i]) << "candidate " << i;
      EXPECT_LE(hits[i], c.high[i]) << "candidate " << i;
    }
  }
  EXPECT_EQ(PickWeightedTarget(nullptr, 0), -1);
}

TEST_F(TaskforceTest, ACampIsPushedFarBackAndASecondCampIsSkipped) {
  cDice::GetInstance()->Seed(11);
  cCityInstance* town = Town(10, 10);
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 1, 20, 20);
  cVillageInstance* camp = Table()->CreateVillage(2035, 8, 1);
  ASSERT_TRUE(camp && camp->PlaceAt(30, 20)) << "squared distance 100";
  cVillageInstance* secondCamp = Table()->CreateVillage(2035, 8, 1);
  // At squared distance 144 this camp is farther than the first one and much nearer than the city.
  // Without the skipping it would turn up among the draws.
  ASSERT_TRUE(secondCamp && secondCamp->PlaceAt(20, 32));
  cCityInstance* city = Town(20, 50, 2);
  ASSERT_NE(city, nullptr);
  // The city at squared distance 900 weighs 62900 / 900.5, the camp 62900 / 62900.5: about 1 in 70.
  int campHits = 0;
  for (int i = 0; i < 2000; ++i) {
    force->ChooseBaseTarget(GridPos(20, 20));
    ASSERT_NE(force->m_targetId, secondCamp->m_id);
    campHits += force->m_targetId == camp->m_id;
  }
  // One in 70 of 2000 draws is about 29. The range shows that the camp is rare but not ruled out.
  EXPECT_GT(campHits, 5);
  EXPECT_LT(campHits, 80);
}

TEST_F(TaskforceTest, ATargetTakenByTheOwnSideIsReplacedAtTheNextRetargeting) {
  cCityInstance* town = Town(10, 10);
  cCityInstance* taken = Town(40, 40, 2);
  cCityInstance* other = Town(50, 50, 3);
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 2, 20, 20);
  force->m_targetId = taken->m_id;
  force->Retarget();
  EXPECT_EQ(force->m_targetId, taken->m_id) << "an enemy target is kept";
  // The side is written directly, so nobody is told of the change and the force has to notice it
  // by itself.
  taken->m_side = kSide;
  // The force counts as attacking, so the new target has to bring new attack orders with it.
  force->m_attacking = 1;
  force->Retarget();
  EXPECT_EQ(force->m_targetId, other->m_id);
  ExpectFirstOrders(*force, ORDER_ATTACK, other->m_id);
  // A next target set by the plans is taken over once, then forgotten.
  cCityInstance* next = Town(45, 10, 2);
  force->m_nextTargetId = next->m_id;
  // The current target is lost again, which makes the force look for another. The target set in
  // advance then comes before any choice by distance.
  other->m_side = kSide;
  force->Retarget();
  EXPECT_EQ(force->m_targetId, next->m_id);
  EXPECT_EQ(force->m_nextTargetId, -1);
}

TEST_F(TaskforceTest, AnAttackThatStaysHomeKeepsTheTargetItHad) {
  cCityInstance* town = Town(10, 10);
  cGameScenarioData::GetInstance()->GetGameSide(kSide)->m_aiLevel = 2;
  cVillageInstance* camp = Table()->CreateVillage(2035, 8, 1);
  ASSERT_TRUE(camp && camp->PlaceAt(40, 40)) << "the only base to attack";
  for (int i = 0; i < 6; ++i) camp->GarrisonUnit(PlacedArmy(8, 44 + i, 44)->m_id);
  // The base is entered by hand, so the slot used below belongs to the player's own table.
  ai->m_bases[town->m_id] = CreateAIBase(*ai, town->m_id);
  AITaskforceSlot& slot = ai->m_bases[town->m_id].slots[AI_SLOT_ATTACK];
  // The first call finds the slot empty and creates its taskforce. The armies can join only after
  // it, and the second call then judges a force that has members.
  ThinkAttackTaskforce(*ai, town->m_id, slot);
  cAITaskforce* force = Military().GetTaskforce(slot.taskforceId);
  ASSERT_NE(force, nullptr);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(PlacedArmy(kSide, 20 + i, 20)->SetTaskforce(force->m_id));
  ASSERT_FALSE(force->CanTakeNeutral(camp->m_id)) << "six guards are too many for six spearmen";
  ThinkAttackTaskforce(*ai, town->m_id, slot);
  EXPECT_EQ(force->m_attacking, 0);
  EXPECT_EQ(force->m_targetId, -1) << "the camp it judged too strong is not kept as its target";
  // With nothing to choose the force keeps its target too.
  force->m_targetId = town->m_id;
  Table()->DeleteObject(camp->m_id);
  EXPECT_EQ(force->ChooseAttackTarget(GridPos(10, 10)), town->m_id);
}

TEST_F(TaskforceTest, ANeutralGarrisonIsTakenOnlyByAForceWellAboveIt) {
  cCityInstance* town = Town(10, 10);
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 1, 20, 20);
  // Without a target, or with one that is no building, no garrison can stand in the way, so the
  // answer is yes.
  EXPECT_TRUE(force->CanTakeNeutral(-1));
  EXPECT_TRUE(force->CanTakeNeutral(force->GetMember(0)->m_id)) << "not a building";
  cVillageInstance* camp = Table()->CreateVillage(2035, 8, 1);
  ASSERT_TRUE(camp && camp->PlaceAt(40, 40));
  EXPECT_TRUE(force->CanTakeNeutral(camp->m_id)) << "an empty garrison";
  cArmyInstance* guard = PlacedArmy(8, 44, 44);
  camp->GarrisonUnit(guard->m_id);
  ASSERT_GE(camp->m_garrisonGroup, 0);
  float one = 0.0f;
  force->GetStrength(&one, true);
  // The guard's threat is scaled by its remaining life and doubled, to be compared with the
  // force's strength below.
  const float garrison = 2.0f * static_cast<float>(GetArmyThreat(guard)) * GetLifeRatio(guard);
  ASSERT_GT(one, 0.0f);
  // Add members until the force passes 1.5 x the doubled garrison + 3.5, and not before.
  while (true) {
    // A doubled garrison of 4 would ask for more than 1.5 x 4 + 3.5 = 9.5. One army is added per
    // pass and the answer is compared each time, so it must change in exactly the pass where the
    // limit is crossed, which also ends the loop.
    float own = 0.0f;
    force->GetStrength(&own, true);
    EXPECT_EQ(force->CanTakeNeutral(camp->m_id), 1.5f * garrison + 3.5f < own) << "own " << own;
    if (1.5f * garrison + 3.5f < own) break;
    ASSERT_TRUE(PlacedArmy(kSide, 21 + force->GetUnitCount(), 20)->SetTaskforce(force->m_id));
  }
}

TEST_F(TaskforceTest, AnAmbassadorIsAffordableBelowFiftyWithTwentyGoldToSpare) {
  cCityInstance* town = Town(10, 10);
  cCityInstance* foreign = Town(40, 40, 2);
  cAITaskforce* force = Force(AI_TASKFORCE_DIPLOMATIC, town->m_id, 1, 20, 20);
  const cArmyInstance* envoy = force->GetMember(0);
  EXPECT_FALSE(force->CanAffordAmbassador(envoy)) << "no target";
  force->m_targetId = foreign->m_id;
  struct Case {
    int32_t cost;
    float gold;
    bool affordable;
  };
  // 70 - 49 leaves 21 and passes. A cost of 50 fails at its own limit whatever the stock. 50 - 30
  // leaves exactly 20, which is not enough, and 50 - 29 leaves 21.
  for (const Case& c : {Case{49, 70, true}, Case{50, 70, false}, Case{30, 50, false}, Case{29, 50, true}}) {
    // The price is kept by the side that owns the target, with one entry per buying side.
    cGameScenarioData::GetInstance()->GetGameSide(2)->m_ambassadorCost[kSide] = c.cost;
    cGameScenarioData::GetInstance()->GetGameSide(kSide)->m_resources.m_amount[cResourceAmounts::GOLD] = c.gold;
    EXPECT_EQ(force->CanAffordAmbassador(envoy), c.affordable) << "cost " << c.cost << ", gold " << c.gold;
  }
  EXPECT_FALSE(force->CanAffordAmbassador(nullptr));
}

TEST_F(TaskforceTest, AnAttackersUnitChasesOnlyEnemiesNearItsPathToTheTarget) {
  cCityInstance* town = Town(10, 10);
  cCityInstance* enemy = Town(50, 20, 2);
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 1, 30, 20);
  force->m_targetId = enemy->m_id;
  const cArmyInstance* army = force->GetMember(0);
  const InstanceId beside = PlacedArmy(2, 25, 20)->m_id;  // behind the army but within 8 cells
  const InstanceId ahead = PlacedArmy(2, 40, 20)->m_id;   // nearer the target than the army
  // The army is 20 cells from the target. This enemy is about 35 from the target and about 16 from
  // the army, so neither reason to keep it holds.
  const InstanceId behind = PlacedArmy(2, 15, 25)->m_id;  // farther from the target than the army
  const InstanceId far = PlacedArmy(2, 10, 58)->m_id;     // beyond the target's vicinity
  VectorDynArray<int32_t> seen(8);
  for (InstanceId id : {beside, ahead, behind, far, 99990}) seen.push_back(id);
  // The list is filtered in place. The first call removes nothing, because the force is not
  // attacking yet.
  cAITaskforce::DropDistantTargets(army, seen);
  EXPECT_EQ(seen.size(), 5) << "a force at home chases what it likes";
  force->m_attacking = 1;
  cAITaskforce::DropDistantTargets(army, seen);
  ASSERT_EQ(seen.size(), 3);
  // The ids that stay keep their order.
  EXPECT_EQ(seen[0], beside);
  EXPECT_EQ(seen[1], ahead);
  EXPECT_EQ(seen[2], 99990) << "an id that names nothing stays";
}

TEST_F(TaskforceTest, AForceWithTooFewNearItsFirstMemberRegroupsAtMostThreeTimes) {
  struct Case {
    int nearFirst;
    uint8_t regroupsBefore;
    int32_t sinceLast;
    bool regroups;
  };
  // Ten members need seven within the near radius of the first; a later regroup waits 16 s.
  for (const Case& c : {Case{7, 0, 0, false}, Case{6, 0, 0, true}, Case{6, 1, 17000, true}, Case{6, 1, 15000, false},
                        Case{6, 3, 60000, false}}) {
    SCOPED_TRACE(testing::Message() << c.nearFirst << " near, " << int(c.regroupsBefore) << " regroups before");
    cCityInstance* town = Town(10, 10);
    cCityInstance* enemy = Town(10, 52, 2);
    cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, c.nearFirst, 10, 30);
    // The stragglers start more than 40 columns away, far outside any radius around the first
    // member at (10, 30).
    for (int i = c.nearFirst; i < 10; ++i) ASSERT_TRUE(PlacedArmy(kSide, 40 + 2 * i, 8)->SetTaskforce(force->m_id));
    force->m_targetId = enemy->m_id;
    force->m_regroupCount = c.regroupsBefore;
    const int32_t now = 100000;
    Clock(now);
    force->m_regroupStart = now - c.sinceLast;
    force->KeepTogether();
    EXPECT_EQ(force->m_regroupCount, c.regroupsBefore + (c.regroups ? 1 : 0));
    EXPECT_EQ(force->m_regrouping, c.regroups ? 1 : 0);
    EXPECT_EQ(force->m_lastCohesionCheck, now);
    // The stragglers are sent to the member nearest the target, the first.
    for (int i = c.nearFirst; i < 10; ++i) {
      const cOrder* first = force->GetMember(i)->m_orders.Front();
      EXPECT_EQ(first != nullptr && first->m_type == ORDER_MOVE, c.regroups) << "member " << i;
    }
    // The clock has not moved since the first call, so the second one must not count another
    // regroup.
    force->KeepTogether();
    EXPECT_EQ(force->m_regroupCount, c.regroupsBefore + (c.regroups ? 1 : 0)) << "one check per 1.2 s";
    // The next row sets up its towns and its armies on the same cells, so these have to go first.
    Table()->DeleteAllArmies();
    Table()->DeleteObject(town->m_id);
    Table()->DeleteObject(enemy->m_id);
  }
}

TEST_F(TaskforceTest, AMemberChasingSomethingFarFromTheTargetIsSentBackAtIt) {
  cCityInstance* town = Town(10, 10);
  cCityInstance* enemy = Town(50, 50, 2);
  cAITaskforce* force = Force(AI_TASKFORCE_ATTACK, town->m_id, 2, 10, 30);
  force->m_targetId = enemy->m_id;
  cArmyInstance* stray = force->GetMember(1);
  const InstanceId other = PlacedArmy(2, 12, 33)->m_id;
  stray->QueueAttackOrder(other, 1, false, true);
  // The cohesion check is marked as just done, so no regroup can happen and what changes the order
  // is the correction of the stray member alone.
  force->m_lastCohesionCheck = cGameTimer::GetInstance()->m_total;
  force->KeepTogether();
  EXPECT_EQ(stray->m_orders.Front()->GetTargetId(), enemy->m_id);
}

TEST_F(TaskforceTest, ADiplomaticForceMovesOnFromABaseFullOfItsAgents) {
  cCityInstance* town = Town(10, 10);
  cCityInstance* nearer = Town(30, 30, 2);
  cCityInstance* farther = Town(50, 50, 3);
  cAITaskforce* force = Force(AI_TASKFORCE_DIPLOMATIC, town->m_id, 1, 20, 20);
  force->Retarget();
  EXPECT_EQ(force->m_targetId, nearer->m_id);
  int32_t spies[8] = {}, ambassadors[8] = {}, succubi[8] = {};
  // 4 spies and 5 ambassadors make 9 agents, which leaves room for one. The succubus below is the
  // tenth and fills the base, so the three kinds share one limit.
  spies[kSide] = 4;
  ambassadors[kSide] = 5;
  nearer->SetAgents(spies, ambassadors, succubi);
  EXPECT_TRUE(HasRoomForAgents(*nearer, kSide)) << "9 agents";
  force->Retarget();
  EXPECT_EQ(force->m_targetId, nearer->m_id);
  succubi[kSide] = 1;
  nearer->SetAgents(spies, ambassadors, succubi);
  EXPECT_FALSE(HasRoomForAgents(*nearer, kSide));
  force->Retarget();
  EXPECT_EQ(force->m_targetId, farther->m_id);
}

TEST(DifficultyTables, TheHardestLevelAttacksMostOftenAndMixesMountedIntoItsRuns) {
  EXPECT_EQ(AIDifficulty::ForLevel(0).suicideSize, 5);
  // A level below 0 gets the values of level 0.
  EXPECT_EQ(AIDifficulty::ForLevel(-3).attackInterval, 300000) << "clamped";
  const AIDifficulty& hard = AIDifficulty::ForLevel(9);
  EXPECT_EQ(hard.attackInterval, 60000);
  EXPECT_EQ(hard.attackSize, 95);
  // Index 3 is mounted and index 4 is other, as in the mix given to AssembleForce, so this run is
  // made of 2 + 6 = 8 units.
  EXPECT_EQ(hard.suicideMix[3], 2);
  EXPECT_EQ(hard.suicideMix[4], 6);
}

// --- chests and demon stones --------------------------------------------------------------------

class TaskforceChestTest : public TaskforceTest {
protected:
  static cChestInstance* Chest(int x, int y) {
    cChestInstance* chest = Table()->CreateChest(2090, 8, 0);
    EXPECT_TRUE(chest && chest->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    return chest;
  }
  static InstanceId ActivateTarget(const cArmyInstance* army) {
    // Just the first order counts. A member with no orders, or with another order in front, gives
    // -1.
    const cOrder* first = army->m_orders.Front();
    return first && first->m_type == ORDER_ACTIVATE ? first->GetTargetId() : -1;
  }
};

TEST_F(TaskforceChestTest, AChestTheSideClaimsStopsTheWalkForChestsNearHome) {
  cCityInstance* town = Town(20, 20);
  cAITaskforce* force = Force(AI_TASKFORCE_DEFENCE, town->m_id, 2, 40, 40);
  cChestInstance* nearHome = Chest(24, 30);
  // Walked first (the newest object leads its list), far from home and claimed.
  cChestInstance* claimed = Chest(55, 8);
  cArmyInstance* party = PlacedArmy(kSide, 50, 8);
  // The claim belongs to an army of the side outside the taskforce, so the force has to respect
  // parties it did not send itself.
  claimed->AddClaimer(kSide, party->m_id);
  claimed->AddClaimer(2, PlacedArmy(2, 50, 12)->m_id);
  force->CollectChests();
  EXPECT_EQ(force->GetMember(0)->m_orders.GetCount(), 0) << "the side has a party out already";
  EXPECT_FALSE(nearHome->IsClaimedBy(kSide));

  // The party died on the way: the claim holds no one back, nor does another side's.
  Table()->DeleteObject(party->m_id);
  EXPECT_FALSE(claimed->IsClaimedBy(kSide));
  force->CollectChests();
  EXPECT_EQ(ActivateTarget(force->GetMember(0)), nearHome->m_id) << "the chest near home is fetched";
  EXPECT_EQ(force->GetMember(1)->m_orders.GetCount(), 0) << "only the first member goes";
  ASSERT_TRUE(nearHome->IsClaimedBy(kSide));
  // The claim is entered under the member that was sent, so it ends if that member dies, as the
  // deleted party's claim did.
  EXPECT_EQ(nearHome->m_claimers[kSide][0], force->GetMember(0)->m_id);
  force->CollectChests();
  EXPECT_EQ(nearHome->m_claimers[kSide].size(), 1) << "a claimed chest is not fetched twice";
}

TEST_F(TaskforceChestTest, AMemberFetchesTheUnclaimedChestsInItsBoxUnlessItFights) {
  cCityInstance* town = Town(10, 10);
  cAITaskforce* force = Force(AI_TASKFORCE_DEFENCE, town->m_id, 3, 40, 40);
  // The fighter's box alone would reach the chest at (46, 40).
  cArmyInstance* fighter = force->GetMember(2);
  // The action is written directly to put this member in a fight.
  fighter->m_action.action = 3;
  const struct {
    int x, y;
    // The members stand at (40, 40), (41, 40) and (42, 40), and the box reaches four cells each
    // way. (44, 36) and (37, 44) are inside the first one's box. (46, 40) is five columns from the
    // second member and four from the fighter. (40, 45) is five rows off and (35, 38) five columns
    // from the nearest member.
    bool fetched;
  } cases[] = {{44, 36, true}, {37, 44, true}, {46, 40, false}, {40, 45, false}, {35, 38, false}};
  std::vector<cChestInstance*> chests;
  for (const auto& c : cases) chests.push_back(Chest(c.x, c.y));
  force->CollectChests();
  for (size_t i = 0; i < chests.size(); ++i) {
    // The chests are told apart by their claims, since a fetched chest carries one from the moment
    // the order is given.
    EXPECT_EQ(chests[i]->IsClaimedBy(kSide), cases[i].fetched) << "chest at " << cases[i].x << "," << cases[i].y;
    if (cases[i].fetched) EXPECT_EQ(chests[i]->m_claimers[kSide].size(), 1) << "one member per chest";
  }
  EXPECT_NE(ActivateTarget(force->GetMember(0)), -1);
  EXPECT_EQ(fighter->m_orders.GetCount(), 0) << "a member in a fight is left to it";
}

TEST_F(TaskforceTest, ADemonstoneForceGoesForTheNearestStoneNoOtherSideDrainsAndNoGuardKeeps) {
  cCityInstance* town = Town(10, 10);
  cAITaskforce* force = Force(AI_TASKFORCE_DEMONSTONE, town->m_id, 1, 20, 20);
  force->m_targetId = town->m_id;
  force->ChooseDemonstoneTarget(GridPos(10, 40));
  EXPECT_EQ(force->m_targetId, town->m_id) << "no stone: the target stays";
  auto stoneAt = [](int x, int y) {
    cDemonStoneInstance* stone = Table()->CreateDemonStone(2070, 8, 1);
    EXPECT_TRUE(stone && stone->PlaceAt(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    return stone;
  };
  // Seen from (10, 40) the stones lie 10, 20, 30 and 40 cells away in this order, so a choice
  // farther along the row shows that the nearer ones were refused.
  cDemonStoneInstance* drained = stoneAt(20, 40);
  cDemonStoneInstance* guarded = stoneAt(30, 40);
  cDemonStoneInstance* ownDrain = stoneAt(40, 40);
  cDemonStoneInstance* free = stoneAt(50, 40);
  drained->m_drainers.push_back(PlacedArmy(2, 22, 48)->m_id);
  // The guard is an army that names the stone, and at a charge of 41 it is respected. Lowered to
  // 40 below, the same guarded stone becomes the target.
  guarded->m_charge = 41;
  PlacedArmy(8, 30, 48)->m_guardedStoneId = guarded->m_id;
  ownDrain->m_drainers.push_back(PlacedArmy(kSide, 40, 48)->m_id);
  force->ChooseDemonstoneTarget(GridPos(10, 40));
  EXPECT_EQ(force->m_targetId, ownDrain->m_id) << "its own side's drain is no obstacle";
  ownDrain->m_drainers.clear();
  // The same stone is now drained by side 3, so it is refused and the free one behind it is next.
  ownDrain->m_drainers.push_back(PlacedArmy(3, 43, 48)->m_id);
  force->ChooseDemonstoneTarget(GridPos(10, 40));
  EXPECT_EQ(force->m_targetId, free->m_id);
  guarded->m_charge = 40;
  force->ChooseDemonstoneTarget(GridPos(10, 40));
  EXPECT_EQ(force->m_targetId, guarded->m_id) << "a guard counts only on a charged stone";
  VectorDynArray<int32_t> all;
  guarded->m_charge = 41;
  // Called with false, the list also takes in the guarded stone. The two drained by other sides
  // are left out.
  ListFreeDemonstones(all, kSide, false);
  EXPECT_EQ(all.size(), 2) << "the guarded and the free stone";
}

// --- the target order ------------------------------------------------------------------------

class TargetOrderTest : public TaskforceTest {
protected:
  // An enemy army (dx, dy) from the unit's cell (10, 10), with the life.
  cArmyInstance* At(int dx, int dy, float life) {
    cArmyInstance* army = PlacedArmy(2, 10 + dx, 10 + dy);
    if (army) army->m_stats.m_life = life;
    return army;
  }
  static bool Before(const cArmyInstance* a, const cArmyInstance* b) {
    // Distances are measured from the cell (10, 10), and the radius is 10 cells, so squared
    // distances up to about 100 count as near.
    return CompareTargetPreference(*a, *b, GridPos(10, 10), 10);
  }
};

TEST_F(TargetOrderTest, NearWeakEnemiesInsideTheRadiusComeFirst) {
  cArmyInstance* a50 = At(7, 1, 100);  // squared 50
  cArmyInstance* a150 = At(12, 6, 1);  // squared 180, beyond 10 cells
  EXPECT_TRUE(Before(a50, a150)) << "inside before beyond, whatever the life";
  EXPECT_FALSE(Before(a150, a50));
  cArmyInstance* same1 = At(0, 5, 20);   // squared 25
  cArmyInstance* same2 = At(5, 0, 30);   // squared 25
  cArmyInstance* same3 = At(-5, 0, 30);  // squared 25
  EXPECT_TRUE(Before(same1, same2));
  EXPECT_FALSE(Before(same2, same3));
  // Neither may come first when distance and life are equal. Saying yes both ways would break the
  // order that sorting depends on.
  EXPECT_FALSE(Before(same3, same2)) << "equal life: neither first";
  cArmyInstance* d20 = At(4, 2, 50);   // 20 + 50 = 70
  cArmyInstance* d26 = At(5, -1, 39);  // 26 + 39 = 65: farther but weaker
  EXPECT_TRUE(Before(d26, d20));
  EXPECT_FALSE(Before(d20, d26));
  // Outside the radius life no longer counts: 5 life at 20 cells beats 1 life at 25.
  cArmyInstance* far1 = At(20, 0, 5);
  cArmyInstance* far2 = At(25, 0, 1);
  EXPECT_TRUE(Before(far1, far2)) << "beyond the radius the nearer comes first";
}

TEST_F(TargetOrderTest, AnArmedTargetFarAwayComesBeforeAHarmlessOneBesideTheUnit) {
  cArmyInstance* armed = At(30, 0, 100);
  cArmyInstance* harmless = MakeArmy(2, 0, 2);
  // The harmless army is next to the unit and has 1 life, so distance and life both speak for it.
  // It still comes second, as being armed is compared first.
  ASSERT_TRUE(harmless && harmless->PlaceAtCell(GridPos(11, 10), 1));
  harmless->m_stats.m_life = 1;
  // The second type's attacks taken away while the test lasts.
  cMapObjectActive* type = dynamic_cast<cMapObjectActive*>(cActiveObjectManager::GetInstance()->GetTypeById(2));
  // The attacks belong to the type and are shared by its armies. If both armies had the same type,
  // emptying it would disarm the armed one as well.
  ASSERT_TRUE(type && type != armed->m_type);
  std::vector<cAttackDefinition> kept;
  std::swap(kept, type->m_attacks.attacks);
  ASSERT_TRUE(armed->CanAttack());
  EXPECT_FALSE(harmless->CanAttack());
  EXPECT_TRUE(CompareTargetPreference(*armed, *harmless, GridPos(10, 10), 10));
  EXPECT_FALSE(CompareTargetPreference(*harmless, *armed, GridPos(10, 10), 10));
  // The attacks are put back, as the type outlives the two armies of this test.
  std::swap(kept, type->m_attacks.attacks);
}

TEST_F(TargetOrderTest, SortingRandomSetsKeepsAStrictWeakOrderAndDropsMissingIds) {
  // A fixed seed, so a failing set comes up again in the next run.
  std::mt19937 random(132);
  VectorDynArray<int32_t> ids(30);
  for (int i = 0; i < 24; ++i) {
    cArmyInstance* army =
        At(static_cast<int>(random() % 40) - 8, static_cast<int>(random() % 40) - 8, static_cast<float>(random() % 60));
    if (army) ids.push_back(army->m_id);
  }
  // A town joins the armies, so the order also has to handle a target that is no army.
  ids.push_back(Town(50, 50, 2)->m_id);
  ids.push_back(90000);  // names nothing
  const cUnitTargetOrder order(-1, Table(), GridPos(10, 10), 10);
  // The order is checked with the missing id still in the list, as Sort has to compare before or
  // while it drops it.
  ExpectStrictWeakOrder(ids, order);
  order.Sort(ids);
  // 24 armies and the town remain, and the id that names nothing is gone.
  ASSERT_EQ(ids.size(), 25);
  // In a sorted list no element may come before its left neighbour, while equal neighbours are
  // allowed.
  for (int32_t i = 1; i < ids.size(); ++i) EXPECT_FALSE(order(ids[i], ids[i - 1]));
}

}  // namespace QM_FILE_LOCAL
