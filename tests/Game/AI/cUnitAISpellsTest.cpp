// The unit AI's spell casting: the built-in scores and the cast threshold, a spell's own
// "CastPriority" script, the order of the candidates, and a script that deletes its caster.
#include <string>

#include "../Rules/RulesFixture.h"
#include "Game/AI/SideManager.h"
#include "Game/AI/cUnitAI.h"
#include "Game/AI/cVisibleUnitsPool.h"
#include "Game/GameData/cMapObjectActive.h"

namespace QM_FILE_LOCAL {

// Puts spells into the type of one placed army on side 1, runs a single spell step over a
// hand-built list of units in sight, and reads from the script log which effect functions ran.
// Spell adds a candidate, Consider runs the step and returns the log, and Reset empties the type's
// list between cases. The spells sit in the shared type rather than in the army, so they have to
// be cleared before and after use. A test whose script deletes the army must also drop the
// fixture's pointer to it.
class UnitAISpellsTest : public RulesFixture {
protected:
  void SetUp() override {
    RulesFixture::SetUp();
    // The priority functions cover the answers a script can give: a plain number, a string,
    // infinity from 1/0, and 1e300, which is finite though too large for a float. The last one
    // logs its arguments and returns 0, so its spell stays uncast and the log holds that call
    // alone.
    ASSERT_TRUE(Script("Assets/Scripts/Test/spells.lua", Logger("bloom") + Logger("gust") +
                                                             "function five() return 5 end\n"
                                                             "function word() return 'high' end\n"
                                                             "function endless() return 1/0 end\n"
                                                             "function huge() return 1e300 end\n"
                                                             "function seen(id, x, y) calls = 'seen(' .. id .. ',' .. "
                                                             "x .. ',' .. y .. ')' return 0 end\n"));
    ASSERT_TRUE(SideManager::CreateAIPlayer(1));
    caster = PlacedArmy(1, 20, 20);
    ASSERT_TRUE(caster);
    caster->m_stats.m_power = 10.0f;
    const_cast<cMapObjectActive*>(caster->m_type)->m_spells.clear();
  }
  void TearDown() override {
    // The object is looked up by the id Consider saved, because a script may have deleted the army
    // and the pointer alone cannot tell.
    if (caster && Exists(casterId())) const_cast<cMapObjectActive*>(caster->m_type)->m_spells.clear();
    SideManager::DestroyInstance();
    RulesFixture::TearDown();
  }
  InstanceId casterId() const { return id; }
  // A spell offered to every side from the start, with "bloom" (or the effect given) as its effect.
  int32_t Spell(int32_t flags, int32_t level = 0, int32_t range = 0, const char* priority = "",
                const char* effect = "bloom", int32_t cost = 0) {
    cSpellDefinition spell;
    spell.SetName("test");
    spell.OnActivateFunc.SetFunction(effect);
    spell.CastPriority.SetFunction(priority);
    spell.SpellFlags = flags;
    spell.Level = level;
    spell.Range = range;
    spell.PowerCost = cost;
    // Later spells get higher ids, which the test of equal scores depends on.
    const int32_t spellId = SpellManager::GetInstance()->AddSpell(spell);
    const_cast<cMapObjectActive*>(caster->m_type)->m_spells.push_back(cTypeSpell{-1, spellId, 0});
    return spellId;
  }
  // The caster's think with these enemies in sight; what the scripts logged.
  std::string Consider(std::initializer_list<cArmyInstance*> enemies, int32_t attitude = ubsNORMAL) {
    cVisibleUnits seen;
    for (cArmyInstance* e : enemies) seen.m_enemies.push_back(e->m_id);
    // The caster is in its own list of friends, so a defensive area spell counts at least one.
    seen.m_friends.push_back(caster->m_id);
    // Saved before the step, since the caster may be gone once the scripts have run.
    id = caster->m_id;
    caster->m_unitAI.m_attitude = attitude;
    caster->m_unitAI.ConsiderSpells(&seen);
    return Log();
  }
  void Reset() {
    const_cast<cMapObjectActive*>(caster->m_type)->m_spells.clear();
    // A unit that is already casting starts nothing new, so a cast in one case would silence the
    // next without this.
    caster->m_action.action = 0;
  }
  cArmyInstance* caster = nullptr;
  InstanceId id = kNoInstance;
};

TEST_F(UnitAISpellsTest, BuiltInScoresCastFromTwoUp) {
  cArmyInstance* near1 = PlacedArmy(0, 22, 20);
  cArmyInstance* near2 = PlacedArmy(0, 20, 23);
  cArmyInstance* far = PlacedArmy(0, 30, 30);
  const std::string cast = "bloom(";
  struct Case {
    const char* what;
    int32_t flags, level, range;
    std::initializer_list<cArmyInstance*> enemies;
    int32_t attitude;
    bool casts;
  };
  // A spell starts at 1.0 and needs 2.0. An area spell gains 0.5 for each unit within range: the
  // enemies stand 2, 3 and about 14 cells away, so range 3 gives 1 + 2 * 0.5 = 2.0 and range 2
  // gives 1.5. An offensive spell under ubsAGRESSIVE with an enemy in sight gains its level, 1 + 3
  // = 4.0.
  const Case cases[] = {
      {"nothing to gain: 1.0", SpellFlag_Offensive, 0, 0, {near1}, ubsAGRESSIVE, false},
      {"area, two enemies within range: 2.0", SpellFlag_Area, 0, 3, {near1, near2, far}, ubsNORMAL, true},
      {"area, one enemy within range: 1.5", SpellFlag_Area, 0, 2, {near1, near2}, ubsNORMAL, false},
      {"level 3 under ubsAGRESSIVE: 4.0", SpellFlag_Offensive, 3, 0, {far}, ubsAGRESSIVE, true},
      {"level 3 otherwise: 1.0", SpellFlag_Offensive, 3, 0, {far}, ubsRETREAT, false},
      {"level 3 with no enemy: 1.0", SpellFlag_Offensive, 3, 0, {}, ubsAGRESSIVE, false},
      {"defensive area counts the caster among its friends: 1.5",
       SpellFlag_Area | SpellFlag_Defensive,
       0,
       3,
       {near1, near2},
       ubsNORMAL,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Spell(c.flags, c.level, c.range);
    EXPECT_EQ(Consider(c.enemies, c.attitude).find(cast) != std::string::npos, c.casts);
  }
}

TEST_F(UnitAISpellsTest, OnlyComputerAndNeutralUnitsCastAndNeverWhileCastingOrShortOfPower) {
  cArmyInstance* enemy = PlacedArmy(0, 21, 20);
  // This spell would score 4.0, so the power of 10 from SetUp is what stops it.
  Spell(SpellFlag_Offensive, 3, 0, "", "bloom", 11);
  EXPECT_EQ(Consider({enemy}, ubsAGRESSIVE), "") << "power 10 is short of a cost of 11";
  Reset();
  Spell(SpellFlag_Offensive, 3);
  caster->m_action.action = ACTION_CASTING;
  EXPECT_EQ(Consider({enemy}, ubsAGRESSIVE), "") << "already casting";
  caster->m_action.action = 0;
  caster->m_side = 2;  // a person's side
  EXPECT_EQ(Consider({enemy}, ubsAGRESSIVE), "");
  caster->m_side = 8;
  EXPECT_NE(Consider({enemy}, ubsAGRESSIVE).find("bloom("), std::string::npos) << "a neutral unit casts";
  caster->m_side = 1;
}

TEST_F(UnitAISpellsTest, ACastPriorityScriptScoresItsSpellAndWhatIsNoFiniteNumberScoresZero) {
  struct Case {
    const char* priority;
    bool casts;
  };
  // With no flags and no enemies the built-in score would be 1.0, too low to cast, so a cast here
  // comes from the script's number. A missing function scores 0 like the string and the infinity.
  const Case cases[] = {{"five", true}, {"word", false}, {"endless", false}, {"huge", true}, {"missing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    Reset();
    Spell(0, 0, 0, c.priority);
    EXPECT_EQ(Consider({}).find("bloom(") != std::string::npos, c.casts);
  }
  Reset();
  Spell(SpellFlag_Area, 0, 50, "seen");
  // The whole log is compared: the call with the caster's cell, and no effect after it.
  EXPECT_EQ(Consider({}), "seen(" + std::to_string(caster->m_id) + ",20,20)") << "the caster's id and cell";
}

TEST_F(UnitAISpellsTest, TheBestScoreIsCastFirstAndEqualScoresPreferTheHigherSpellId) {
  cArmyInstance* enemy = PlacedArmy(0, 21, 20);
  // The stronger spell is added first and so has the lower id, which shows that the score decides
  // before the id does.
  Spell(SpellFlag_Offensive, 5, 0, "", "gust");
  Spell(SpellFlag_Offensive, 3, 0, "", "bloom");
  EXPECT_EQ(Consider({enemy}, ubsAGRESSIVE).substr(0, 5), "gust(") << "6.0 before 4.0";
  Reset();
  Spell(SpellFlag_Offensive, 3, 0, "", "gust");
  Spell(SpellFlag_Offensive, 3, 0, "", "bloom");
  EXPECT_EQ(Consider({enemy}, ubsAGRESSIVE).substr(0, 6), "bloom(") << "the later spell's id is higher";
  Reset();
  Spell(SpellFlag_Offensive | SpellFlag_Directed, 5, 0, "", "gust");
  Spell(SpellFlag_Offensive, 3, 0, "", "bloom");
  EXPECT_EQ(Consider({}, ubsAGRESSIVE), "") << "no enemy, no bonus";
}

int s_deleteCalls = 0;
// Called from Lua with an instance id as its one argument; it returns 0 because it leaves no
// results on the Lua stack.
int DeleteCaller(lua_State* L) {
  ++s_deleteCalls;
  cActiveObjectInstanceManager::GetInstance()->DeleteObject(static_cast<InstanceId>(lua_tonumber(L, 1)));
  return 0;
}

TEST_F(UnitAISpellsTest, AScriptThatDeletesItsCasterEndsTheStep) {
  lua_register(ScriptingEngine::GetInstance()->GetState(), "TEST_DELETE", &DeleteCaller);
  ASSERT_TRUE(Script("Assets/Scripts/Test/deleter.lua", "function doom(id) TEST_DELETE(id) return 9 end\n"));
  // The script deletes the caster and then returns 9, a score that would be cast if the step went
  // on. The second spell would be cast too, with its 5.
  Spell(0, 0, 0, "doom");
  Spell(0, 0, 0, "five");
  // Fetched while the caster still exists; afterwards the type can no longer be reached through
  // it.
  cMapObjectActive* type = const_cast<cMapObjectActive*>(caster->m_type);
  const std::string log = Consider({});
  EXPECT_EQ(s_deleteCalls, 1);
  EXPECT_FALSE(Exists(casterId()));
  EXPECT_EQ(log, "") << "nothing cast, nothing more scored";
  // Null makes TearDown skip its own clearing, so the type's spells are cleared here through the
  // saved pointer.
  caster = nullptr;
  type->m_spells.clear();
}

}  // namespace QM_FILE_LOCAL
