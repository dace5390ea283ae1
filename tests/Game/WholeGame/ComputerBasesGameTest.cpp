// The computer player's bases in a running skirmish: the computer side's town becomes a base
// whose slots order units through the AI queue, and the units it makes join the slots'
// taskforces.
#include <gtest/gtest.h>

#include "Game/AI/SideManager.h"
#include "Game/AI/cAIPlayer.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

bool AnySlotOrdered(const cAIPlayer& ai) {
  for (const auto& entry : ai.m_bases)
    for (int i = 0; i < entry.second.slots.size(); ++i)
      if (entry.second.slots[i].orderedType != -1) return true;
  return false;
}

// An army of the side newer than `after` that is in one of its taskforces.
bool NewArmyInATaskforce(const cAIPlayer& ai, InstanceId after) {
  return FindObject<const cArmyInstance>([&](const cArmyInstance& army) {
    return army.m_id > after && army.m_side == ai.m_side && ai.m_military.GetTaskforce(army.GetTaskforceId());
  });
}

TEST(WholeGameAI, TheComputersTownBecomesABaseThatOrdersUnitsAndTakesThemIntoItsTaskforces) {
  // Only the computer acts, and the test reads the world, never a frame.
  GameDriver game(GameDriver::kNobodyWatches);
  ASSERT_TRUE(game.Start()) << game.Error();
  GameDriver::Skirmish choices;
  choices.computerRace = 0;
  ASSERT_TRUE(game.StartSkirmish(choices)) << game.Error();
  game.HoldAllArmies();
  const int16_t computer = game.LocalSide()->m_index == 0 ? 1 : 0;
  cAIPlayer* ai = SideManager::GetAIPlayer(computer);
  ASSERT_NE(ai, nullptr);
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_COUNT - 1);
  ASSERT_TRUE(game.RunUntil([&] { return !ai->m_bases.empty(); }, 1000));
  const int32_t baseId = ai->m_bases.begin()->first;
  cBuildingInstance* town =
      dynamic_cast<cBuildingInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(baseId));
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->m_kind, BK_CITY);
  EXPECT_EQ(ai->m_bases.begin()->second.slots.size(), 4);

  // The town trains nothing until its barracks stand: the unit options are opened as a barracks
  // would open them, and the side is given the money. The town works its options out again
  // whenever an attachment of its own is built, so they are opened again in every frame.
  const auto openUnits = [town] {
    for (ProductionOption& option : town->m_productionOptions[town->GetRace()][0]) option.limit = 5.0f;
  };
  openUnits();
  for (float& amount : cGameScenarioData::GetInstance()->GetGameSide(computer)->m_resources.m_amount) amount = 5000;
  const InstanceId before = cActiveObjectInstanceManager::GetInstance()->m_highestId;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        openUnits();
        return AnySlotOrdered(*ai);
      },
      3000))
      << "no slot ordered a unit";
  ASSERT_TRUE(game.RunUntil(
      [&] {
        openUnits();
        return NewArmyInATaskforce(*ai, before);
      },
      20000))
      << "no unit the town made joined a taskforce";
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
