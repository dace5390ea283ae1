// A running game saved through the save game screen, the game left for the main menu, and the
// save loaded from the load game screen: the level comes back with the same armies on the same
// cells, under the same names. Damaged copies of the save are refused on the way without losing
// the screen, and a load inside a game asks first. A save of another level loaded inside a game
// frees the models only the level left behind used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Widgets/cEditor.h"
#include "Framework/Widgets/cListBox.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/win32/Win32Path.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

const int16_t kSpearman = 1;
const int16_t kFenCaptain = 6;  // a hero whose type names a naming set

using ArmyCell = std::tuple<InstanceId, int16_t, int16_t, int16_t, std::string>;  // id, side, x, y, name

std::vector<ArmyCell> Armies() {
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  std::vector<ArmyCell> out;
  for (InstanceId id = 0; id < kMaxInstances; ++id) {
    const cMapObjectActiveInstance* object = table->GetObject(id);
    if (!object || object->m_activeKind != KIND_ARMY) continue;
    const cArmyInstance* army = static_cast<const cArmyInstance*>(object);
    out.emplace_back(id, army->m_side, army->m_gridPos.x, army->m_gridPos.y,
                     army->m_name.IsEmpty() ? "" : army->m_name.GetText());
  }
  return out;
}

// The same armies of the same sides, each on its cell or, when it was held between two cells,
// on the next one: a held army ends the step it was taking.
void ExpectWhereTheyStood(const std::vector<ArmyCell>& before) {
  const std::vector<ArmyCell> now = Armies();
  ASSERT_EQ(now.size(), before.size());
  for (size_t i = 0; i < now.size(); ++i) {
    const auto& [id, side, x, y, name] = now[i];
    const auto& [id0, side0, x0, y0, name0] = before[i];
    EXPECT_EQ(id, id0);
    EXPECT_EQ(side, side0) << "army " << id;
    EXPECT_EQ(name, name0) << "army " << id << ": a loaded army keeps its name";
    EXPECT_LE(std::max(std::abs(x - x0), std::abs(y - y0)), 1)
        << "army " << id << " at (" << x << ", " << y << "), saved at (" << x0 << ", " << y0 << ")";
  }
}

std::string SavedGamesFolder() {
  std::string folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kSavedGames)->GetText();
  for (char& c : folder)
    if (c == '\\') c = '/';
  return folder;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const std::string& name, const std::string& bytes) {
  std::ofstream(SavedGamesFolder() + name + ".sav", std::ios::binary) << bytes;
  win32::ClearPathCache();
}

bool MenuOpen() { return cMainMenu::HasInstance() && cMainMenu::GetInstance()->m_Open; }
bool BoxOpen() { return cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open; }

class LoadGameFlow : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(game.StartDefaultSkirmish()) << game.Error(); }
  void TearDown() override { game.Stop(); }

  // Opens the load game screen (or lists the folder again) and selects the line.
  cLoadGameMenu* OpenAndSelect(const char* line) {
    cLoadGameMenu* menu = cLoadGameMenu::GetInstance();
    if (menu->m_Open)
      menu->Refresh();
    else
      menu->Open(-1, -1);
    cListBox* list = dynamic_cast<cListBox*>(menu->FindWidget("gamelist"));
    EXPECT_NE(list, nullptr);
    if (!list) return menu;
    list->SetSelection(list->FindLine(line), true, false);
    menu->OnListSel(cLoadGameMenu::kList, 0);
    return menu;
  }
  // Saves the game through the save game screen under the name and runs the frames until the
  // saving popup has written it (on a later frame); the saved game's path, or empty when it was
  // never written.
  std::string SaveAs(const char* name) {
    cSaveGameMenu* save = cSaveGameMenu::GetInstance();
    save->Open(-1, -1);
    dynamic_cast<cEditor*>(save->FindWidget("filename_box"))->SetText(name);
    save->DoSave();
    const std::string path = SavedGamesFolder() + name + ".sav";
    const bool written = game.RunUntil([&] {
      std::vector<uint8_t> rows;
      return savedgame::ReadChecked(path.c_str(), &rows) == 0;
    });
    return written ? path : std::string();
  }

  GameDriver game;
};

