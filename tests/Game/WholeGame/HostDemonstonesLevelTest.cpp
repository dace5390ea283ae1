// A level's "OnLevelLoad" that calls HOST_ACTIVATE_DEMONSTONES (0) turns the loader's placing of
// random demonstones off; the stones the scenario itself holds stay.
#include <gtest/gtest.h>

#include <fstream>

#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// Walks the list of all objects and counts those whose building kind is demonstone. The cast is
// unchecked, so the arguments to Init must make the walk yield buildings only.
int CountDemonstones() {
  int stones = 0;
  cListIterator it;
  it.Init(cListManager::LIST_ALL, 2, 0);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
    if (static_cast<cBuildingInstance*>(o)->m_kind == BK_DEMONSTONE) ++stones;
  return stones;
}

TEST(HostDemonstonesLevel, OnLevelLoadCanKeepTheRandomDemonstonesOff) {
  // Indexed by keepOff: slot 0 is the run with the level script untouched, slot 1 the run with the
  // added call.
  int stones[2] = {-1, -1}, placing[2] = {-1, -1};
  for (const bool keepOff : {false, true}) {
    SCOPED_TRACE(keepOff ? "kept off" : "placed");
    GameDriver game;
    ASSERT_TRUE(game.Start()) << game.Error();
    // Appended before StartSkirmish so that the level load meets it. The wrapper keeps the earlier
    // OnLevelLoad in a local and calls it first; the stream closes with this block, which flushes
    // the text.
    if (keepOff) {
      std::ofstream script(game.GameFolder() + "/Scenario/TwinFords/TwinFords.lua", std::ios::app);
      script << "\nlocal TwinFordsLoad = OnLevelLoad\n"
                "function OnLevelLoad()\n  if TwinFordsLoad then TwinFordsLoad() end\n"
                "  HOST_ACTIVATE_DEMONSTONES(0)\nend\n";
    }
    ASSERT_TRUE(game.StartSkirmish(GameDriver::Skirmish{})) << game.Error();
    stones[keepOff] = CountDemonstones();
    placing[keepOff] = cScenarioLoader::GetInstance()->m_activateDemonstones;
  }
  EXPECT_EQ(placing[0], 1);
  EXPECT_EQ(placing[1], 0) << "the loader places no random stones";
  // Equality also needs the first run, with placing on, to end without an extra stone.
  EXPECT_EQ(stones[1], stones[0]) << "the scenario's own stone stays";
}

}  // namespace QM_FILE_LOCAL

#endif
