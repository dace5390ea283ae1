// Single units' flags and distances, and the features around a cell, as scripts reach them.
#include <string>

#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

using HostUnitFlagsTest = HostAPIFixture;

// Runs the flag and distance functions on a living army, a dead one and a building, so that each
// answer shows which kinds of object it accepts. A refusal is not uniform: it may be nil, 0 or a
// special number, and scripts depend on which.
TEST_F(HostUnitFlagsTest, FlagsAndDistances) {
  Army(40, 0, 0, 0);
  Army(41, 1, 3, 4)->m_alive = 0;
  Building(Table()->CreateBlankLair(42), 1, 10, 10);
  // From (0, 0) to (3, 4) is 5 cells, measured to a dead army as well. An id without an object
  // gives the distance 9999, a missing argument nil. Of the invincible flags 257 sets and 256
  // clears, as just the low byte is kept.
  ASSERT_TRUE(
      Run("d = HOST_CALC_DIST(40, 41) far = HOST_CALC_DIST(40, 9999) bad = HOST_CALC_DIST(40)\n"
          "HOST_UNIT_SET_INVINCIBLE(42, 257) HOST_UNIT_SET_INVINCIBLE(40, 256)\n"
          "i42 = HOST_IS_INVINCIBLE(42) i40 = HOST_IS_INVINCIBLE(40)\n"
          "v40 = HOST_IS_INVISIBLE(40) v42 = HOST_IS_INVISIBLE(42)\n"
          "HOST_UNIT_ENABLE_ATTACK(40, 0) HOST_UNIT_ENABLE_ATTACK(41, 7)\n"
          "dead = HOST_FREEZE_ACTIVE_OBJECT(41, 500) lair = HOST_FREEZE_ACTIVE_OBJECT(42, 500)\n"
          "HOST_SET_TRANSPARENCY(40, 50)"));
  EXPECT_EQ(Number("d"), 5.0);
  EXPECT_EQ(Number("far"), 9999.0);
  EXPECT_EQ(Tag("bad"), LUA_TNIL);
  EXPECT_EQ(Number("i42"), 1.0);
  // An army that is not invincible answers nil, while one that is not invisible answers 0; for the
  // invisible query nil means that the object is not an army.
  EXPECT_EQ(Tag("i40"), LUA_TNIL) << "256 keeps 0";
  EXPECT_EQ(Number("v40"), 0.0);
  EXPECT_EQ(Tag("v42"), LUA_TNIL) << "a building is no army";
  // The field is the reverse of the argument: enabling with 0 sets the disabled flag to 1, and any
  // other number, such as 7, leaves it at 0.
  EXPECT_EQ(static_cast<cArmyInstance*>(Table()->GetObject(40))->m_status.m_attackDisabled, 1);
  EXPECT_EQ(static_cast<cArmyInstance*>(Table()->GetObject(41))->m_status.m_attackDisabled, 0);
  EXPECT_EQ(Number("dead"), 0.0);
  EXPECT_EQ(Number("lair"), 0.0);
}

