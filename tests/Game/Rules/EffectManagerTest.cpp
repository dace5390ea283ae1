/*
 * Lays effect types and their instances on two armies of different sides and checks what the
 * manager makes of them. A type holds the modifiers, flags and script functions, while an
 * instance, known by its slot number, says whom it touches, how strongly and until when. Most
 * checks go through the combination of modifiers for one object, which asks of the instances
 * whether they apply; others call that question, the infliction or the reflection directly. Time
 * passes only when a test sets the game clock, and expired instances leave their slots only in an
 * update.
 */
#include "Game/Rules/EffectManager.h"

#include <cmath>

#include "RulesFixture.h"

namespace QM_FILE_LOCAL {

EffectManager* Effects() { return EffectManager::GetInstance(); }

// A script destroys an instance, as the host API lets it.
int DestroyInstance(lua_State* L) {
  // The id is a slot number; "spoil" uses this to empty slot 0 while the manager is still walking
  // the slots.
  Effects()->DestroyEffectInstance(static_cast<int32_t>(lua_tonumber(L, 1)));
  return 0;
}

class EffectManagerTest : public RulesFixture {
protected:
  void SetUp() override {
    RulesFixture::SetUp();
    lua_register(ScriptingEngine::GetInstance()->GetState(), "destroy_instance", &DestroyInstance);
    // As check functions, "refuse" answers 0 and "accept" answers 1; "spoil" also answers 1, but
    // only after destroying the instance in slot 0.
    ASSERT_TRUE(Script("Assets/Scripts/Test/effects.lua", Logger("inflict") + Logger("refuse", "return 0") +
                                                              Logger("accept", "return 1") +
                                                              Logger("spoil", "destroy_instance(0) return 1")));
    army = PlacedArmy(0, 10, 10);
    other = PlacedArmy(1, 20, 20);
    ASSERT_TRUE(army && other);
  }
  // A type touching units of every side, with its modifier set.
  static int32_t Type(int index = cEffectModifiers::kCombatMul, float value = 1.0f) {
    const int32_t id = Effects()->AddEffectType();
    cEffectDefinition* type = Effects()->GetEffectType(id);
    // With all four flags set neither side nor kind keeps an army out, so a test narrows the flags
    // only where that is its subject.
    type->EffectFlags =
        EffectFlag_EffectsUnits | EffectFlag_EffectsSide | EffectFlag_EffectsAllies | EffectFlag_EffectsEnemies;
    type->Modifiers.values[index] = value;
    return id;
  }
  // An instance of the type on side 0, for the next ten seconds.
  static cEffectInstance* Instance(int32_t type, float strength = 1.0f, int32_t* id = nullptr) {
    const int32_t slot = Effects()->CreateEffectInstance();
    // The slot number is what AppliesTo and the lookups take, so tests that call them ask for it
    // here.
    if (id) *id = slot;
    cEffectInstance* instance = Effects()->GetEffectInstance(slot);
    instance->effect_id = type;
    instance->effect_multiplier = strength;
    instance->side = 0;
    instance->end_time = 10000;
    return instance;
  }
  // Starts from a fresh block at each call and takes army when no object is given. The combination
  // also renews the object's list of particles, for which one test calls it and drops the value.
  float Combined(int index, cMapObjectActiveInstance* object = nullptr) {
    cEffectModifiers block;
    Effects()->ComputeModifiers(block, object ? *object : *army);
    return block.values[index];
  }
  cArmyInstance* army = nullptr;
  cArmyInstance* other = nullptr;
};

TEST_F(EffectManagerTest, MultipliersCombineBonusesAddingAndTheStrongestPenaltyWinningInSlotOrder) {
  // Bonuses add their part above one: 1.5 and 1.5 give 1 + 0.5 + 0.5 = 2.0. A penalty replaces
  // what stands before it, so 1.5 then 0.6 gives 0.6, but a later bonus still adds to it: 0.6 +
  // 0.5 = 1.1. In the last row 2.0 at strength 0.5 counts as 1.0, and the type left at 1.0 does
  // not become a penalty of 0.5.
  struct Case {
    float first, second, strength, expected;
  } cases[] = {
      {1.5f, 1.5f, 1.0f, 2.0f}, {0.8f, 0.6f, 1.0f, 0.6f}, {1.5f, 0.6f, 1.0f, 0.6f},
      {0.6f, 1.5f, 1.0f, 1.1f}, {2.0f, 1.0f, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    // Emptying the manager makes the two instances take the first slots in the order they are
    // created, on which the mixed rows depend.
    Effects()->Clear();
    Instance(Type(cEffectModifiers::kCombatMul, c.first), c.strength);
    Instance(Type(cEffectModifiers::kCombatMul, c.second), c.strength);
    EXPECT_NEAR(Combined(cEffectModifiers::kCombatMul), c.expected, 1e-5) << c.first << " then " << c.second;
  }
}

TEST_F(EffectManagerTest, LifeRegenerationIsScaledOnceMoreByEveryInstanceThatApplies) {
  // The usual combination gives 1.5, and the extra scaling by the same 1.5 makes it 2.25.
  Instance(Type(cEffectModifiers::kLifeRegenMul, 1.5f));
  EXPECT_NEAR(Combined(cEffectModifiers::kLifeRegenMul), 2.25f, 1e-5);
  Effects()->Clear();
  // This type changes nothing about regeneration, yet the instance's strength of 2.0 doubles it.
  Instance(Type(cEffectModifiers::kCombatMul, 1.0f), 2.0f);
  EXPECT_NEAR(Combined(cEffectModifiers::kLifeRegenMul), 2.0f, 1e-5);
}

TEST_F(EffectManagerTest, TheFlatAmountGoesOnlyWhereTheTypeGivesAnAdditiveOrAMultiplierAboveOne) {
  // The type gives no additive of its own, so the multiplier decides: 0.9 holds the 3.0 back and
  // 1.2 lets it through.
  for (float m : {0.9f, 1.2f}) {
    Effects()->Clear();
    Instance(Type(cEffectModifiers::kCombatMul, m))->effect_additive = 3.0f;
    EXPECT_EQ(Combined(cEffectModifiers::kCombatAdd), m > 1.0f ? 3.0f : 0.0f) << m;
    EXPECT_EQ(Combined(cEffectModifiers::kArmorAdd), 0.0f) << m;
  }
  // Scripts' numbers that are not finite change nothing.
  Effects()->Clear();
  // Both the type's number and the instance's strength are bad here, and the multiplier stays at
  // its neutral 1.0.
  Instance(Type(cEffectModifiers::kCombatMul, NAN), INFINITY);
  EXPECT_EQ(Combined(cEffectModifiers::kCombatMul), 1.0f);
}

TEST_F(EffectManagerTest, WhomAnInstanceTouches) {
  int32_t id = -1;
  cEffectInstance* targeted = Instance(Type(), 1.0f, &id);
  cEffectDefinition* type = Effects()->GetEffectType(targeted->effect_id);
  type->EffectFlags = EffectFlag_EffectsUnits;
  // Without a side the instance reaches its target only by id.
  targeted->side = -1;
  targeted->target_id = other->m_id;
  // The target whatever its side; nobody else without side flags.
  EXPECT_TRUE(Effects()->AppliesTo(id, *other));
  EXPECT_FALSE(Effects()->AppliesTo(id, *army));
  Clock(20000);
  EXPECT_FALSE(Effects()->AppliesTo(id, *other));
  // The end time is compared at each question. No update has run to drop the expired instance, so
  // setting the clock back brings it to life again.
  Clock(1000);
  type->EffectFlags = EffectFlag_EffectsBuildings;
  EXPECT_FALSE(Effects()->AppliesTo(id, *other));
  // A side-wide instance: its own side only, then what its check script accepts.
  type->EffectFlags = EffectFlag_EffectsUnits | EffectFlag_EffectsSide;
  // Dropping the target and naming side 0 turns the same instance into a side-wide one.
  targeted->target_id = -1;
  targeted->side = 0;
  EXPECT_TRUE(Effects()->AppliesTo(id, *army));
  EXPECT_FALSE(Effects()->AppliesTo(id, *other));
  type->check_effect_function.SetFunction("refuse");
  EXPECT_FALSE(Effects()->AppliesTo(id, *army));
  // The check function gets the object's id alone; its second argument is empty.
  EXPECT_EQ(Log(), "refuse(" + std::to_string(army->m_id) + ",)");
  // The lookup by object obeys the check script too and answers -1, not the slot that exists.
  EXPECT_EQ(Effects()->GetEffectInstanceOnObject(targeted->effect_id, army->m_id), -1);
}

TEST_F(EffectManagerTest, ARangeEffectStopsWithItsSourcesDeath) {
  int32_t id = -1;
  cEffectInstance* aura = Instance(Type(), 1.0f, &id);
  cEffectDefinition* type = Effects()->GetEffectType(aura->effect_id);
  type->inflict_on_range = true;
  type->infliction_range = 5;
  aura->source_id = army->m_id;
  // Three cells across and four down is a distance of exactly 5, which still counts; the next
  // army, at four and four, is about 5.7 away.
  cArmyInstance* near = PlacedArmy(0, 13, 14);
  cArmyInstance* beyond = PlacedArmy(0, 14, 14);
  ASSERT_TRUE(near && beyond);
  EXPECT_TRUE(Effects()->AppliesTo(id, *near));
  EXPECT_FALSE(Effects()->AppliesTo(id, *beyond));
  EXPECT_EQ(Effects()->GetEffectInstanceBySource(aura->effect_id, army->m_id), id);
  // The source stays on the table; its being dead is enough to end the effect.
  army->m_alive = 0;
  EXPECT_FALSE(Effects()->AppliesTo(id, *near));
}

TEST_F(EffectManagerTest, AScriptDestroyingInstancesDuringTheCombinationLeavesTheWalkSound) {
  const int32_t type = Type(cEffectModifiers::kCombatMul, 2.0f);
  Instance(type);
  Instance(type);
  Effects()->GetEffectType(type)->check_effect_function.SetFunction("spoil");
  // Two bonuses of 2.0 would combine to 3.0, so 2.0 means that only one of the two instances was
  // counted.
  EXPECT_NEAR(Combined(cEffectModifiers::kCombatMul), 2.0f, 1e-5);
  EXPECT_EQ(Effects()->GetEffectInstance(0), nullptr);
}

TEST_F(EffectManagerTest, ExpiredInstancesGoAtTheNextUpdateAndTheirObjectsRecompute) {
  int32_t id = -1;
  Instance(Type(cEffectModifiers::kCombatMul, 2.0f), 1.0f, &id)->end_time = 1500;
  Instance(Type(cEffectModifiers::kCombatMul, 1.0f));
  // An end of -1 is a time already past, not an endless effect: this instance is gone too when the
  // slots are counted.
  Effects()->GetEffectInstance(1)->end_time = -1;
  // Cleared by hand so that the flag seen at the end can only come from the updates.
  army->m_effectsDirty = 0;
  Clock(1500);
  Effects()->Update();
  // At its very end time an instance is still kept; one millisecond later it goes.
  EXPECT_NE(Effects()->GetEffectInstance(id), nullptr);
  Clock(1501);
  Effects()->Update();
  EXPECT_EQ(Effects()->GetSlotCount(), 0);
  EXPECT_TRUE(army->m_effectsDirty);
}

TEST_F(EffectManagerTest, TheObjectsStatisticsTakeTheCombination) {
  const int16_t before = army->m_stats.m_combat[cObjectStats::FINAL];
  // Three times zero would match without any effect at work.
  ASSERT_GT(before, 0);
  Instance(Type(cEffectModifiers::kCombatMul, 3.0f));
  army->RecomputeStats();
  EXPECT_EQ(army->m_stats.m_combat[cObjectStats::FINAL], 3 * before);
}

TEST_F(EffectManagerTest, InflictionRunsForTheAttackersAndTheDefendersEffects) {
  const int32_t type = Type();
  cEffectDefinition* def = Effects()->GetEffectType(type);
  def->inflict_on_attack = true;
  def->infliction_function.SetFunction("inflict");
  // The expectations below count on the infliction going through at 2.0; the 0.0 further down
  // shuts it off.
  Instance(type)->infliction_chance_multiplier = 2.0f;
  const std::string a = std::to_string(army->m_id), o = std::to_string(other->m_id);
  Effects()->OnAttack(*army, *other);
  EXPECT_EQ(Log(), "inflict(" + a + "," + o + ")");
  // The first argument is the bearer of the effects, here the one struck. A type that inflicts
  // only on attack stays silent.
  Effects()->OnAttacked(*army, *other);
  EXPECT_EQ(Log(), "");
  def->inflict_on_defense = true;
  Effects()->OnAttacked(*army, *other);
  EXPECT_EQ(Log(), "inflict(" + a + "," + o + ")");
  // The check is asked about the opponent, and its 0 keeps "inflict" out of the log.
  def->check_infliction_function.SetFunction("refuse");
  Effects()->OnAttack(*army, *other);
  EXPECT_EQ(Log(), "refuse(" + o + ",)");
  Effects()->GetEffectInstance(0)->infliction_chance_multiplier = 0.0f;
  def->check_infliction_function.SetFunction("accept");
  Effects()->OnAttack(*army, *other);
  // Not even "accept" was logged, so a chance of zero ends the matter before the check function is
  // asked.
  EXPECT_EQ(Log(), "");
}

TEST_F(EffectManagerTest, ReflectionMultipliesFactorsAndAddsWholeAddends) {
  // Starting values unlike the neutral 1 and 0 show that both are written even when the answer is
  // false.
  float factor = 0.0f;
  int32_t addend = -1;
  EXPECT_FALSE(Effects()->GetDamageReflection(army->m_id, &factor, &addend));
  EXPECT_EQ(factor, 1.0f);
  EXPECT_EQ(addend, 0);
  for (float add : {1.6f, 2.7f}) {
    const int32_t type = Type();
    cEffectDefinition* def = Effects()->GetEffectType(type);
    def->rebound_damage = true;
    def->rebound_damage_multiplier = 0.5f;
    def->rebound_damage_additive = add;
    Instance(type);
  }
  EXPECT_TRUE(Effects()->GetDamageReflection(army->m_id, &factor, &addend));
  EXPECT_FLOAT_EQ(factor, 0.25f);
  // The addends are cut to whole numbers before they are summed: 1 + 2 = 3, where 1.6 + 2.7 = 4.3
  // would give 4.
  EXPECT_EQ(addend, 3);
  EXPECT_FALSE(Effects()->GetDamageReflection(-5, &factor, &addend));
}

TEST_F(EffectManagerTest, AnObjectShowsTheParticlesOfTheEffectsOnItOnceEach) {
  const int32_t glow = Type();
  Effects()->GetEffectType(glow)->particle_id = 3;
  Instance(glow);
  Instance(glow);
  // Called only to renew the list of particles; two instances of one type leave a single entry.
  Combined(cEffectModifiers::kCombatMul);
  EXPECT_EQ(army->m_effectParticles, std::vector<int32_t>{3});
  Effects()->DestroyEffectInstance(0);
  Effects()->DestroyEffectInstance(1);
  // The list follows the destroyed instances only once the modifiers are combined again.
  Combined(cEffectModifiers::kCombatMul);
  EXPECT_TRUE(army->m_effectParticles.empty());
}

}  // namespace QM_FILE_LOCAL
