/*
 * Checks spell casting from the tests made beforehand to the moment a spell takes effect.
 * CastSpell leads to CarryOutCast, which runs the spell's script at once or, for a spell with an
 * animation, leaves it pending on the army until UpdateCasting finds its delay over. The scripts
 * are small Lua functions that log their calls; Log returns that text and clears it, so each
 * reading covers the calls since the one before. Times are set by hand through Clock, in
 * milliseconds.
 */
#include <algorithm>
#include <fstream>
#include <sstream>

#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cStatisticsManager.h"
#include "RulesFixture.h"

namespace QM_FILE_LOCAL {

SpellManager* Spells() { return SpellManager::GetInstance(); }

// The caster stands at cell (0, 0) on side 0 with power 10 of at most 20, and the costs and ranges
// in the tests are chosen around these numbers. The functions "yes" and "no" log themselves before
// they answer, so a test can also tell whether a script was asked at all.
class SpellCastTest : public RulesFixture {
protected:
  void SetUp() override {
    RulesFixture::SetUp();
    ASSERT_TRUE(Script("Assets/Scripts/Test/spells.lua",
                       Logger("bloom") + Logger("yes", "return 1") + Logger("no", "return 0")));
    caster = PlacedArmy(0, 0, 0);
    ASSERT_TRUE(caster);
    caster->m_stats.m_power = 10.0f;
    caster->m_stats.m_maxPower[cObjectStats::FINAL] = 20;
  }
  // A spell whose effect is "bloom", offered by the caster's type from level 0.
  int32_t Spell(int32_t cost = 0, int32_t flags = 0, int32_t range = 0, int32_t coolDown = 0) {
    cSpellDefinition spell;
    spell.SetName("Mire Bloom");
    spell.OnActivateFunc.SetFunction("bloom");
    spell.PowerCost = cost;
    spell.SpellFlags = flags;
    spell.Range = range;
    spell.CoolDown = coolDown;
    spell.EffectiveRadius = 4;
    const int32_t id = Spells()->AddSpell(spell);
    cTypeSpell offered = {-1, id, 0};
    // The type is const to the army, but its spell list is what decides which spells are offered,
    // so the cast is needed to add to it. The newest spell is the last entry, which is how the
    // tests reach it afterwards.
    const_cast<cMapObjectActive*>(caster->m_type)->m_spells.push_back(offered);
    return id;
  }
  static uint32_t At(int x, int y) { return GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)).Packed(); }
  // Reads the whole log file from disk again on each call, so the text also holds messages from
  // earlier steps of the same test.
  static std::string ScriptLog() {
    std::ifstream in(ScriptingEngine::GetInstance()->GetLogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  cArmyInstance* caster = nullptr;
};

// A cost equal to the power passes: 10 of 10 does, 11 does not. Range counts just when a spell is
// both directed and sourced: (3, 4) is exactly 5 cells away and passes, (4, 4) is about 5.7 and
// does not. A range of 0 sets no limit.
TEST_F(SpellCastTest, TheCastAtACellTestsPowerAndRangeInTurn) {
  const int32_t sourced = SpellFlag_Directed | SpellFlag_Sourced;
  struct Case {
    int32_t cost, flags, range, x, y, expected;
  } cases[] = {
      {10, 0, 0, 3, 4, 1},
      {11, 0, 0, 3, 4, kCastNoPower},
      {0, sourced, 5, 3, 4, 1},
      {0, sourced, 5, 4, 4, kCastRangeOrCoolDown},
      {0, SpellFlag_Directed, 5, 4, 4, 1},
      {0, SpellFlag_Sourced, 5, 4, 4, 1},
      {0, sourced, 0, 40, 40, 1},
  };
  for (const Case& c : cases) {
    const int32_t id = Spell(c.cost, c.flags, c.range);
    EXPECT_EQ(Spells()->CanCastSpellAt(id, caster->m_id, At(c.x, c.y)), c.expected)
        << "cost " << c.cost << " flags " << c.flags << " range " << c.range << " at " << c.x << "," << c.y;
  }
}

TEST_F(SpellCastTest, TheTestsRefuseUnknownSpellsAndCastersAndMissingEffects) {
  const int32_t id = Spell();
  EXPECT_EQ(Spells()->CanCastSpellAt(99, caster->m_id, At(1, 1)), kCastUnknown);
  EXPECT_EQ(Spells()->UnitCanCastSpell(-1, caster->m_id), kCastUnknown);
  EXPECT_NE(ScriptLog().find("\tSpell not in system!\n"), std::string::npos);
  // A caster that names nothing: no script is asked.
  Spells()->GetSpell(id)->CanCastFunc.SetFunction("yes");
  EXPECT_EQ(Spells()->CanCastSpellAt(id, 4000, At(1, 1)), kCastUnknown);
  EXPECT_EQ(Spells()->UnitCanCastSpell(id, -7), kCastUnknown);
  // "yes" would have logged itself, so the empty log shows that the caster is looked up before the
  // script is asked.
  EXPECT_EQ(Log(), "");
  Spells()->GetSpell(id)->OnActivateFunc.SetFunction("nowhere");
  EXPECT_EQ(Spells()->CanCastSpellAt(id, caster->m_id, At(1, 1)), kCastNoEffect);
  EXPECT_EQ(Spells()->UnitCanCastSpell(id, caster->m_id), kCastNoEffect);
  EXPECT_NE(ScriptLog().find("\tSpell Function does not exist!: Mire Bloom  func: nowhere\n"), std::string::npos);
  // Ids beyond what orders and cool-downs carry are refused.
  while (Spells()->GetSpellCount() < SpellManager::kMaxSpells) Spells()->AddSpell(cSpellDefinition());
  // The list is full at kMaxSpells, and one more is refused with -1 instead of an id.
  EXPECT_EQ(Spells()->AddSpell(cSpellDefinition()), -1);
}

// Both spells have an entry that is ready at 3000, but the one without a cool-down of its own
// ignores it. The other is refused until the clock reads 3000, the ready time itself included.
TEST_F(SpellCastTest, TheUnitTestAddsCoolDownLevelAndCastingAndAsksItsScript) {
  const int32_t cooling = Spell(0, 0, 0, 5000);
  const int32_t free = Spell();
  caster->m_spellCooldowns.push_back({static_cast<int16_t>(cooling), 3000});
  caster->m_spellCooldowns.push_back({static_cast<int16_t>(free), 3000});
  EXPECT_EQ(Spells()->UnitCanCastSpell(cooling, caster->m_id), kCastRangeOrCoolDown);
  EXPECT_EQ(Spells()->UnitCanCastSpell(free, caster->m_id), 1);
  Clock(3000);
  EXPECT_EQ(Spells()->UnitCanCastSpell(cooling, caster->m_id), 1);

  caster->m_action.action = ACTION_CASTING;
  EXPECT_EQ(Spells()->UnitCanCastSpell(free, caster->m_id), kCastAlreadyCasting);
  // Being busy casting blocks the unit's test but not the test at a cell, which a cast already
  // under way still has to pass when it lands.
  EXPECT_EQ(Spells()->CanCastSpellAt(free, caster->m_id, At(1, 1)), 1);
  caster->m_action.action = ACTION_IDLE;

  auto& offered = const_cast<cMapObjectActive*>(caster->m_type)->m_spells;
  // The last entry belongs to "free", the spell added second. Asking for one level more than the
  // caster has takes the spell off its offer.
  offered[offered.size() - 1].requireLevel = static_cast<uint8_t>(caster->m_stats.m_level + 1);
  EXPECT_EQ(Spells()->UnitCanCastSpell(free, caster->m_id), kCastNotOffered);

  Spells()->GetSpell(cooling)->UnitCanCastFunc.SetFunction("no");
  // The script's own 0 is handed back as the result, unlike the kCast codes of the built-in
  // refusals.
  EXPECT_EQ(Spells()->UnitCanCastSpell(cooling, caster->m_id), 0);
  EXPECT_EQ(Log(), "no(" + std::to_string(caster->m_id) + ",4)");
  Spells()->GetSpell(cooling)->CanCastFunc.SetFunction("yes");
  EXPECT_EQ(Spells()->CanCastSpellAt(cooling, caster->m_id, At(2, 3)), 1);
  // The logger writes two of its four arguments, so here the caster's id and the cell's x can be
  // seen, but not its y.
  EXPECT_EQ(Log(), "yes(" + std::to_string(caster->m_id) + ",2)");
}

// The cost is 15 and the power 12: the cast goes ahead all the same and the power stops at 0
// instead of -3. The cool-down ends at 600 + 2000 = 2600. In the second cast 30 - 1 = 29 is
// brought down to the maximum of 20.
TEST_F(SpellCastTest, ACastCarriedOutTakesPowerWithinItsBoundsRunsTheEffectAndIsCounted) {
  const int32_t id = Spell(15, 0, 0, 2000);
  caster->m_stats.m_power = 12.0f;
  // Cast at 600 on the caster's machine, carried out here at 1000.
  Spells()->CarryOutCast(caster->m_id, id, 5, 6, 600);
  EXPECT_EQ(caster->m_stats.m_power, 0.0f);
  EXPECT_EQ(Log(), "bloom(" + std::to_string(caster->m_id) + ",5)");
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_SPELLS_CAST, 0, -1), 1);
  ASSERT_EQ(caster->m_spellCooldowns.size(), 1u);
  EXPECT_EQ(caster->m_spellCooldowns[0].readyTime, 2600) << "the cool-down runs from the cast, not its arrival";

  // Power above the maximum ends at the maximum.
  Spells()->GetSpell(id)->PowerCost = 1;
  caster->m_stats.m_power = 30.0f;
  Spells()->CarryOutCast(caster->m_id, id, 5, 6, 1000);
  EXPECT_EQ(caster->m_stats.m_power, 20.0f);
  // A cell off the map or an unknown spell: nothing happens.
  Spells()->CarryOutCast(caster->m_id, id, 60, 6, 1000);
  Spells()->CarryOutCast(caster->m_id, 77, 5, 6, 1000);
  // Log was emptied after the first cast, so this one entry is the second cast's; the two bad
  // calls added neither an entry nor a count.
  EXPECT_EQ(Log(), "bloom(" + std::to_string(caster->m_id) + ",5)");
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_SPELLS_CAST, 0, -1), 2);
}

