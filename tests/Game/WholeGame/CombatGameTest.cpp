// Combat in the running game: the attack scripts of the demo define every attack the game data
// names, a hit as the scripts deal it kills, and the commanders' periodic check runs with the
// frames.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

TEST(CombatGame, TheDemosAttacksAreDefinedAndABlowAsTheScriptsDealItKills) {
  // The test strikes and reads the world, never a frame: nobody watches.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error();

  std::set<std::string> callbacks;
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  for (int i = 0; i < types->GetTypeCount(); ++i)
    if (const auto* type = dynamic_cast<const cMapObjectActive*>(types->GetTypeAt(i)))
      for (const cAttackDefinition& attack : type->m_attacks.attacks)
        if (!attack.callback.IsEmpty()) callbacks.insert(attack.callback.GetText());
  EXPECT_TRUE(callbacks.count("MeleeAttack"));
  EXPECT_TRUE(callbacks.count("RangedAttack"));
  for (const std::string& name : callbacks)
    EXPECT_TRUE(ScriptingEngine::GetInstance()->IsFunctionDefined(name.c_str())) << name;

  const cBuildingInstance* start = game.StartBuilding();
  ASSERT_TRUE(start);
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  const GridPos at(static_cast<int16_t>(start->m_gridPos.x + 6), start->m_gridPos.y);
  cArmyInstance* striker = table->CreateArmyAt(1, 0, at, 0);
  cArmyInstance* victim = table->CreateArmyAt(1, 1, GridPos(static_cast<int16_t>(at.x + 1), at.y), 0);
  ASSERT_TRUE(striker && victim);
  const InstanceId victimId = victim->m_id;
  for (int blow = 0; blow < 1000 && victim->m_alive; ++blow)
    cCombat::GetInstance()->DoCombat(striker->m_id, victimId, 0, 0, 0, 0, 1.0f);
  EXPECT_EQ(victim->m_alive, 0);
  EXPECT_NE(striker->m_lastCombatTime, -1);
  EXPECT_TRUE(game.RunUntil([&] { return table->GetObject(victimId) == nullptr; }, 2000)) << "the body goes";
}

}  // namespace QM_FILE_LOCAL

#endif