// A spell hides an army where it stands for a time, and a script ends it; a state the army does
// not know ends the concealment, so that the army's saved record stays one it can read.
TEST_F(HostUnitFlagsTest, ArmyEffectsHideAndRevealTheArmy) {
  cArmyInstance* army = static_cast<cArmyInstance*>(Army(40, 0, 12, 9));
  Army(41, 1, 20, 20);
  // The second argument switches invisibility, the fourth is the concealment state and the fifth
  // its time left.
  ASSERT_TRUE(Run("HOST_ACTIVATE_ARMY_EFFECT(40, 1, 0, 1, 4000) v = HOST_IS_INVISIBLE(40)"));
  EXPECT_EQ(Number("v"), 1.0);
  EXPECT_EQ(army->m_status.m_concealMode, 1);
  EXPECT_EQ(army->m_status.m_concealTimeLeft, 4000);
  EXPECT_EQ(army->m_status.m_invisibleCell, GridPos(12, 9)) << "it stays hidden near where it was";
  EXPECT_NE(army->m_stats.m_flags & cArmyInstance::kConcealedFlag, 0u);

  // Leaving out the state ends the concealment too, not just the invisibility.
  ASSERT_TRUE(Run("HOST_ACTIVATE_ARMY_EFFECT(40, 0, 0) v = HOST_IS_INVISIBLE(40)"));
  EXPECT_EQ(Number("v"), 0.0);
  EXPECT_EQ(army->m_status.m_concealMode, 0);
  ASSERT_TRUE(Run("HOST_ACTIVATE_ARMY_EFFECT(40, 0, 0, 2, 0)"));
  EXPECT_EQ(army->m_status.m_concealMode, 2);
  // State 7 is unknown and takes the concealment from 2 to 0. Had the call with mode 9 acted, the
  // state would be 1 afterwards.
  ASSERT_TRUE(Run("HOST_ACTIVATE_ARMY_EFFECT(40, 0, 0, 7, 0) HOST_ACTIVATE_ARMY_EFFECT(40, 9, 0, 1, 10)"));
  EXPECT_EQ(army->m_status.m_concealMode, 0) << "an unknown state conceals nothing; mode 9 does nothing";
  // Neither call has a number in third place, so nothing happens and the army stays visible.
  ASSERT_TRUE(Run("HOST_ACTIVATE_ARMY_EFFECT(40, 1) HOST_ACTIVATE_ARMY_EFFECT(41, 1, 'x')"));
  EXPECT_EQ(army->m_status.m_invisible, 0) << "the third number is required";
}

// Damage a script deals unmasks an invisible striker as a melee hit does; its leash runs on for a
// minute from the blow.
TEST_F(HostUnitFlagsTest, AScriptsBlowEndsTheStrikersInvisibility) {
  cArmyInstance* army = static_cast<cArmyInstance*>(Army(40, 0, 12, 9));
  Army(41, 1, 14, 9);
  ASSERT_TRUE(Run("HOST_ACTIVATE_ARMY_EFFECT(40, 1, 0, 1, 4000)"));
  ASSERT_EQ(army->m_status.m_invisible, 1);
  // The struck object comes first and the striker second, so it is army 40 that is revealed.
  ASSERT_TRUE(Run("HOST_DAMAGE_ACTIVE_OBJECT(41, 40, 5) v = HOST_IS_INVISIBLE(40)"));
  EXPECT_EQ(Number("v"), 0.0);
  EXPECT_EQ(army->m_status.m_invisibleTimeLeft, 60000);
  EXPECT_EQ(army->m_status.m_concealDelay, 0);
  EXPECT_EQ(army->m_status.m_concealMode, 0) << "and it is concealed no longer";
  EXPECT_EQ(army->m_status.m_invisibleCell, GridPos(12, 9));
}

TEST_F(HostUnitFlagsTest, FeatureSearchesStayWithinTheMap) {
  // A radius far beyond the map visits the map's cells only.
  ASSERT_TRUE(
      Run("l = HOST_GET_FEATURE_BY_XYR(10, 10, 1000000000) m = HOST_GET_FEATURE_BY_XYR(-30000, 30000, 32767)\n"
          "HOST_DESTROY_FEATURES_XYR(10, 10, 1000000000) n = HOST_GET_FEATURE_BY_XYR(10, 10, 'x')\n"
          "f = HOST_CREATE_FEATURE_BY_NAME('no such feature', 5, 5) g = HOST_CREATE_FEATURE_BY_NAME('tree', 5)"));
  EXPECT_TRUE(Ids("l").empty());
  EXPECT_TRUE(Ids("m").empty());
  EXPECT_EQ(Tag("n"), LUA_TNIL);
  EXPECT_EQ(Number("f"), -1.0);
  EXPECT_EQ(Tag("g"), LUA_TNIL);
}