TEST_F(SpellCastTest, ABuildingCastsWithoutPowerOrCoolDownAndIsCounted) {
  const int32_t id = Spell(5, 0, 0, 1000);
  cBuildingInstance* tower = Table()->CreateBlankBuilding(BK_CITY, 3000);
  ASSERT_TRUE(tower);
  // A side other than the caster's 0, so the count below shows that the cast is credited to the
  // building's own side.
  tower->m_side = 2;
  Spells()->CarryOutCast(tower->m_id, id, 1, 1, 1000);
  EXPECT_EQ(Log(), "bloom(" + std::to_string(tower->m_id) + ",1)");
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_SPELLS_CAST, 2, -1), 1);
}

TEST_F(SpellCastTest, ASpellWithAnAnimationSetsTheArmyCastingAndDatesItsCoolDownFromTheCast) {
  const int32_t id = Spell(0, 0, 0, 2000);
  Spells()->GetSpell(id)->SetAnimName("cast");
  Spells()->GetSpell(id)->CastDelay = 300;
  Spells()->CarryOutCast(caster->m_id, id, 3, 3, 900);
  EXPECT_EQ(caster->m_action.action, ACTION_CASTING);
  ASSERT_TRUE(caster->m_pendingSpell);
  EXPECT_EQ(caster->m_pendingSpell->m_spellId, id);
  EXPECT_EQ(caster->m_pendingSpell->m_target, GridPos(3, 3));
  EXPECT_EQ(Log(), "");

  // The cast reached this machine at 1000 and its animation began then; the spell takes effect
  // in the frame after its delay, and its cool-down runs from the caster's time of the effect
  // (900 + 300), whichever frame that was here.
  caster->m_animStart = 1000;
  caster->m_animEnd = 1800;
  Clock(1320);
  caster->UpdateCasting(1320);
  EXPECT_EQ(Log(), "bloom(" + std::to_string(caster->m_id) + ",3)");
  ASSERT_EQ(caster->m_spellCooldowns.size(), 1u);
  EXPECT_EQ(caster->m_spellCooldowns[0].readyTime, 3200);
}

