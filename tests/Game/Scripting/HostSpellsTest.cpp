// Spells, effects and effect instances as scripts register and lay them: the tables' fields and
// defaults, the sides' spell lists, and the instances' windows and refusals.
#include <string>

#include "Game/Rules/EffectManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "HostAPIFixture.h"

namespace QM_FILE_LOCAL {

// Registers spells and effects from Lua tables and checks the C++ records, the log and the lookups
// that result. Spells go into SpellManager and from there onto a side's list; effects go into
// EffectManager, where instances of them are then laid on sides, objects or cells and run until
// their end time. Ids count from 0 in the order of registration, so the tests can fetch a record
// by a known number. A call that is refused answers nil or -1, or leaves the data as it was,
// without a Lua error.
class HostSpellsTest : public HostAPIFixture {
protected:
  // Registers the table and returns the manager's own record, with its number left in the Lua
  // global id, which the next call overwrites. A function that returns a value cannot use the
  // ASSERT macros, so a failed registration is reported and an empty record returned for the test
  // to go on with.
  static const cSpellDefinition& Spell(const char* chunk) {
    EXPECT_TRUE(Run(std::string("id = HOST_REGISTER_SPELL(") + chunk + ")"));
    const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(static_cast<int32_t>(Number("id")));
    EXPECT_NE(spell, nullptr) << chunk;
    static const cSpellDefinition none;
    return spell ? *spell : none;
  }
};

TEST_F(HostSpellsTest, ASpellTableFillsOnlyWhatItNames) {
  const cSpellDefinition& bare = Spell("{Name = 'Mire Bloom'}");
  EXPECT_EQ(Number("id"), 0.0);
  EXPECT_STREQ(bare.Name, "Mire Bloom");
  // Fields that the table leaves out keep their defaults, which are 0 here except for the research
  // time of 15.
  EXPECT_FLOAT_EQ(bare.ResearchTime, 15.0f);
  EXPECT_EQ(bare.SpellFlags, 0);
  EXPECT_EQ(bare.Icon, 0);
  for (int r = 0; r < cResourceAmounts::COUNT; ++r) EXPECT_EQ(bare.ResearchCost.m_amount[r], 0.0f);
  EXPECT_NE(LogText().find("Registered spell \"Mire Bloom\" with spellFunc []\n"), std::string::npos);

  // Costs and times lose their fraction even where the field is a float: 12.7 is stored as 12 and
  // 20.9 as 20. The animation name of 100 letters is cut to 79, which leaves room for the
  // terminator in 80.
  const cSpellDefinition& full = Spell(
      "{Name = 'Copper Rain', ResearchCostGold = 12.7, CastCostStone = 3, ResearchTime = 20.9, Level = 2,"
      " OnActivateFunc = 'CopperRain', AnimName = strrep('a', 100), IconX = 3, CoolDown = '7'}");
  EXPECT_EQ(Number("id"), 1.0);
  EXPECT_EQ(full.ResearchCost.m_amount[cResourceAmounts::GOLD], 12.0f);
  EXPECT_EQ(full.CastCost.m_amount[cResourceAmounts::STONE], 3.0f);
  EXPECT_FLOAT_EQ(full.ResearchTime, 20.0f);
  EXPECT_EQ(full.Level, 2);
  EXPECT_EQ(full.IconX, 3);
  EXPECT_EQ(full.CoolDown, 0) << "a numeric text is no number in a table";
  EXPECT_EQ(std::string(full.AnimName), std::string(79, 'a'));
  EXPECT_NE(LogText().find("Registered spell \"Copper Rain\" with spellFunc [CopperRain]\n"), std::string::npos);

  // Names are cut as well, 300 letters to 255, instead of the spell being refused.
  EXPECT_EQ(std::string(Spell("{Name = strrep('n', 300)}").Name), std::string(255, 'n'));
  EXPECT_EQ(Spell("{Text = 'no name'}").Name[0], '\0') << "a nameless table still registers";
  // A text in place of the table registers nothing and gives nil. Lookups respect case, so the
  // name in small letters is not found and gives -1, which cannot be mistaken for the valid id 0.
  ASSERT_TRUE(
      Run("nothing = HOST_REGISTER_SPELL('Mire Bloom') first = HOST_LOOKUP_SPELL_ID_FROM_NAME('Mire Bloom')"
          " missing = HOST_LOOKUP_SPELL_ID_FROM_NAME('mire bloom')"));
  EXPECT_EQ(Tag("nothing"), LUA_TNIL);
  EXPECT_EQ(Number("first"), 0.0);
  EXPECT_EQ(Number("missing"), -1.0);
}

TEST_F(HostSpellsTest, AFlagFieldSetsOrClearsItsBitByItsIntegerPart) {
  // The value is cut to an integer and the bit is set if that is not 0, so 0.9 clears and -1 sets.
  // 2^40 sets the bit although its low 32 bits are all 0, so the test for zero must not be made on
  // a value narrowed to them.
  const struct {
    const char* value;
    bool set;
  } cases[] = {{"1", true}, {"0.9", false}, {"-1", true}, {"'1'", false}, {"0", false}, {"2^40", true}};
  // All cases use the same name, and the text '1' comes right after -1, which set the bit. The bit
  // is clear again there, so a spell registered under a used name does not take over the earlier
  // one's flags.
  for (const auto& c : cases)
    EXPECT_EQ((Spell((std::string("{Name = 'x', SpellFlag_Heal = ") + c.value + "}").c_str()).SpellFlags &
               SpellFlag_Heal) != 0,
              c.set)
        << c.value;
  EXPECT_EQ(Spell("{SpellFlag_Offensive = 1, SpellFlag_Area = 1, SpellFlag_TargetsIndirect = 1}").SpellFlags,
            SpellFlag_Offensive | SpellFlag_Area | SpellFlag_TargetsIndirect);
}

TEST_F(HostSpellsTest, ASideHoldsEachRegisteredSpellOnce) {
  // Beside the double addition, the chunk adds an id that is not registered and tries two other
  // side numbers. The list of side 2 must end up with the one entry 0, the id of the only spell.
  ASSERT_TRUE(
      Run("bloom = HOST_REGISTER_SPELL({Name = 'Mire Bloom'})\n"
          "before = HOST_SIDE_CAN_CAST_SPELL(2, bloom)\n"
          "HOST_ADD_SPELL_TO_SIDE(bloom, 2) HOST_ADD_SPELL_TO_SIDE(bloom, 2)\n"
          "HOST_ADD_SPELL_TO_SIDE(5, 2) HOST_ADD_SPELL_TO_SIDE(bloom, 8) HOST_ADD_SPELL_TO_SIDE(bloom, 9)\n"
          "after = HOST_SIDE_CAN_CAST_SPELL(2, bloom) other = HOST_SIDE_CAN_CAST_SPELL(1, bloom)\n"
          "swapped = HOST_SIDE_CAN_CAST_SPELL(bloom, 2)"));
  ExpectNumbers({{"before", 0.0}, {"after", 1.0}, {"other", 0.0}});
  // With the arguments exchanged the call asks whether side 0 may cast spell 2, which does not
  // exist.
  EXPECT_EQ(Number("swapped"), 0.0) << "the side comes first";
  EXPECT_EQ(cGameScenarioData::GetInstance()->GetGameSide(2)->m_spells, std::vector<int32_t>{0});
}

TEST_F(HostSpellsTest, RegisteringAnEffectAgainChangesOnlyTheFieldsGiven) {
  // Unlike spells, effects are merged by name. The second table for Mire replaces the armour
  // factor and clears the units flag with an explicit 0; the movement factor, the enemies flag,
  // the range and the particle id stay as first given. A table without a name is dropped, where a
  // nameless spell would be registered.
  ASSERT_TRUE(
      Run("HOST_REGISTER_EFFECT({Name = 'Mire', movementspeed_multiplier = 0.5, armor_multiplier = 0.8,"
          " EffectFlag_EffectsEnemies = 1, EffectFlag_EffectsUnits = 1, infliction_range = 4.7,"
          " inflict_on_range = 1, particle_id = 3})\n"
          "HOST_REGISTER_EFFECT({Name = 'Copper'})\n"
          "HOST_REGISTER_EFFECT({Name = 'Mire', armor_multiplier = 0.6, EffectFlag_EffectsUnits = 0})\n"
          "HOST_REGISTER_EFFECT({armor_multiplier = 2})\n"
          "mire = HOST_LOOKUP_EFFECT_ID_FROM_NAME('Mire') none = HOST_LOOKUP_EFFECT_ID_FROM_NAME('Bog')\n"
          "quiet = HOST_LOOKUP_EFFECT_ID_FROM_NAME({})"));
  EffectManager* effects = EffectManager::GetInstance();
  EXPECT_EQ(effects->GetEffectTypeCount(), 2) << "a table without a name registers nothing";
  ExpectNumbers({{"mire", 0.0}, {"none", -1.0}, {"quiet", -1.0}});
  const cEffectDefinition& mire = *effects->GetEffectType(0);
  EXPECT_FLOAT_EQ(mire.Modifiers.values[cEffectModifiers::kArmorMul], 0.6f);
  EXPECT_FLOAT_EQ(mire.Modifiers.values[cEffectModifiers::kMoveSpeedMul], 0.5f);
  EXPECT_EQ(mire.EffectFlags, EffectFlag_EffectsEnemies);
  // The range is stored as a whole number, so 4.7 becomes 4.
  EXPECT_EQ(mire.infliction_range, 4);
  EXPECT_TRUE(mire.inflict_on_range);
  EXPECT_EQ(mire.particle_id, 3);
  const std::string log = LogText();
  // The line is logged for the first registration and again for the change, although both concern
  // one effect.
  EXPECT_EQ(Count(log, "Registered Effect: \"Mire\"\n"), 2u) << log;
  EXPECT_EQ(Count(log, "WARNING: couldnt find effect Bog\n"), 1u) << log;
  EXPECT_EQ(Count(log, "WARNING: couldnt find effect"), 1u) << "a non-text lookup warns of nothing";
}

// An aura on side 0's armies, and instances of it that scripts lay, query, extend and end.
TEST_F(HostSpellsTest, AnInstanceActsInItsWindowAndOnlyWhatItMayReach) {
  Army(10, 0, 20, 20);
  Army(11, 1, 22, 20);
  // The clock stands at 1000, so the aura ending at 5000 is running when the queries come. They
  // answer with the instance's id, where 0 is the aura itself and -1 means none.
  cGameTimer::GetInstance()->m_total = 1000;
  ASSERT_TRUE(
      Run("HOST_REGISTER_EFFECT({Name = 'Copper', EffectFlag_EffectsSide = 1, EffectFlag_EffectsUnits = 1})\n"
          "copper = HOST_LOOKUP_EFFECT_ID_FROM_NAME('Copper')\n"
          "aura = HOST_CREATE_EFFECT_INSTANCE({effect_id = copper, side = 0, end_time = 5000, source_id = 10})\n"
          "mine = HOST_OBJECT_HAS_EFFECT(10, copper) theirs = HOST_OBJECT_HAS_EFFECT(11, copper)\n"
          "on = HOST_GET_EFFECT_INSTANCE_ON_ACTIVE_OBJECT(10, copper)\n"
          "off = HOST_GET_EFFECT_INSTANCE_ON_ACTIVE_OBJECT(11, copper)\n"
          "by = HOST_GET_EFFECT_INSTANCE_BY_SOURCE_ID(10, copper)\n"
          "brief = HOST_CREATE_EFFECT_INSTANCE({effect_id = copper, target_id = 11})"));
  // The army of side 1 stands two cells away but is not on the aura's side, so it has no effect.
  // The instance laid on it without an end time is still created and takes the next id, 1.
  ExpectNumbers(
      {{"aura", 0.0}, {"mine", 1.0}, {"theirs", 0.0}, {"on", 0.0}, {"off", -1.0}, {"by", 0.0}, {"brief", 1.0}});
  EXPECT_NE(LogText().find("Created Instance (ID:1) of Effect: \"Copper\"\n"), std::string::npos);

  EffectManager* effects = EffectManager::GetInstance();
  // Without force an end time is only ever extended.
  ASSERT_TRUE(Run("HOST_SET_EFFECT_INSTANCE_END_TIME(aura, 100, 0)"));
  EXPECT_EQ(effects->GetEffectInstance(0)->end_time, 5000);
  ASSERT_TRUE(Run("HOST_SET_EFFECT_INSTANCE_END_TIME(aura, 9000, 0)"));
  EXPECT_EQ(effects->GetEffectInstance(0)->end_time, 9000);
  // The forced call shortens the time, and the second call names an instance that does not exist,
  // which must pass without an error.
  ASSERT_TRUE(Run("HOST_SET_EFFECT_INSTANCE_END_TIME(aura, 100, 1) HOST_SET_EFFECT_INSTANCE_END_TIME(7, 1, 1)"));
  EXPECT_EQ(effects->GetEffectInstance(0)->end_time, 100);

  // The one without an end time goes at the next expiry step; a destroyed one answers until then.
  ASSERT_TRUE(Run("HOST_DESTROY_EFFECT_INSTANCE(aura) still = HOST_OBJECT_HAS_EFFECT(10, copper)"));
  EXPECT_EQ(effects->GetEffectInstance(0)->end_time, 0);
  // The clock still stands at 1000, past the aura's end time of 0 and with no end time given for
  // the other, so one step removes both and the slots count 0 again.
  effects->Update();
  EXPECT_EQ(effects->GetSlotCount(), 0);
  // An end time of 10 is already past at clock 1000, yet creation is not refused for that.
  ASSERT_TRUE(Run("again = HOST_CREATE_EFFECT_INSTANCE({effect_id = copper, side = 0, end_time = 10})"));
  EXPECT_EQ(Number("again"), 0.0) << "the freed slot is given again";
}

TEST_F(HostSpellsTest, AnInstanceThatWouldReachWhatDoesNotExistIsRefused) {
  ASSERT_TRUE(Run("HOST_REGISTER_EFFECT({Name = 'Copper'})"));
  // Each table has one fault: an effect id that is text, unregistered or absent, a target object
  // that does not exist, a side out of range, a cell outside the map, or no table at all. Column
  // 64 is refused and 63 accepted below, so the map's columns end at 63.
  const char* tables[] = {
      "{effect_id = '0', end_time = 10}",
      "{effect_id = 1}",
      "{end_time = 10}",
      "{effect_id = 0, target_id = 99}",
      "{effect_id = 0, side = 9}",
      "{effect_id = 0, side = -2}",
      "{effect_id = 0, target_posX = 64}",
      "{effect_id = 0, target_posY = -2}",
      "'Copper'",
  };
  for (const char* table : tables) {
    ASSERT_TRUE(Run(std::string("made = HOST_CREATE_EFFECT_INSTANCE(") + table + ")"));
    EXPECT_EQ(Tag("made"), LUA_TNIL) << table;
  }
  // A refusal must not use up a slot; the valid instance that follows therefore gets id 0.
  EXPECT_EQ(EffectManager::GetInstance()->GetSlotCount(), 0);
  ASSERT_TRUE(Run("made = HOST_CREATE_EFFECT_INSTANCE({effect_id = 0, target_posX = 63, target_posY = 0})"));
  EXPECT_EQ(Number("made"), 0.0);
}

}  // namespace QM_FILE_LOCAL