TEST_F(HostUnitFlagsTest, CustomAndIdleAnimations) {
  cArmyInstance* army = static_cast<cArmyInstance*>(Army(40, 0, 10, 10));
  Building(Table()->CreateBlankLair(42), 1, 20, 10);
  // A building gives 0 for both animation calls, whereas leaving out the animation's name gives
  // nil.
  ASSERT_TRUE(
      Run("a = HOST_SET_CUSTOM_ANIMATION(40, 'dance', 5000) b = HOST_SET_CUSTOM_ANIMATION(42, 'dance')\n"
          "c = HOST_SET_CUSTOM_ANIMATION(40) d = HOST_SET_IDLE_ANIMATION(42)"));
  EXPECT_EQ(Number("a"), 1.0);
  EXPECT_EQ(army->m_customAnimationUntil, 5000);
  EXPECT_EQ(army->m_animAction, ACTION_CUSTOM);
  EXPECT_EQ(Number("b"), 0.0) << "a building is no army";
  EXPECT_EQ(Tag("c"), LUA_TNIL);
  EXPECT_EQ(Number("d"), 0.0);
  ASSERT_TRUE(Run("e = HOST_SET_IDLE_ANIMATION(40)"));
  EXPECT_EQ(Number("e"), 1.0);
  EXPECT_EQ(army->m_animAction, ACTION_IDLE);
}

TEST_F(HostUnitFlagsTest, ScriptsLockTheSelection) {
  ASSERT_TRUE(
      Run("a = HOST_GET_ALLOW_SELECTION_CHANGES() HOST_SET_ALLOW_SELECTION_CHANGES(256)\n"
          "b = HOST_GET_ALLOW_SELECTION_CHANGES()"));
  EXPECT_EQ(Number("a"), 1.0);
  EXPECT_EQ(Tag("b"), LUA_TNIL) << "256 keeps 0";
  EXPECT_FALSE(cListManager::AllowsSelectionChanges());
  ASSERT_TRUE(Run("HOST_SET_ALLOW_SELECTION_CHANGES(1) c = HOST_GET_ALLOW_SELECTION_CHANGES()"));
  EXPECT_EQ(Number("c"), 1.0);
  // The selection is locked again just before the level is rebuilt, so finding it unlocked
  // afterwards can come from nothing but the new level.
  ASSERT_TRUE(Run("HOST_SET_ALLOW_SELECTION_CHANGES(0)"));
  // The lock lives with the level's lists: the next level starts unlocked.
  PathFinder::DestroyInstance();
  level_.reset();
  level_.emplace();
  EXPECT_TRUE(cListManager::AllowsSelectionChanges());
}

TEST_F(HostUnitFlagsTest, AGreaterHeroOfTheSidesRaceAndTheAge) {
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  // The lists are indexed by race and then age, matching the race 1 and age 2 set below. Either of
  // the two types may be returned, so the test accepts both.
  types->m_greaterTypes[1][2] = {601, 602};
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  scenario->GetGameSide(1)->m_race = 1;
  scenario->m_age = 2;
  ASSERT_TRUE(
      Run("a = HOST_GET_AGE_GREATER_HERO(1) b = HOST_GET_AGE_GREATER_HERO(0) c = HOST_GET_AGE_GREATER_HERO(6)"));
  EXPECT_TRUE(Number("a") == 601 || Number("a") == 602) << Number("a");
  EXPECT_EQ(Tag("b"), LUA_TNIL) << "no mortal greater heroes in the age";
  EXPECT_EQ(Tag("c"), LUA_TNIL) << "no such side";
  scenario->m_age = 7;
  ASSERT_TRUE(Run("d = HOST_GET_AGE_GREATER_HERO(1)"));
  EXPECT_EQ(Tag("d"), LUA_TNIL) << "the last age has none";
  // The type lists are shared data that this test filled, so it empties them again.
  types->m_greaterTypes[1][2].clear();
}

}  // namespace QM_FILE_LOCAL