// What passed when the cast began may not hold when it lands: each check is made again then, and a
// refused cast costs nothing and does nothing.
TEST_F(SpellCastTest, ACastThatNoLongerPassesWhenItLandsDoesNothing) {
  // Each change is applied between the start of the cast and its landing, and breaks one check
  // that passed at the start: power 10 against cost 5, and cell (2, 0) within range 3.
  const struct {
    const char* change;
    void (*apply)(cSpellDefinition& spell, cArmyInstance& caster);
  } kCases[] = {
      {"too little power", [](cSpellDefinition&, cArmyInstance& a) { a.m_stats.m_power = 2.0f; }},
      {"out of range", [](cSpellDefinition& s, cArmyInstance&) { s.Range = 1; }},
      {"its test refuses", [](cSpellDefinition& s, cArmyInstance&) { s.CanCastFunc.SetFunction("no"); }},
      {"its effect is gone", [](cSpellDefinition& s, cArmyInstance&) { s.OnActivateFunc.SetFunction("nowhere"); }},
  };
  int32_t start = 1000;
  for (const auto& c : kCases) {
    const int32_t id = Spell(5, SpellFlag_Directed | SpellFlag_Sourced, 3, 2000);
    cSpellDefinition* spell = Spells()->GetSpell(id);
    spell->SetAnimName("cast");
    spell->CastDelay = 300;
    caster->m_stats.m_power = 10.0f;
    caster->m_spellCooldowns.clear();
    start += 2000;
    Clock(start);
    Spells()->CarryOutCast(caster->m_id, id, 2, 0, start);
    ASSERT_EQ(caster->m_action.action, ACTION_CASTING) << c.change;
    ASSERT_EQ(Log(), "") << c.change;
    c.apply(*spell, *caster);
    // Read after the change, since the first case lowers the power itself.
    const float power = caster->m_stats.m_power;
    caster->m_animStart = start;
    caster->m_animEnd = start + 800;
    Clock(start + 320);
    caster->UpdateCasting(start + 320);
    // Searched for "bloom" and not compared with an empty log, because the refusing test script
    // logs its own call.
    EXPECT_EQ(Log().find("bloom"), std::string::npos) << c.change;
    EXPECT_EQ(caster->m_stats.m_power, power) << c.change;
    EXPECT_TRUE(caster->m_spellCooldowns.empty()) << c.change;
    // The end of the animation drops the pending spell even though it did nothing, which leaves
    // the army free for the next round.
    Clock(start + 800);
    caster->UpdateCasting(start + 800);
    EXPECT_FALSE(caster->m_pendingSpell) << c.change;
  }
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_SPELLS_CAST, 0, -1), 0);
}