TEST_F(LoadGameFlow, ASavedGameComesBackFromTheLoadScreenWithItsArmiesWhereTheyStood) {
  ASSERT_NE(game.StartBuilding(), nullptr);
  game.HoldAllArmies();
  ASSERT_TRUE(game.PlaceArmiesBelowStart(3, kSpearman));
  ASSERT_TRUE(game.PlaceArmiesBelowStart(1, kFenCaptain));
  game.HoldAllArmies();
  ASSERT_TRUE(game.RunFrames(20)) << game.Error();
  // The world stands still, every army held, until the save is written on a later frame: the
  // computer side sends armies on, and one still walking when saved walks on when loaded.
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_PAUSED);
  game.HoldAllArmies();
  const std::vector<ArmyCell> before = Armies();
  ASSERT_GE(before.size(), 3u);
  ASSERT_TRUE(std::any_of(before.begin(), before.end(), [](const ArmyCell& a) { return !std::get<4>(a).empty(); }))
      << "the captain was given a name";

  const std::string good = SaveAs("Ford Watch");
  ASSERT_FALSE(good.empty()) << "the save was not written";
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_NORMAL);

  // Left for the main menu.
  ORVMain::GetInstance()->RequestEndGame(0, 1);
  ASSERT_TRUE(game.RunUntil([] { return cGameMode::Get().IsFrontEnd() && MenuOpen(); }, 200));

  // Damaged copies, each refused before anything is left.
  const std::string bytes = Bytes(good);
  ASSERT_GT(bytes.size(), size_t(savedgame::kHeaderSize + 400));
  std::string badVersion = bytes;
  badVersion[0] = '\x7F';
  badVersion[3] = '\x00';
  std::string noMark = bytes;
  std::fill(noMark.end() - savedgame::kEndMarkSize, noMark.end(), '\0');
  const struct {
    const char* name;
    std::string bytes;
  } refused[] = {{"cut short", bytes.substr(0, bytes.size() / 2)},
                 {"empty", ""},
                 {"unknown version", badVersion},
                 {"no end mark", noMark}};
  for (const auto& c : refused) Write(c.name, c.bytes);

  ASSERT_TRUE(game.ClickWidget(cMainMenu::GetInstance(), "butt_loadgame"));
  ASSERT_TRUE(game.RunUntil([] { return cLoadGameMenu::HasInstance() && cLoadGameMenu::GetInstance()->m_Open; }, 20));
  cLoadGameMenu* menu = cLoadGameMenu::GetInstance();
  for (const auto& c : refused) {
    OpenAndSelect(c.name);
    menu->OnListDbl(cLoadGameMenu::kList, 0);
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_TRUE(BoxOpen()) << c.name;
    EXPECT_TRUE(menu->m_Open) << c.name;
    EXPECT_TRUE(MenuOpen()) << c.name;
    EXPECT_TRUE(cGameMode::Get().IsFrontEnd()) << c.name;
    EXPECT_FALSE(cGameMode::Get().IsSessionRunning()) << c.name;
    if (BoxOpen()) cMessageBoxMenu::GetInstance()->Close();
  }

  // A block damaged inside passes the file's own checks and fails in the loading: the player is
  // told so in a box and back on the main menu, with no level and no session left.
  std::string inside = bytes;
  std::fill(inside.begin() + savedgame::kHeaderSize, inside.begin() + savedgame::kHeaderSize + 64, '\xFF');
  Write("damaged inside", inside);
  OpenAndSelect("damaged inside");
  menu->OnListDbl(cLoadGameMenu::kList, 0);
  ASSERT_TRUE(game.RunUntil([] { return BoxOpen(); }, 200)) << "no box after the damaged load";
  EXPECT_TRUE(cGameMode::Get().IsFrontEnd());
  EXPECT_FALSE(cGameMode::Get().IsSessionRunning());
  cMessageBoxMenu::GetInstance()->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunUntil([] { return MenuOpen(); }, 20)) << "the main menu did not come back";

  // The good save, by a double click on its line.
  OpenAndSelect("Ford Watch");
  EXPECT_EQ(menu->FindWidget("butt_load")->m_State, 0);
  menu->OnListDbl(cLoadGameMenu::kList, 0);
  ASSERT_TRUE(game.RunUntil([] { return cGameMode::Get().IsRunningGame(); }, 200)) << "the save did not load";
  EXPECT_FALSE(menu->m_Open);
  EXPECT_FALSE(MenuOpen());
  ExpectWhereTheyStood(before);
  EXPECT_STREQ(cSaveGameFiles::GetInstance()->GetLastName(), "Ford Watch");

  // Inside the game: the question first; yes loads the save in place of the running game.
  game.HoldAllArmies();
  OpenAndSelect("Ford Watch");
  menu->OnListDbl(cLoadGameMenu::kList, 0);
  ASSERT_TRUE(cYesNoMenu::GetInstance()->m_Open) << "no question inside a game";
  EXPECT_TRUE(cGameMode::Get().IsRunningGame());
  cYesNoMenu::GetInstance()->Close();
  cLoadGameMenu::OnLoadAnswer(true);
  ASSERT_TRUE(game.RunUntil([] { return cGameMode::Get().IsRunningGame(); }, 200)) << "the save did not load again";
  ExpectWhereTheyStood(before);
}

