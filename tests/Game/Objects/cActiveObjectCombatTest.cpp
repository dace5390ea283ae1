// The active objects' selection, their action state, the choice and timing of attacks, and
// damage: the boss's per-side pools, and death.
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "AnimClip.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Scenario/cGameTimer.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

// The tests built on this write the game timer's m_total directly, so the timer singleton is
// destroyed before the base tears down. Otherwise the time one test set would still stand when the
// next one starts.
class ActiveObjectTest : public ObjectsFixture {
protected:
  void SetUp() override { ObjectsFixture::SetUp(); }
  void TearDown() override {
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
};

using ActiveSelectionTest = ActiveObjectTest;

// The selection is kept twice, as the object's own m_selected flag and as the list manager's
// m_selectionCount. The steps check that the two do not drift apart when an object is selected
// twice, dies or is deleted.
TEST_F(ActiveSelectionTest, TheSelectionListFollowsSelectDeselectDeathAndDeletion) {
  cArmyInstance* a = Army(1);
  cArmyInstance* b = Army(2);
  a->m_gridPos = GridPos(4, 4);
  EXPECT_TRUE(a->Select());
  EXPECT_TRUE(a->Deselect());
  EXPECT_EQ(a->m_selected, 0);
  EXPECT_TRUE(a->Select());
  EXPECT_TRUE(a->Select()) << "selecting the selected changes nothing";
  EXPECT_TRUE(b->Select());
  // Three successful Select calls have been made since the list was last empty, two on a and one
  // on b. The count is 2, so selecting a again returned true without adding a second entry.
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 2);
  // An object that dies while selected can still be deselected. The count falls from 2 to 1 and
  // leaves only a, whose deletion then brings it to 0.
  b->m_alive = 0;
  EXPECT_TRUE(b->Deselect());
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 1);
  // A deleted object leaves the selection.
  Table()->DeleteObject(1);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 0);
}

// Counts which of the two hooks ProcessAction calls. StartAction has to clear `changed` itself,
// because that flag is what tells a new order from one already under way.
struct ActionCounter : cLairInstance {
  int started = 0, continued = 0;
  void StartAction() override {
    ++started;
    m_action.changed = 0;
  }
  void ContinueAction() override { ++continued; }
};

TEST_F(ActiveObjectTest, TheActionStateSwitchesOnlyOnARealChange) {
  ActionCounter lair;
  lair.m_complete = 1;  // only a finished building acts
  lair.SetAction(ACTION_MOVE, 4, 5, nullptr);
  EXPECT_EQ(lair.GetAction().changed, 1);
  lair.ProcessAction();
  lair.SetAction(ACTION_MOVE, 4, 5, nullptr);
  EXPECT_EQ(lair.GetAction().changed, 0) << "the same cell is no new order";
  lair.ProcessAction();
  lair.SetAction(ACTION_MOVE, 4, 6, nullptr);
  EXPECT_EQ(lair.GetAction().targetCell, GridPos(4, 6));
  lair.ProcessAction();
  // Three passes were made. The first order to (4, 5) starts, its repeat continues, and the order
  // to (4, 6) starts again, because one differing coordinate is enough for a real change.
  EXPECT_EQ(lair.started, 2);
  EXPECT_EQ(lair.continued, 1);
  ActionState raw;
  raw.action = ACTION_ATTACK;
  raw.targetId = 77;
  // The raw setter takes a whole ActionState, so the target id 77 reads back as given. Going from
  // that attack to idle is then a real change and sets `changed` again.
  lair.SetActionRaw(raw);
  EXPECT_EQ(lair.GetAction().targetId, 77);
  lair.SetAction(ACTION_IDLE, 0, 0, nullptr);
  EXPECT_EQ(lair.GetAction().action, ACTION_IDLE);
  EXPECT_EQ(lair.GetAction().changed, 1);
}

// Two demo armies of type 1, on sides 1 and 2, stand in neighbouring cells so that the attack has
// its target in reach. `attacks` points into the type's game data and not into the army, so an
// edit changes the definition itself. SetUp loads the demo data before it takes the pointer.
class AttackTest : public ActiveObjectTest {
protected:
  void SetUp() override {
    ActiveObjectTest::SetUp();
    LoadDemo();
    attacker = Table()->CreateArmy(1, 1);
    target = Table()->CreateArmy(1, 2);
    ASSERT_TRUE(attacker && target);
    attacker->m_gridPos = GridPos(10, 10);
    target->m_gridPos = GridPos(11, 10);
    // This points to the vector and not to an element, so it stays valid when a test rebuilds the
    // list with assign or push_back.
    attacks = &const_cast<cMapObjectActive*>(attacker->m_type)->m_attacks.attacks;
  }
  cArmyInstance* attacker = nullptr;
  cArmyInstance* target = nullptr;
  std::vector<cAttackDefinition>* attacks = nullptr;
};