TEST_F(SpellCastTest, CastingGoesThroughTheCastMessageToEveryPlayerThisOneIncluded) {
  const int32_t id = Spell(0, SpellFlag_Directed | SpellFlag_Sourced, 2);
  // Cell (9, 9) lies beyond the range of 2, so the cast is dropped and no effect follows; (1, 1)
  // is about 1.4 cells away.
  Spells()->CastSpell(id, caster->m_id, At(9, 9));
  EXPECT_EQ(Log(), "");
  Spells()->CastSpell(id, caster->m_id, At(1, 1));
  EXPECT_EQ(Log(), "bloom(" + std::to_string(caster->m_id) + ",1)");
  EXPECT_EQ(cStatisticsManager::GetStat(STAT_SPELLS_CAST, 0, -1), 1);
}

TEST_F(SpellCastTest, EachFilesRegisteringFunctionRunsOnceRightAfterItsFile) {
  const std::string body = "function RegisterSpells() count = (count or 0) + 1 seen = (seen or '') .. ";
  ASSERT_TRUE(Script("Spells/a.lua", body + "'a' end"));
  // Script has just run the file, which defined the function. It is cleared so that Initialize
  // starts without one left over.
  ScriptingEngine::GetInstance()->ClearGlobal("RegisterSpells");
  std::ofstream("Spells/b.lua") << body + "'b' end";
  // This file defines no registering function. Were b's still defined when c has run, it would be
  // called a second time and "seen" would read "abbd".
  std::ofstream("Spells/c.lua") << "x = 1";
  // Written last because Script also clears the path cache, which makes the two files written
  // directly above known as well.
  ASSERT_TRUE(Script("Spells/Campaign/d.lua", body + "'d' end"));
  ScriptingEngine::GetInstance()->ClearGlobal("RegisterSpells");
  Spells()->Initialize("Spells");
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  lua_getglobal(L, "seen");
  EXPECT_STREQ(lua_tostring(L, -1), "abd");
  lua_settop(L, -2);
  EXPECT_FALSE(ScriptingEngine::GetInstance()->IsFunctionDefined("RegisterSpells"));
}

TEST_F(SpellCastTest, SidesAndUnitsHaveTheSpellsTheirListsGiveThem) {
  const int32_t everyone = Spell();
  const int32_t nobody = Spell();
  auto& offered = const_cast<cMapObjectActive*>(caster->m_type)->m_spells;
  offered[offered.size() - 1].availableAtStart = 0;
  // The 99 stands for a leftover from an earlier call: the list is refilled, not added to.
  std::vector<int32_t> spells = {99};
  Spells()->GetUnitSpells(spells, *caster);
  EXPECT_NE(std::find(spells.begin(), spells.end(), everyone), spells.end());
  EXPECT_EQ(std::find(spells.begin(), spells.end(), nobody), spells.end());
  EXPECT_EQ(std::find(spells.begin(), spells.end(), 99), spells.end());

  // A side's spells come from its own list, apart from what unit types offer: "nobody" is granted
  // here though no unit starts with it, while "everyone" is not. A side number of 8 gets a plain
  // refusal.
  cGameScenarioData::GetInstance()->GetGameSide(1)->m_spells.push_back(nobody);
  EXPECT_TRUE(Spells()->SideCanCastSpell(nobody, 1));
  EXPECT_FALSE(Spells()->SideCanCastSpell(everyone, 1));
  EXPECT_FALSE(Spells()->SideCanCastSpell(nobody, 8));
}

}  // namespace QM_FILE_LOCAL