// A game of Twin Fords saved, and loaded from inside a game of Crossroads: the displays that only
// Crossroads showed let their models go, those both levels show keep theirs without reading
// them again, every object of the loaded level has its models, and the game draws and plays on.
TEST_F(LoadGameFlow, ASaveOfAnotherLevelLoadedInAGameFreesTheModelsOnlyTheLeftLevelUsed) {
  game.HoldAllArmies();
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_PAUSED);
  const std::string saved = SaveAs("Fords Held");
  ASSERT_FALSE(saved.empty()) << "the save was not written";
  const std::vector<ArmyCell> fords = Armies();
  ORVMain::GetInstance()->RequestEndGame(0, 1);
  ASSERT_TRUE(game.RunUntil([] { return cGameMode::Get().IsFrontEnd() && MenuOpen(); }, 200));

  GameDriver::Skirmish crossroads;
  crossroads.map = "Crossroads";
  ASSERT_TRUE(game.StartSkirmish(crossroads)) << game.Error();
  game.HoldAllArmies();
  ASSERT_TRUE(game.RunFrames(3)) << game.Error();
  // What Crossroads has loaded, and the definitions each holds.
  cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  std::vector<std::pair<cMapObjectDisplay*, const ActorDef*>> shown;
  for (int i = 0; i < displays->m_displayCount; ++i)
    if (cMapObjectDisplay* display = displays->GetDisplayAt(i); display->m_modelsLoaded)
      shown.emplace_back(display, display->m_actorDef.get());
  ASSERT_FALSE(shown.empty());

  OpenAndSelect("Fords Held");
  cLoadGameMenu::GetInstance()->OnListDbl(cLoadGameMenu::kList, 0);
  ASSERT_TRUE(cYesNoMenu::GetInstance()->m_Open) << "no question inside a game";
  cYesNoMenu::GetInstance()->Close();
  cLoadGameMenu::OnLoadAnswer(true);
  ASSERT_TRUE(game.RunUntil([] { return cGameMode::Get().IsRunningGame(); }, 200)) << "the save did not load";
  ExpectWhereTheyStood(fords);
  ASSERT_EQ(cMapObjectDisplayManager::GetInstance(), displays) << "a saved game keeps the definitions";
  EXPECT_EQ(displays->m_unusedMarked, 0);

  // Every object of the level stands in a display with its models.
  const cActiveObjectInstanceManager* objects = cActiveObjectInstanceManager::GetInstance();
  std::set<const cMapObjectDisplay*> used;
  for (InstanceId id = 0; id <= objects->m_highestId; ++id)
    if (const cMapObjectActiveInstance* object = objects->GetObject(id); object && object->m_display)
      used.insert(object->m_display);
  for (const cFeatureInstance* f = cFeatureInstanceManager::GetInstance()->m_head; f; f = f->m_next)
    if (f->m_display) used.insert(f->m_display);
  for (const cMapObjectDisplay* display : used) EXPECT_EQ(display->m_modelsLoaded, 1) << display->m_name;
  size_t freed = 0, kept = 0;
  for (const auto& [display, def] : shown) {
    if (!display->m_modelsLoaded) {
      ++freed;
      EXPECT_EQ(used.count(display), 0u) << display->m_name;
    } else if (used.count(display)) {
      EXPECT_EQ(display->m_actorDef.get(), def) << display->m_name << " was read again";
      ++kept;
    }
  }
  EXPECT_GT(freed, 0u) << "Crossroads shows something Twin Fords does not";
  EXPECT_GT(kept, 0u) << "the two levels share displays";

  // The game draws and plays on.
  d3d9null::NullDevice* device = d3d9null::device_of(RenderDevice::device);
  ASSERT_NE(device, nullptr);
  const uint64_t draws = device->counters().draw_calls;
  const int32_t clock = cGameTimer::GetInstance()->m_total;
  ASSERT_TRUE(game.RunFrames(20)) << game.Error();
  EXPECT_GT(device->counters().draw_calls, draws);
  EXPECT_GT(cGameTimer::GetInstance()->m_total, clock);
}

}  // namespace QM_FILE_LOCAL

#endif