// Attack answers with a code: 1 when an attack can start, 0 when there is nothing to start, -1
// when a script refuses and -2 when the chance roll fails. The refusal outranks the failed roll
// when both occur.
TEST_F(AttackTest, RefusalsAndFailedRollsAreToldApart) {
  ASSERT_EQ(attacks->size(), 1u);
  cAttackDefinition refused = (*attacks)[0];
  refused.invoke.Assign("Refuse");
  // No script runs until the scripting engine is built: an attack with a test script is refused.
  const struct {
    const char* what;
    bool withRefused;
    // A chance of 1 passes the roll and -1 fails it, so the outcome does not depend on the dice.
    float chance;
    int8_t result;
  } kCases[] = {
      {"an attack that may and can", false, 1.0f, 1},
      {"a failed roll", false, -1.0f, -2},
      {"a refusal before a failed roll", true, -1.0f, -1},
      {"a refusal alone", true, 1.0f, 1},  // the first attack still starts
  };
  // This is a copy because the loop replaces the list's contents for each case, and a reference to
  // the element would not keep the original definition.
  const cAttackDefinition plain = (*attacks)[0];
  for (const auto& k : kCases) {
    attacks->assign(1, plain);
    (*attacks)[0].chance = k.chance;
    // The refused attack goes behind the plain one. With a failed roll the search moves on to it
    // and the result is -1; with a chance of 1 the first attack already starts and the result is
    // 1.
    if (k.withRefused) attacks->push_back(refused);
    attacker->m_currentAttack = -1;
    EXPECT_EQ(attacker->Attack(target->m_id), k.result) << k.what;
    EXPECT_EQ(attacker->GetAction().action, ACTION_IDLE) << "the trial action is taken back";
  }
  attacks->assign(1, plain);
  // Out of reach: nothing started, and it is not a refusal.
  target->m_gridPos = GridPos(40, 40);
  // The target is now 30 cells away from (10, 10) on both axes.
  EXPECT_EQ(attacker->Attack(target->m_id), 0);
  // No target, or a refire wait: nothing.
  EXPECT_EQ(attacker->Attack(99999), 0);
  // The last attack was at 100 and the wait is 500, so at 300 only 200 have passed. The target is
  // moved back beside the attacker so that distance cannot be the cause of the 0.
  attacker->m_refireDelay = 500;
  attacker->m_lastAttackTime = 100;
  cGameTimer::GetInstance()->m_total = 300;
  target->m_gridPos = GridPos(11, 10);
  EXPECT_EQ(attacker->Attack(target->m_id), 0);
}

// A strike falls at the start of the swing plus the activation, but no later than the end of the
// animation. At attack speed 9 the swing lasts 2000, so activations of 400 and 1999 are kept and
// 5000 is cut to 2000.
TEST_F(AttackTest, AnActivationLongerThanTheAnimationStrikesAtItsEnd) {
  AnimDef library;
  AddClip(library, "attack", 900.0f);
  Actor actor;
  actor.anim = &library;
  attacker->m_actor = &actor;
  // The type's own speed equals the object's, so the animation runs at its own rate.
  const_cast<cMapObjectActive*>(attacker->m_type)->m_stats.m_attackspeed = 9;
  cGameTimer::GetInstance()->m_total = 1000;
  attacker->m_stats.m_attackSpeed[cObjectStats::FINAL] = 9;  // 2000 ms
  const struct {
    int32_t activation;
    int32_t strike;
  } kCases[] = {{400, 1000 + 400}, {1999, 1000 + 1999}, {5000, 1000 + 2000}};
  for (const auto& k : kCases) {
    (*attacks)[0].activation = k.activation;
    // The attack is made current after its activation has been rewritten and before the animation
    // starts, so that the swing is timed by this case's value.
    attacker->SetCurrentAttack(0);
    attacker->StartAttackAnimation(90, 1000);
    EXPECT_EQ(attacker->m_animEnd, 1000 + 2000);
    EXPECT_EQ(attacker->m_strikeTime, k.strike) << k.activation;
  }
  // The attack speed is held to 0..20 in the statistics themselves.
  attacker->m_stats.m_attackSpeed[cObjectStats::FINAL] = 21;
  attacker->StartAttackAnimation(0, 1000);
  EXPECT_EQ(attacker->m_stats.m_attackSpeed[cObjectStats::FINAL], 20);
  // The delay from start to strike at the clamped speed of 20 is measured here instead of written
  // as a number. The swing begun at 600 must show the same delay.
  const int32_t strikeAfter = attacker->m_strikeTime - 1000;
  // A swing that the attacker's machine began at 600 and whose message came at 1000 strikes when
  // it struck there, and starts the refire wait from then, whichever frame here reached it.
  attacker->StartAttackAnimation(0, 600);
  EXPECT_EQ(attacker->m_strikeTime, 600 + strikeAfter);
  // The attack order is set by hand because no call to Attack precedes it, and AttackUpdate needs
  // both the action and the target id to carry out the strike.
  attacker->m_action.action = ACTION_ATTACK;
  attacker->m_action.targetId = target->m_id;
  // The update comes 15 after the strike was due. m_lastAttackTime must still be the due time and
  // not 15 later, or the refire wait would stretch with the frame rate.
  cGameTimer::GetInstance()->m_total = attacker->m_strikeTime + 15;
  attacker->AttackUpdate(attacker->m_strikeTime + 15);
  EXPECT_EQ(attacker->m_lastAttackTime, 600 + strikeAfter);
  // The actor and its library are locals, while the army lasts until the fixture is torn down, so
  // the pointer is dropped before they go.
  attacker->m_actor = nullptr;
}

