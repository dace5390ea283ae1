// The demo's spell and effect scripts in the whole game: Twin Fords' load registers every spell
// and effect they describe, and the level's scripts give spells to types and lay the effects on
// the armies standing there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/EffectManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/WholeGame/GameDriver.h"
#include "../Scripting/ScriptGlobals.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

using script_globals::LogText;

using script_globals::ExpectNumbers;
using script_globals::Number;

// The driver starts the level first, then the test reads the C++ registries and the log, and last
// runs script chunks against the same game. Script globals such as army and type outlive the chunk
// that sets them, so later chunks and Number rely on the earlier ones having run.
TEST(SpellRegistration, TwinFordsRegistersTheDemosSpellsAndEffectsAndTheirInstancesAct) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  // Read once, right after the load, so the searches below see only what start-up logged.
  const std::string log = LogText();
  SpellManager* spells = SpellManager::GetInstance();
  EffectManager* effects = EffectManager::GetInstance();
  const char* spellNames[] = {"Mire Bloom", "Copper Rain", "Thorn Storm", "Waking Dread", "Ford Blessing"};
  EXPECT_EQ(spells->GetSpellCount(), 5);
  for (const char* name : spellNames) {
    EXPECT_GE(spells->LookupSpellIdFromName(name), 0) << name;
    // The searched text stops at the opening bracket, so this loop leaves the function's name
    // open; the full line is compared for Mire Bloom alone.
    EXPECT_NE(log.find(std::string("Registered spell \"") + name + "\" with spellFunc ["), std::string::npos) << name;
  }
  EXPECT_NE(log.find("Registered spell \"Mire Bloom\" with spellFunc [MireBloom]\n"), std::string::npos) << log;
  const cSpellDefinition* bloom = spells->GetSpell(spells->LookupSpellIdFromName("Mire Bloom"));
  ASSERT_NE(bloom, nullptr);
  // Equality, not a mask test: one flag too many fails as surely as one missing.
  EXPECT_EQ(bloom->SpellFlags,
            SpellFlag_Offensive | SpellFlag_Area | SpellFlag_Directed | SpellFlag_Sourced | SpellFlag_TargetsIndirect);
  EXPECT_EQ(bloom->ResearchCost.m_amount[cResourceAmounts::GOLD], 100.0f);
  EXPECT_STREQ(bloom->AnimName, "cast");
  for (const char* name : {"Mire", "Copper Skin", "Thorns", "Dread", "Ford Blessing"}) {
    EXPECT_GE(effects->LookupEffectIdFromName(name), 0) << name;
    EXPECT_NE(log.find(std::string("Registered Effect: \"") + name + "\"\n"), std::string::npos) << name;
  }

  // A side-0 army of the level: its type offers at most two spells, and the blessing of its side
  // reaches it while the instance's window is open.
  ASSERT_TRUE(script_globals::Run(
      "armies = HOST_GET_ACTIVE_ARMY_FOR_SIDE(0) army = HOST_GET_ACTIVE_OBJECT_FROM_LIST(armies, 0)\n"
      "HOST_DELETE_ACTIVE_OBJECT_LIST(armies)"));
  // The script keeps only the id in army, which is still usable after its list is deleted; the
  // object itself is looked up here.
  const cMapObjectActiveInstance* army =
      cActiveObjectInstanceManager::GetInstance()->GetObject(static_cast<InstanceId>(Number("army")));
  ASSERT_NE(army, nullptr);
  ASSERT_NE(army->m_type, nullptr);
  // The list belongs to the type, so armies sharing that type share it. It is emptied first
  // because the level's scripts may already have put spells there, which would upset the counts
  // below.
  army->m_type->m_spells.resize(0);
  // Traced from an empty list: Mire Bloom takes slot 0, Copper Rain slot 1, Thorn Storm then takes
  // slot 1 over, and offering Thorn Storm again leaves the same two entries.
  ASSERT_TRUE(script_globals::Run(
      "type = " + std::to_string(army->m_type->m_id) +
      "\n"
      "function Offer(name) HOST_ADD_SPELL_TO_OBJECT_TYPE(HOST_LOOKUP_SPELL_ID_FROM_NAME(name), type, 1, 258) end\n"
      "Offer('Mire Bloom') Offer('Copper Rain') Offer('Thorn Storm') Offer('Thorn Storm')\n"
      "blessing = HOST_CREATE_EFFECT_INSTANCE({effect_id = HOST_LOOKUP_EFFECT_ID_FROM_NAME('Ford Blessing'),"
      " side = 0, start_time = 0, end_time = 2000000000})"));
  const VectorDynArray<cTypeSpell>& offered = army->m_type->m_spells;
  // Fatal on a mismatch, since entries 0 and 1 are indexed next.
  ASSERT_EQ(offered.size(), 2);
  EXPECT_EQ(offered[0].spellId, spells->LookupSpellIdFromName("Mire Bloom"));
  EXPECT_EQ(offered[1].spellId, spells->LookupSpellIdFromName("Thorn Storm")) << "the third replaced the second";
  EXPECT_EQ(offered[1].availableAtStart, -1);
  // Offer passed 258, which is 256 + 2, and 2 is what remains once it is cut to eight bits.
  EXPECT_EQ(offered[1].requireLevel, 2);
  // The effect is asked for only after some frames, so that the running game has had time to act
  // on the new instance.
  ASSERT_TRUE(game.RunFrames(3));
  ASSERT_TRUE(
      script_globals::Run("has = HOST_OBJECT_HAS_EFFECT(army, HOST_LOOKUP_EFFECT_ID_FROM_NAME('Ford Blessing'))"));
  EXPECT_EQ(Number("has"), 1.0);
  EXPECT_TRUE(game.RunFrames(3));
}

