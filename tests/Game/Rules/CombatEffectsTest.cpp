// Combat with the effects on the fighters: the striker's and the struck one's inflictions run
// before the blow, a defender's reflecting effects turn it back, and an infliction that takes a
// fighter off the field stops the blow instead of striking a freed object.
#include <string>

#include "Game/Rules/cCombat.h"
#include "RulesFixture.h"

namespace QM_FILE_LOCAL {

// The tests write this slot of the statistics arrays by hand, so the blows they strike do not
// depend on what the definitions give an army.
constexpr int kFinal = cObjectStats::FINAL;

EffectManager* Effects() { return EffectManager::GetInstance(); }

// A script takes an object off the table, as a deadly infliction may.
int Remove(lua_State* L) {
  // The number comes from Lua as a double and is cast back to an id; the 0 returned below tells
  // Lua that the function leaves no result.
  cActiveObjectInstanceManager::GetInstance()->DeleteObject(static_cast<InstanceId>(lua_tonumber(L, 1)));
  return 0;
}

class CombatEffectsTest : public RulesFixture {
protected:
  void SetUp() override {
    RulesFixture::SetUp();
    lua_register(ScriptingEngine::GetInstance()->GetState(), "remove_object", &Remove);
    // The functions get the bearer's id as a and the opponent's as b, so "slay", run for a
    // striker, removes the struck one, and "vanish" removes the striker itself.
    ASSERT_TRUE(Script("Assets/Scripts/Test/combat_effects.lua", Logger("strikes") + Logger("struck") +
                                                                     Logger("slay", "remove_object(b)") +
                                                                     Logger("vanish", "remove_object(a)")));
    attacker = PlacedArmy(1, 10, 10);
    defender = PlacedArmy(2, 11, 10);
    ASSERT_TRUE(attacker && defender);
    // With damage 10 against armor 0 a landed blow costs exactly 10 life, and 1000 leaves room for
    // several blows in one test.
    for (cArmyInstance* o : {attacker, defender}) {
      o->m_stats.m_combat[kFinal] = 10;
      o->m_stats.m_damage[kFinal] = 10;
      o->m_stats.m_armor[kFinal] = 0;
      o->m_stats.m_leadership[kFinal] = 0;
      o->m_stats.m_life = 1000.0f;
    }
  }
  void TearDown() override {
    cCombat::DestroyInstance();
    RulesFixture::TearDown();
  }
  // An effect laid on one object for the next ten seconds; its type to shape.
  static cEffectDefinition* On(const cMapObjectActiveInstance* object) {
    const int32_t type = Effects()->AddEffectType();
    cEffectDefinition* def = Effects()->GetEffectType(type);
    def->EffectFlags = EffectFlag_EffectsUnits;
    cEffectInstance* instance = Effects()->GetEffectInstance(Effects()->CreateEffectInstance());
    instance->effect_id = type;
    // Aimed by target id and with no side flags, the effect stays on this one fighter and cannot
    // reach its opponent.
    instance->target_id = object->m_id;
    instance->end_time = 10000;
    return Effects()->GetEffectType(type);
  }
  static cEffectDefinition* Inflicting(const cMapObjectActiveInstance* object, const char* function, bool onAttack) {
    // The flag chosen decides when the function runs: when the object strikes, or when it is
    // struck.
    cEffectDefinition* def = On(object);
    (onAttack ? def->inflict_on_attack : def->inflict_on_defense) = true;
    def->infliction_function.SetFunction(function);
    return def;
  }
  // Counted from the 1000 that the tests set; a fighter healed to 1010 has lost -10.
  static int32_t Lost(const cMapObjectActiveInstance* o) { return 1000 - static_cast<int32_t>(o->m_stats.m_life); }
  // The missile brings its own statistics, so it can still do its 10 damage when its owner no
  // longer exists.
  static cObjectStats Launch() {
    cObjectStats s;
    s.m_combat[kFinal] = 10;
    s.m_damage[kFinal] = 10;
    return s;
  }
  // Writes two ids as the script's logging functions do, so that expected logs can be put together
  // from it.
  std::string Pair(const cMapObjectActiveInstance* a, const cMapObjectActiveInstance* b) const {
    return "(" + std::to_string(a->m_id) + "," + std::to_string(b->m_id) + ")";
  }
  cArmyInstance* attacker = nullptr;
  cArmyInstance* defender = nullptr;
};

TEST_F(CombatEffectsTest, TheStrikersInflictionsRunBeforeTheStruckOnesInBothResolutions) {
  Inflicting(attacker, "strikes", true);
  Inflicting(defender, "struck", false);
  // Each function hears of its own bearer first, hence the ids change places between the two
  // halves.
  const std::string both = "strikes" + Pair(attacker, defender) + "struck" + Pair(defender, attacker);
  cCombat::GetInstance()->DoCombat(attacker->m_id, defender->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Log(), both);
  EXPECT_EQ(Lost(defender), 10);
  cCombat::GetInstance()->DoMissileCombat(attacker->m_id, Launch(), false, defender->m_id, 0, 0, 0, 0, 1.0f);
  // Reading the log also empties it; otherwise the melee's entries would stand here before the
  // missile's.
  EXPECT_EQ(Log(), both);
  EXPECT_EQ(Lost(defender), 20);
  cCombat::GetInstance()->DoMissileCombat(-1, Launch(), false, defender->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Log(), "") << "a missile whose owner is gone has no one's effects to run";
  EXPECT_EQ(Lost(defender), 30);
}

TEST_F(CombatEffectsTest, ADefendersReflectionTurnsAMeleeBlowBackButNeverAMissile) {
  // The blow of 10 is multiplied, then the addend joins: 10 * 1 - 15 = -5, which gives the striker
  // 5 life. The pair 1 and 0 is the exception: the formula would give 10, but nothing is turned
  // back.
  const struct {
    float factor, additive;
    int32_t back;
  } cases[] = {
      {0.5f, 2.0f, 7},     // trunc(10 * 0.5 + 2)
      {1.0f, 0.0f, 0},     // a rebound effect that reflects nothing
      {-1.0f, 0.0f, -10},  // not held to 1: it heals
      {1.0f, -15.0f, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << " + " << c.additive);
    Effects()->Clear();
    cEffectDefinition* def = On(defender);
    def->rebound_damage = true;
    def->rebound_damage_multiplier = c.factor;
    def->rebound_damage_additive = c.additive;
    // Both lives start afresh in each case, so the losses below belong to one blow and not to the
    // earlier cases.
    attacker->m_stats.m_life = 1000.0f;
    defender->m_stats.m_life = 1000.0f;
    cCombat::GetInstance()->DoCombat(attacker->m_id, defender->m_id, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(Lost(defender), 10);
    EXPECT_EQ(Lost(attacker), c.back);
    cCombat::GetInstance()->DoMissileCombat(attacker->m_id, Launch(), false, defender->m_id, 0, 0, 0, 0, 1.0f);
    // The same figure as after the melee blow: the missile added nothing to it.
    EXPECT_EQ(Lost(attacker), c.back);
  }
  Effects()->Clear();
  On(attacker)->rebound_damage = true;
  // The last case left the striker at 1005, which would read as a loss of -5.
  attacker->m_stats.m_life = 1000.0f;
  cCombat::GetInstance()->DoCombat(attacker->m_id, defender->m_id, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Lost(attacker), 0) << "only the struck one's effects reflect";
}

TEST_F(CombatEffectsTest, AnInflictionThatTakesAFighterAwayStopsTheBlow) {
  // The ids are copied first because the scripts delete the objects, and a deleted fighter's
  // pointer must not be read again.
  const InstanceId a = attacker->m_id, d = defender->m_id;
  Inflicting(attacker, "slay", true);
  Inflicting(defender, "struck", false);
  cCombat::GetInstance()->DoCombat(a, d, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(Log(), "slay" + std::string("(") + std::to_string(a) + "," + std::to_string(d) + ")")
      << "the struck one is gone before its own effects could run";
  EXPECT_EQ(Table()->GetObject(d), nullptr);
  EXPECT_EQ(Lost(attacker), 0);

  Effects()->Clear();
  // The first defender was deleted by "slay", so the member needs a new army before it is used
  // again.
  defender = PlacedArmy(2, 11, 10);
  defender->m_stats.m_life = 1000.0f;
  Inflicting(attacker, "vanish", true);
  cCombat::GetInstance()->DoCombat(a, defender->m_id, 0, 0, 0, 0, 1.0f);
  // From here on the attacker pointer is dead too; the striker is looked up by its id alone.
  EXPECT_EQ(Table()->GetObject(a), nullptr);
  EXPECT_EQ(Lost(defender), 0) << "a striker taken away lands no blow";
}

}  // namespace QM_FILE_LOCAL
