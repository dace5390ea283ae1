// The beings of the player's age called up with essence in the running game on Twin Fords: the
// demonstone screen offers them after the civilisation's own groups, and its buttons and a click
// on the map bring one there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "MapMouseFixture.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

class WholeGameSummon : public MapMouseFixture {
protected:
  // The local side's live armies of the type.
  std::vector<InstanceId> ArmiesOfType(int32_t type) const {
    std::vector<InstanceId> ids;
    const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id) {
      const cMapObjectActiveInstance* o = table->GetObject(id);
      if (o && o->m_alive && o->m_activeKind == KIND_ARMY && o->m_side == side_ && o->m_typeId == type)
        ids.push_back(id);
    }
    return ids;
  }
};

// Twin Fords' player is of the Fenwardens, of the first age: the screen's last group, headed by
// the age's name, holds its hero, its greater being and its god at the three column costs. The
// god's button, then a click on a free cell in view, call the god there for 440 essence.
TEST_F(WholeGameSummon, TheAgesHeroGreaterBeingAndGodAreOfferedAndTheGodComesWhereThePlayerClicks) {
  cDemonstoneManager* stones = cDemonstoneManager::GetInstance();
  stones->AddEssence(side_, 500);
  const int16_t essence = stones->GetEssence(side_);
  cDemonStoneMenu* screen = cDemonStoneMenu::GetInstance();
  screen->OpenCentred();
  ASSERT_TRUE(game_.RunFrames(2)) << game_.Error();

  const cActiveObjectManager* registry = cActiveObjectManager::GetInstance();
  const std::vector<int32_t> beings = {registry->GetTypeId("fen_captain"), registry->GetTypeId("fen_boggiant"),
                                       registry->GetTypeId("fen_greenmother")};
  ASSERT_EQ(screen->m_unitGroups.size(), 3u) << "the Fenwardens' two groups, then the age's beings";
  const cDemonstoneUnitGroup& age = screen->m_unitGroups[2];
  EXPECT_STREQ(age.heading, cTextLibrary::Text("[AGE_FIRST]"));
  EXPECT_EQ(age.types, beings);
  cWindow* heading = screen->FindWidget("ish_2");
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(heading->m_Visible);
  EXPECT_STREQ(heading->m_Text, cTextLibrary::Text("[AGE_FIRST]"));

  const std::vector<GridPos> cells = FreeCellsInView(5, 1);
  ASSERT_EQ(cells.size(), 1u);
  const size_t before = ArmiesOfType(beings[2]).size();
  // The god's button, the third group's third column, which lies on the group's background.
  ASSERT_TRUE(game_.ClickWidget(screen, "isb_22")) << game_.Error();
  ASSERT_TRUE(game_.RunFrames(2)) << game_.Error();
  EXPECT_FALSE(screen->m_Open);
  ASSERT_EQ(cGameInputHandler::GetInstance()->m_mode, INPUT_SUMMON_TARGET);
  int x = 0, y = 0;
  ASSERT_TRUE(PointOverCell(cells[0], &x, &y));
  game_.Click(x, y);
  ASSERT_TRUE(game_.RunFrames(3)) << game_.Error();

  const std::vector<InstanceId> gods = ArmiesOfType(beings[2]);
  ASSERT_EQ(gods.size(), before + 1) << "no god came";
  EXPECT_EQ(stones->GetEssence(side_), essence - 440);
  const cMapObjectActiveInstance* god = cActiveObjectInstanceManager::GetInstance()->GetObject(gods.back());
  EXPECT_LE(std::abs(god->m_gridPos.x - cells[0].x) + std::abs(god->m_gridPos.y - cells[0].y), 3)
      << god->m_gridPos.x << "," << god->m_gridPos.y;
}

}  // namespace QM_FILE_LOCAL

#endif