using DamageTest = AttackTest;

// For an object of this class the damage comes off m_sideLife at the index of the attacker's side,
// here 1. The pool goes from 800 to 200 with the first hit, and the second hit of 500 is more than
// what is left.
TEST_F(DamageTest, ABossTakesDamageFromEachSidesOwnPool) {
  cGameTimer::GetInstance()->m_total = 5000;
  cObjectStats& s = target->m_stats;
  s.m_class = CLASS_DIABLO;
  s.m_maxLife[cObjectStats::FINAL] = 1000;
  s.m_sideLife[1] = 800.0f;
  const float life = s.m_life;
  target->TakeDamage(attacker->m_id, 600);
  EXPECT_FLOAT_EQ(s.m_sideLife[1], 200.0f);
  EXPECT_FLOAT_EQ(s.m_life, life) << "the boss's own life is untouched";
  // The pool emptied is a kill, carried out where its notice is handled: in a game without a
  // session, on this machine at once.
  target->TakeDamage(attacker->m_id, 500);
  EXPECT_EQ(target->m_alive, 0) << "the kill is carried out where the notice is handled";
}

// An object dies when half a point of life or less would remain: 10.5 - 10 leaves 0.5 and kills,
// 31 - 30 leaves 1 and does not. m_bigHit is set only on a kill, and from 25 damage up: 24 leaves
// it at 0, 25 sets it, and the survived hit of 30 does not.
TEST_F(DamageTest, AHitOfLifeMinusAHalfKills) {
  const struct {
    float life;
    int32_t amount;
    uint8_t alive, bigHit;
  } kCases[] = {{10.5f, 10, 0, 0}, {30.0f, 30, 0, 1}, {24.0f, 24, 0, 0},
                {25.0f, 25, 0, 1}, {31.0f, 30, 1, 0}, {5.0f, 50, 0, 1}};
  for (const auto& k : kCases) {
    // The cases share one target and several of them kill it, so life, m_alive and m_bigHit are
    // all put back first. A dead target would ignore the next hit.
    target->m_alive = 1;
    target->m_bigHit = 0;
    target->m_stats.m_life = k.life;
    target->TakeDamage(attacker->m_id, k.amount);
    EXPECT_EQ(target->m_alive, k.alive) << k.life << " - " << k.amount;
    EXPECT_EQ(target->m_bigHit, k.bigHit) << k.life << " - " << k.amount;
    // A kill leaves the life at exactly 0, even where the damage goes far beyond it, as with 50
    // against 5.
    if (!k.alive) {
      EXPECT_EQ(target->m_stats.m_life, 0.0f);
    }
  }
  // A dead object takes no more damage.
  target->m_alive = 0;
  target->m_stats.m_life = 7.0f;
  target->TakeDamage(attacker->m_id, 3);
  EXPECT_EQ(target->m_stats.m_life, 7.0f);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

using ResourceEventTest = ActiveObjectTest;

// A reward goes to the side named in the call for each entry whose trigger and side relation
// match. The lair belongs to side 2, so side 1 is paid as its enemy.
TEST_F(ResourceEventTest, ADestroyedObjectPaysReputationOncePerEntryPlusOne) {
  LoadDemo();
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  ASSERT_TRUE(scenario->CreateSide(1));
  ASSERT_TRUE(scenario->CreateSide(2));
  cLairInstance* lair = Table()->CreateLair(2000, 2, 1);
  ASSERT_NE(lair, nullptr);
  // The events belong to the lair's type in the shared game data and not to this lair. They are
  // emptied first so that the demo's own rewards do not enter the sums, and emptied again at the
  // end.
  auto& events = const_cast<cMapObjectActive*>(lair->m_type)->m_resourceEvents;
  events.clear();
  cResourceEvent e = {};
  e.trigger = RESOURCE_EVENT_DESTROY;
  e.sides = RESOURCE_SIDE_ENEMY;
  e.race = 0;
  e.amounts.m_amount[cResourceAmounts::REPUTATION] = 5.0f;
  e.amounts.m_amount[cResourceAmounts::GOLD] = 3.0f;
  events.push_back(e);
  events.push_back(e);
  // push_back has copied the two earlier entries, so changing `sides` here affects only the third
  // one.
  e.sides = RESOURCE_SIDE_ME;  // pays only the owner
  events.push_back(e);
  cGameSide* enemy = scenario->GetGameSide(1);
  const float reputation = enemy->m_resources.m_amount[cResourceAmounts::REPUTATION];
  const float gold = enemy->m_resources.m_amount[cResourceAmounts::GOLD];
  lair->GrantResourceEvent(RESOURCE_EVENT_DESTROY, 1);
  // Each of the two enemy entries pays 5 + 1 reputation, 12 together. Gold gets no such extra
  // point, so it comes to 3 + 3 = 6.
  EXPECT_FLOAT_EQ(enemy->m_resources.m_amount[cResourceAmounts::REPUTATION] - reputation, 2 * 6.0f);
  EXPECT_FLOAT_EQ(enemy->m_resources.m_amount[cResourceAmounts::GOLD] - gold, 2 * 3.0f);
  // Other event types, neutral payees and sides without a record get nothing.
  lair->GrantResourceEvent(RESOURCE_EVENT_CREATE, 1);
  lair->GrantResourceEvent(RESOURCE_EVENT_DESTROY, 8);
  lair->GrantResourceEvent(RESOURCE_EVENT_DESTROY, 5);
  EXPECT_FLOAT_EQ(enemy->m_resources.m_amount[cResourceAmounts::GOLD] - gold, 2 * 3.0f);
  // The side's per-event pairs, as its resource modifications leave them, scale every reward
  // but the reputation of a destruction.
  enemy->m_goldPerEvent = {2.0f, 1.0f};
  // Each pair is a factor and an addend. Gold becomes 3 * 2 + 1 = 7 per entry, 14 in all. The same
  // sum for reputation would be 5 * 3 + 4 = 19, but a destruction still pays 6 per entry.
  enemy->m_reputationPerEvent = {3.0f, 4.0f};
  const float gold2 = enemy->m_resources.m_amount[cResourceAmounts::GOLD];
  const float reputation2 = enemy->m_resources.m_amount[cResourceAmounts::REPUTATION];
  lair->GrantResourceEvent(RESOURCE_EVENT_DESTROY, 1);
  EXPECT_FLOAT_EQ(enemy->m_resources.m_amount[cResourceAmounts::GOLD] - gold2, 2 * (3.0f * 2.0f + 1.0f));
  EXPECT_FLOAT_EQ(enemy->m_resources.m_amount[cResourceAmounts::REPUTATION] - reputation2, 2 * 6.0f);
  events.clear();
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// Slot 0 holds the idle animation. A slot marked with kUndefinedAnim and a slot never filled both
// fall back to it, so slots 4 and 5 give "sway".
TEST(DisplayActorAnimationTest, ADisplayActorsUndefinedAnimationFallsBackToItsIdle) {
  AnimDef library;
  for (const char* id : {"sway", "wave"}) AddClip(library, id, 500.0f);
  cMapObjectDisplay display(1, "banner");
  display.m_actors.resize(1);
  display.m_actors[0].animationName[0].Assign("sway");
  display.m_actors[0].animationName[3].Assign("wave");
  display.m_actors[0].animationName[4].Assign(kUndefinedAnim);
  EXPECT_STREQ(display.GetActorAnimationName(0, 3), "wave");
  EXPECT_STREQ(display.GetActorAnimationName(0, 4), "sway");
  EXPECT_STREQ(display.GetActorAnimationName(0, 5), "sway");
  // The fallback applies only inside the ranges. The display has one actor, so index 1 gives null,
  // and so does ANIM_SLOTS, which is one past the last slot.
  EXPECT_EQ(display.GetActorAnimationName(1, 0), nullptr);
  EXPECT_EQ(display.GetActorAnimationName(0, ANIM_SLOTS), nullptr);

  Actor actor;
  actor.anim = &library;
  ExtraAnimation animation;
  animation.m_actor = &actor;
  animation.m_animation = 3;
  // The finished flag starts at 1 so that the check after the call shows that playing an animation
  // clears it.
  animation.m_finished = 1;
  animation.PlayActorAnimation(&display, 0);
  EXPECT_EQ(animation.m_finished, 0);
  EXPECT_EQ(actor.action, library.find_action("wave"));
  // Playing slot 4 goes through the same fallback as the name lookup, so the actor runs "sway" and
  // does not keep "wave".
  animation.m_animation = 4;
  animation.PlayActorAnimation(&display, 0);
  EXPECT_EQ(actor.action, library.find_action("sway"));
}

}  // namespace QM_FILE_LOCAL