// The fords' flags: their triggers answer the flag's id, a script's trigger none.
TEST(SpellRegistration, TwinFordsFlagTriggersAnswerTheirFlags) {
  GameDriver game;
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();
  // The scan starts from -1 and keeps the last matching trigger id, so a flag without a trigger
  // among ids 0 to 63 stays at -1 and fails below. The script's own trigger is made after the scan
  // and cannot be mistaken for a flag's.
  ASSERT_TRUE(script_globals::Run(
      "north = HOST_GET_FLAG_ID_FROM_NAME('NorthFord') south = HOST_GET_FLAG_ID_FROM_NAME('SouthFord')\n"
      "missing = HOST_GET_FLAG_ID_FROM_NAME('northford')\n"
      "x, y, dir = HOST_GET_FLAG_POS_N_DIR(north) radius = HOST_GET_FLAG_RADIUS(north)\n"
      "found_north = -1 found_south = -1\n"
      "for id = 0, 63 do\n"
      "  local flag = HOST_GET_FLAG_FROM_EVENT(id)\n"
      "  if flag == north then found_north = id elseif flag == south then found_south = id end\n"
      "end\n"
      "mine = HOST_CREATE_TRIGGER_EVENT(10, 10, 2, 'NorthFord') mine_flag = HOST_GET_FLAG_FROM_EVENT(mine)"));
  EXPECT_GE(Number("north"), 0.0);
  EXPECT_GE(Number("south"), 0.0);
  // With equal ids the scan's elseif would never be reached for the south flag.
  EXPECT_NE(Number("north"), Number("south"));
  EXPECT_EQ(Number("missing"), -1.0) << "names compare exactly";
  ExpectNumbers({{"x", 61.0}, {"y", 32.0}, {"dir", 0.0}, {"radius", 6.0}});
  EXPECT_GE(Number("found_north"), 0.0) << "the north flag's trigger";
  EXPECT_GE(Number("found_south"), 0.0) << "the south flag's trigger";
  EXPECT_GE(Number("mine"), 0.0);
  // The trigger was given the text 'NorthFord' too, so sharing a flag's name does not tie it to
  // that flag.
  EXPECT_EQ(Number("mine_flag"), -1.0);
  EXPECT_TRUE(game.RunFrames(3));
}

}  // namespace QM_FILE_LOCAL

#endif
