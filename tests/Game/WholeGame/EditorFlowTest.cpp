// The editor as a player reaches it from the main menu: a new map made, shaped, saved, left and
// loaded again; a map of the game's own folder loaded and saved under another name; and names
// that would leave the scenario folder refused before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Editor/cLoadMapMenu.h"
#include "Game/Editor/cNewMapMenu.h"
#include "Game/Editor/cSaveMapMenu.h"
#include "Game/Editor/cTerrainPane.h"
#include "Game/Editor/cUndoMenu.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Platform/d3d9/D3D9.h"
#include "Game/Editor/cBuildingEvents.h"
#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cCharacterEditorPane.h"
#include "Game/Editor/cCharacterPane.h"
#include "Game/Editor/cCityEditorPane.h"
#include "Game/Editor/cFlagEditorPane.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Framework/Widgets/cDropList.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/WholeGame/GameDriver.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32Window.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file below a folder, by its path below it.
void ListTree(const std::string& root, const std::string& below, std::set<std::string>* out) {
  DIR* dir = opendir((root + below).c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    const std::string path = below + "/" + name;
    if (stat((root + path).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      ListTree(root, path, out);
    else
      out->insert(path);
  }
  closedir(dir);
}

std::string WidgetText(cVorlMenu* menu, const char* name) {
  cWindow* w = menu->FindWidget(name);
  return w && w->m_Text ? w->m_Text : "";
}

// A point of the layout where the cursor shows the object's model while the ground under it is
// no cell of the object's: the model stands between the eye and the cells behind it.
bool PointOverModelOffItsCells(cInputHandler* input, const cMapObjectActiveInstance* object, int16_t filter, int margin,
                               int* x, int* y) {
  int cx = 0, cy = 0;
  if (!GameDriver::PointOver(object, &cx, &cy)) return false;
  // Points on a grid of 8 pass through the window's pixels unchanged; each is taken with its
  // neighbours within the margin.
  cx -= cx % 8;
  cy -= cy % 8;
  for (int dy = -152; dy <= 152; dy += 8)
    for (int dx = -96; dx <= 96; dx += 8) {
      const int16_t px = static_cast<int16_t>(cx + dx), py = static_cast<int16_t>(cy + dy);
      bool inside = true;
      for (const int d : {0, -margin, margin})
        inside = inside && input->PickObject(static_cast<int16_t>(px + d), py, filter) == object &&
                 input->PickObject(px, static_cast<int16_t>(py + d), filter) == object;
      if (!inside) continue;
      int16_t gx = -1, gy = -1;
      input->ScreenToGrid(px, py, &gx, &gy);
      const cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(gx, gy);
      if (!cell || cell->m_building == object || cell->m_army == object) continue;
      *x = px;
      *y = py;
      return true;
    }
  return false;
}

// Heights and terrains of every cell, column by column.
std::vector<int32_t> MapCells() {
  cMapSystem* map = cMapSystem::GetInstance();
  std::vector<int32_t> out;
  for (int16_t x = 0; x < map->m_width; ++x)
    for (int16_t y = 0; y < map->m_height; ++y) {
      const cMapGrid* cell = map->GetGrid(x, y);
      out.push_back(cell->m_height);
      out.push_back(cell->m_terrain.m_baseTerrain);
      out.push_back(cell->m_terrain.m_layerCount);
    }
  return out;
}

class EditorFlow : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(game.Start()) << game.Error(); }
  void TearDown() override { game.Stop(); }

  // The main menu's editor button: the file menu on its backdrop.
  cLevelEditorMenu* OpenEditorMenu() {
    cMainMenu::GetInstance()->OnClick(6, 0, 0);
    EXPECT_TRUE(game.RunFrames(2));
    cLevelEditorMenu* menu = cLevelEditorMenu::GetInstance();
    EXPECT_TRUE(menu->m_Open);
    return menu;
  }
  // A new map of that name made through the file menu, the editor open on it.
  // The building pane with the city chosen, as the player chooses it: the pane, its radio button
  // and the click that reads it.
  static cBuildingPane* ChooseCityTool() {
    cEditorPanel::SelectPane(1);
    cBuildingPane* buildings = cBuildingPane::GetInstance();
    buildings->FindWidget("radio_city")->SetValue(1);
    buildings->OnClick(34, 0, 0);
    return buildings;
  }
  void NewMap(const char* name) {
    OpenEditorMenu()->OnClick(2, 0, 0);
    ASSERT_TRUE(game.RunFrames(1));
    cNewMapMenu* screen = cNewMapMenu::GetInstance();
    screen->FindWidget("filename_box")->SetText(name);
    screen->OnEdit(10, 0);
    screen->OnClick(1, 0, 0);
    ASSERT_TRUE(game.RunFrames(3));
    ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_EDITOR);
  }
  static std::string UserScenarios() {
    return win32::ResolvePath(cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kScenario)->GetText());
  }
  std::string BoxText() { return WidgetText(cMessageBoxMenu::GetInstance(), "str_message"); }
  static const char* Text(const char* tag) { return cTextLibrary::GetInstance()->GetText(tag); }
  void CloseBox() {
    cMessageBoxMenu::GetInstance()->Close();
    ASSERT_TRUE(game.RunFrames(1));
  }
  // The load screen's line of that title, chosen and loaded.
  void LoadListed(const std::string& title) {
    cLoadMapMenu* load = cLoadMapMenu::GetInstance();
    ASSERT_TRUE(load->m_Open);
    cListBox* list = dynamic_cast<cListBox*>(load->FindWidget("maplist"));
    ASSERT_NE(list, nullptr);
    const int16_t line = list->FindLine(title.c_str());
    ASSERT_GE(line, 0) << title;
    list->SetSelection(line, true, false);
    load->OnListSel(20, line);
    load->OnClick(1, 0, 0);
    ASSERT_TRUE(game.RunFrames(3));
    ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_EDITOR);
  }
  // The editor menu's quick save, its box closed.
  void QuickSave() {
    cEditorPanel::SelectPane(cEditorPanel::kMenu);
    cLevelEditorMenu::GetInstance()->OnClick(3, 0, 0);
    ASSERT_TRUE(game.RunFrames(1));
    CloseBox();
  }
  // Saved under the name of the map it was loaded from, the overwrite confirmed.
  void SaveOver(const char* name) {
    SaveAs(name);
    ASSERT_TRUE(cYesNoMenu::GetInstance()->m_Open) << "an existing user map is overwritten only when asked";
    cYesNoMenu::GetInstance()->OnClick(1, 0, 0);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(WidgetText(cMessageBoxMenu::GetInstance(), "str_heading"), Text("[SCENARIO_SAVED]"));
    CloseBox();
  }
  void SaveAs(const char* name) {
    cSaveMapMenu* save = cSaveMapMenu::GetInstance();
    save->Open(-1, -1);
    save->FindWidget("filename_box")->SetText(name);
    save->OnClick(1, 0, 0);
    ASSERT_TRUE(game.RunFrames(1));
  }

  GameDriver game;
};

TEST_F(EditorFlow, ANewMapIsShapedSavedLeftAndLoadedAgainTheSame) {
  cLevelEditorMenu* menu = OpenEditorMenu();
  // From the front end only load, new and quit are offered, and Escape quits.
  for (const char* name : {"butt_continue", "butt_save", "butt_saveas", "butt_settings"})
    EXPECT_FALSE(menu->FindWidget(name)->m_Input) << name;
  for (const char* name : {"butt_load", "butt_new", "butt_quit"}) EXPECT_TRUE(menu->FindWidget(name)->m_Input) << name;

  menu->OnClick(2, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  cNewMapMenu* screen = cNewMapMenu::GetInstance();
  ASSERT_TRUE(screen->m_Open);
  EXPECT_FALSE(screen->FindWidget("butt_create")->m_Input) << "no name, nothing to create";
  dynamic_cast<cScrollbar*>(screen->FindWidget("scroll_x"))->SetValue(37);
  screen->OnScroll(20, 37);
  EXPECT_EQ(WidgetText(screen, "string_width"), "125");
  screen->FindWidget("filename_box")->SetText("Riverbend");
  screen->OnEdit(10, 0);
  EXPECT_TRUE(screen->FindWidget("butt_create")->m_Input);
  screen->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(3));

  ASSERT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_EDITOR);
  EXPECT_FALSE(screen->m_Open);
  cMapSystem* map = cMapSystem::GetInstance();
  EXPECT_EQ(map->m_width, 125);
  EXPECT_EQ(map->m_height, 100);
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  for (int16_t side = 0; side < 8; ++side) EXPECT_EQ(data->GetSide(side) != nullptr, side < 2) << side;
  EXPECT_TRUE(cEditorPanel::GetInstance()->m_Open);
  EXPECT_TRUE(cTerrainPane::GetInstance()->m_Open) << "the editor opens on the terrain pane";

  // In the editor the menu takes its own description, with save, save as and continue.
  cEditorPanel::SelectPane(cEditorPanel::kMenu);
  EXPECT_NE(std::string(cLevelEditorMenu::GetInstance()->m_ScreenFile.GetText()).find("LevelEditorMenu.xml"),
            std::string::npos);
  for (const char* name : {"butt_continue", "butt_save", "butt_saveas"})
    EXPECT_TRUE(cLevelEditorMenu::GetInstance()->FindWidget(name)->m_Input) << name;
  // In the editor, load and new ask before the map is left; no leaves everything as it was.
  for (int32_t button : {1, 2}) {
    cLevelEditorMenu::GetInstance()->OnClick(button, 0, 0);
    ASSERT_TRUE(cYesNoMenu::GetInstance()->m_Open) << button;
    EXPECT_EQ(WidgetText(cYesNoMenu::GetInstance(), "str_message"), Text("[LEAVECURRENTMAP]"));
    cYesNoMenu::GetInstance()->OnClick(0, 0, 0);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FALSE(cLoadMapMenu::GetInstance()->m_Open);
    EXPECT_FALSE(cNewMapMenu::GetInstance()->m_Open);
    EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_EDITOR);
  }
  cLevelEditorMenu::GetInstance()->OnClick(0, 0, 0);  // continue
  EXPECT_TRUE(cTerrainPane::GetInstance()->m_Open);

  // The editor's input handler is not built yet: the brushes are driven through the core.
  cEditorMain* editor = cEditorMain::GetInstance();
  editor->RaiseTerrain(60, 50, 10, 40);
  editor->m_terrainId = 2;
  editor->PaintTexture(30, 30, 6, 1, true);
  const std::vector<int32_t> shaped = MapCells();

  // The quick save writes under the new map's name.
  cEditorPanel::SelectPane(cEditorPanel::kMenu);
  ASSERT_TRUE(cLevelEditorMenu::GetInstance()->m_Open);
  cLevelEditorMenu::GetInstance()->OnClick(3, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(WidgetText(cMessageBoxMenu::GetInstance(), "str_heading"), Text("[SCENARIO_SAVED]"));
  CloseBox();
  const std::string file = UserScenarios() + "/Riverbend/Riverbend.qsc";
  const std::vector<uint8_t> saved = Bytes(file);
  ASSERT_FALSE(saved.empty());

  // An undone change saves as the map did before it, and the box stood while it was undone.
  // A stroke takes its step as it begins, as the input handler arms it at the button's release.
  editor->m_undoOn = true;
  editor->m_snapshotArmed = true;
  editor->TakeSnapshot();
  editor->RaiseTerrain(90, 20, 12, 60);
  ASSERT_FALSE(MapCells() == shaped);
  editor->Undo();
  EXPECT_TRUE(cUndoMenu::HasInstance() && cUndoMenu::GetInstance()->m_Loaded);
  EXPECT_FALSE(cUndoMenu::GetInstance()->m_Open);
  EXPECT_TRUE(MapCells() == shaped);
  ASSERT_NO_FATAL_FAILURE(QuickSave());
  EXPECT_TRUE(Bytes(file) == saved) << "the undone map saves differently";

  cLevelEditorMenu::Quit();
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_FRONT_END);
  EXPECT_TRUE(cMainMenu::GetInstance()->m_Open);

  OpenEditorMenu()->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  ASSERT_NO_FATAL_FAILURE(LoadListed("Riverbend"));
  map = cMapSystem::GetInstance();
  EXPECT_EQ(map->m_width, 125);
  EXPECT_EQ(map->m_height, 100);
  EXPECT_TRUE(MapCells() == shaped) << "the map loaded is not the map saved";
  EXPECT_EQ(cSaveMapMenu::EditedName(), "Riverbend");

  // Saved unchanged under its own name: the same bytes, and nothing copied beside them.
  std::set<std::string> before;
  ListTree(UserScenarios(), "", &before);
  ASSERT_NO_FATAL_FAILURE(SaveOver("Riverbend"));
  EXPECT_TRUE(Bytes(file) == saved);
  std::set<std::string> after;
  ListTree(UserScenarios(), "", &after);
  EXPECT_EQ(after, before);
}

// Two cities placed and owned through the building panes, each with an event function, and a
// named flag with a new script function: saved, left, loaded and saved again to the same bytes.
TEST_F(EditorFlow, AMapWithOwnedCitiesEventsAndAFlagSavesAndReloadsTheSame) {
  ASSERT_NO_FATAL_FAILURE(NewMap("Marsh Gate"));

  // The editor's input handler is not built yet: the panes choose, the core places.
  cEditorMain* editor = cEditorMain::GetInstance();
  cEditorPanel::SelectPane(1);
  cBuildingPane* buildings = cBuildingPane::GetInstance();
  ASSERT_TRUE(buildings->m_Open);
  buildings->FindWidget("radio_city")->SetValue(1);
  buildings->OnClick(34, 0, 0);
  ASSERT_EQ(editor->m_buildingCategory, cEditorMain::CATEGORY_CITY);
  const struct {
    int16_t x, y;
    int16_t ownerItem;
    const char* event;
  } cities[] = {{30, 30, 0, "OnNorthMade"}, {90, 70, 1, "OnSouthMade"}};
  for (const auto& city : cities) {
    editor->SetBuildingOp(cEditorMain::BUILDING_ADD);
    editor->PlaceBuilding(city.x, city.y);
    buildings->FindWidget("radio_select")->SetValue(1);
    buildings->OnClick(31, 0, 0);
    editor->UseBuildingTool(city.x, city.y, cMapSystem::GetInstance()->GetGrid(city.x, city.y)->m_building);
    cCityEditorPane* pane = cCityEditorPane::GetInstance();
    ASSERT_TRUE(pane->m_Open) << city.event;
    pane->FindWidget("chk_owner")->SetValue(1);
    dynamic_cast<cDropList*>(pane->FindWidget("drop_owner"))->SetSelection(city.ownerItem);
    pane->OnClick(20, 0, 0);
    ASSERT_EQ(pane->Target()->m_side, city.ownerItem);
    pane->OnClick(100, 0, 0);
    cBuildingEvents* events = cBuildingEvents::GetInstance();
    ASSERT_TRUE(events->m_Open);
    events->FindWidget("oncreate_box")->SetText(city.event);
    events->OnClick(cBuildingEvents::kConfirm, 0, 0);
    ASSERT_FALSE(events->m_Open);
    pane->OnClick(55, 0, 0);
    ASSERT_TRUE(cBuildingPane::GetInstance()->m_Open);
  }

  // With the flag tool in hand the mouse over the map carries the flag's ghost, ringed by the
  // zone the flag will cover; the ring goes with the tool.
  cEditorPanel::SelectPane(12);
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  ASSERT_EQ(input->m_tool, cEditorMain::MODE_FLAGS);
  // A point of the map in the middle of the view, clear of the panels.
  game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(400 * 640 / 1024, 300 * 480 / 768));
  const cBuildingPlacement& hand = input->m_placement;
  ASSERT_TRUE(game.RunUntil([&] { return hand.m_ghost != nullptr; }, 10)) << "no flag in hand";
  cFlagInstanceManager* flags = cFlagInstanceManager::GetInstance();
  EXPECT_EQ(flags->GetPlacingObject(), hand.m_ghost.get());
  ASSERT_TRUE(game.RunFrames(1));
  IDirect3DVertexBuffer9* ring = flags->GetRingBuffer();
  ASSERT_NE(ring, nullptr);
  void* data = nullptr;
  ASSERT_EQ(ring->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  const FlagRingVertex first = static_cast<const FlagRingVertex*>(data)[0];
  ring->Unlock();
  D3DVECTOR ghostAt;
  hand.m_ghost->get_position(&ghostAt);
  EXPECT_FLOAT_EQ(first.x, ghostAt.x) << "the frame drew the ring around the ghost";
  EXPECT_FLOAT_EQ(first.y, ghostAt.y + cEditorMain::GetZoneRadius() * 60.0f);
  cEditorPanel::SelectPane(1);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(hand.m_ghost, nullptr);
  EXPECT_EQ(flags->GetPlacingObject(), nullptr);

  const float at[3] = {60 * 60.0f + 30.0f, 50 * 60.0f + 30.0f, 100.0f};
  editor->PlaceFlag(60, 50, at);
  cFlagInstance* flag = cFlagInstanceManager::GetInstance()->m_head;
  ASSERT_NE(flag, nullptr);
  cFlagEditorPane* flagPane = cFlagEditorPane::GetInstance();
  flagPane->Edit(flag->m_id);
  flagPane->Open(-1, -1);
  flagPane->FindWidget("name_box")->SetText("Ford");
  cFlagEditorPane::OnNewScriptName("OnFordEntered");
  flagPane->OnClick(55, 0, 0);
  ASSERT_STREQ(flag->m_flagName.GetText(), "Ford");

  ASSERT_NO_FATAL_FAILURE(QuickSave());
  const std::string file = UserScenarios() + "/Marsh Gate/Marsh Gate.qsc";
  const std::vector<uint8_t> saved = Bytes(file);
  ASSERT_FALSE(saved.empty());
  EXPECT_FALSE(Bytes(UserScenarios() + "/Marsh Gate/OnFordEntered.lua").empty());

  cLevelEditorMenu::Quit();
  ASSERT_TRUE(game.RunFrames(2));
  OpenEditorMenu()->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  ASSERT_NO_FATAL_FAILURE(LoadListed("Marsh Gate"));

  const auto& records = cEditorScenarioData::GetInstance()->m_buildingOptions;
  ASSERT_EQ(records.size(), 2u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]->m_owner, cities[i].ownerItem);
    EXPECT_STREQ(records[i]->m_eventScripts.m_slots[cBuildingEventScripts::ON_CREATE].GetFunction().GetText(),
                 cities[i].event);
  }
  flag = cFlagInstanceManager::GetInstance()->m_head;
  ASSERT_NE(flag, nullptr);
  EXPECT_STREQ(flag->m_flagName.GetText(), "Ford");
  EXPECT_STREQ(flag->m_script.GetText(), "OnFordEntered");

  ASSERT_NO_FATAL_FAILURE(SaveOver("Marsh Gate"));
  EXPECT_TRUE(Bytes(file) == saved) << "the reloaded map saves differently";

  // The map is played: a skirmish on it against the computer has both cities, the flag and its
  // function.
  cLevelEditorMenu::Quit();
  ASSERT_TRUE(game.RunFrames(2));
  GameDriver::Skirmish choices;
  choices.map = "Marsh Gate";
  choices.computerRace = 0;
  ASSERT_TRUE(game.StartSkirmish(choices)) << game.Error();
  std::set<int16_t> citySides;
  cActiveObjectInstanceManager* objects = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= objects->m_highestId; ++id)
    if (const auto* building = dynamic_cast<const cBuildingInstance*>(objects->GetObject(id)))
      if (building->m_kind == BK_CITY) citySides.insert(building->m_side);
  EXPECT_EQ(citySides, (std::set<int16_t>{0, 1}));
  flag = cFlagInstanceManager::GetInstance()->m_head;
  ASSERT_NE(flag, nullptr);
  EXPECT_STREQ(flag->m_flagName.GetText(), "Ford");
  EXPECT_STREQ(flag->m_script.GetText(), "OnFordEntered");
  EXPECT_TRUE(ScriptingEngine::GetInstance()->IsFunctionDefined("OnFordEntered"));
}

// The buildings and characters tools edit and delete what the cursor shows: a city and an army
// taken at a point of their models over ground that is none of their cells, and nothing taken
// over bare ground.
TEST_F(EditorFlow, TheBuildingAndCharacterToolsTakeTheModelTheCursorShows) {
  ASSERT_NO_FATAL_FAILURE(NewMap("High Keep"));
  cEditorMain* editor = cEditorMain::GetInstance();
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  cMapSystem* map = cMapSystem::GetInstance();

  cBuildingPane* buildings = ChooseCityTool();
  editor->PlaceBuilding(30, 30);
  cBuildingInstance* city = map->GetGrid(30, 30)->m_building;
  ASSERT_NE(city, nullptr);
  cEditorPanel::SelectPane(10);
  ASSERT_EQ(input->m_tool, cEditorMain::MODE_CHARACTERS);
  editor->PlaceArmy(30, 40);
  cArmyInstance* army = map->GetGrid(30, 40)->m_army;
  ASSERT_NE(army, nullptr);
  const InstanceId cityId = city->m_id, armyId = army->m_id;
  cActiveObjectInstanceManager* objects = cActiveObjectInstanceManager::GetInstance();

  // The left button held over a point for a frame, the tool due at once.
  const auto press = [&](int x, int y) {
    input->m_nextToolTime = -1;
    return game.Drag(x, y, x, y, 1);
  };
  const auto lookAt = [&](const cMapObjectActiveInstance* object) {
    input->LookAtExact(object->m_position);
    return game.RunFrames(2);
  };

  // The buildings tool's select sub-mode opens the city's pane; delete takes it off the map.
  cEditorPanel::SelectPane(1);
  ASSERT_EQ(input->m_tool, cEditorMain::MODE_BUILDINGS);
  buildings->OnClick(31, 0, 0);
  ASSERT_TRUE(lookAt(city)) << game.Error();
  int x = 0, y = 0;
  ASSERT_TRUE(PointOverModelOffItsCells(input, city, cEditorInputHandler::kPickBuildings, 4, &x, &y));
  ASSERT_TRUE(press(x, y)) << game.Error();
  ASSERT_TRUE(cCityEditorPane::GetInstance()->m_Open)
      << "at " << x << "," << y << " the handler saw " << input->m_mouseX << "," << input->m_mouseY;
  EXPECT_EQ(cCityEditorPane::GetInstance()->m_object, cityId);
  cCityEditorPane::GetInstance()->Close();
  cEditorPanel::SelectPane(1);
  buildings->OnClick(32, 0, 0);
  ASSERT_EQ(editor->m_buildingOp, cEditorMain::BUILDING_DELETE);
  int groundX = 0, groundY = 0;
  ASSERT_TRUE(GameDriver::PointOverCell(GridPos(20, 30), &groundX, &groundY));
  ASSERT_EQ(input->PickObject(static_cast<int16_t>(groundX), static_cast<int16_t>(groundY), 3), nullptr);
  ASSERT_TRUE(press(groundX, groundY)) << game.Error();
  EXPECT_EQ(objects->GetObject(cityId), city) << "nothing shows there";
  ASSERT_TRUE(press(x, y)) << game.Error();
  EXPECT_EQ(objects->GetObject(cityId), nullptr);
  EXPECT_EQ(map->GetGrid(30, 30)->m_building, nullptr);

  // The characters tool's edit opens the army's pane; delete takes it away.
  cEditorPanel::SelectPane(10);
  cCharacterPane* characters = cCharacterPane::GetInstance();
  characters->OnClick(36, 0, 0);
  ASSERT_EQ(editor->m_characterOp, cEditorMain::OP_EDIT);
  ASSERT_TRUE(lookAt(army)) << game.Error();
  ASSERT_TRUE(PointOverModelOffItsCells(input, army, cEditorInputHandler::kPickArmies, 0, &x, &y));
  ASSERT_TRUE(press(x, y)) << game.Error();
  ASSERT_TRUE(cCharacterEditorPane::GetInstance()->m_Open);
  EXPECT_EQ(cCharacterEditorPane::GetInstance()->Target(), army);
  cCharacterEditorPane::GetInstance()->Close();
  cEditorPanel::SelectPane(10);
  characters->OnClick(32, 0, 0);
  ASSERT_EQ(editor->m_characterOp, cEditorMain::OP_DELETE);
  ASSERT_TRUE(press(x, y)) << game.Error();
  EXPECT_EQ(objects->GetObject(armyId), nullptr);
  EXPECT_EQ(map->GetGrid(30, 40)->m_army, nullptr);
}

// A second city goes where the city type's own footprint lets it stand, as near the first one as
// a game would allow: the ghost is green there and a click leaves the city on that very cell. On
// the first city, beside it and too near the map's edge the ghost is red and a click leaves
// nothing.
TEST_F(EditorFlow, ASecondCityStandsAsNearTheFirstAsItsFootprintAllows) {
  ASSERT_NO_FATAL_FAILURE(NewMap("Two Towns"));
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  cMapSystem* map = cMapSystem::GetInstance();
  ChooseCityTool();
  ASSERT_EQ(input->m_tool, cEditorMain::MODE_BUILDINGS);
  ASSERT_EQ(cEditorMain::GetInstance()->m_buildingOp, cEditorMain::BUILDING_ADD);

  const auto cities = [] {
    int count = 0;
    cActiveObjectInstanceManager* objects = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= objects->m_highestId; ++id)
      if (const auto* building = dynamic_cast<const cBuildingInstance*>(objects->GetObject(id)))
        count += building->m_kind == BK_CITY;
    return count;
  };
  // The camera over a cell, the pointer on it until the ghost stands there, its colour, and a
  // click. Points on a grid of 8 pass through the window's pixels unchanged.
  const auto clickOn = [&](GridPos cell, bool* green) {
    const float world[3] = {cell.x * 60.0f + 30.0f, cell.y * 60.0f + 30.0f, 0.0f};
    input->LookAtExact(world);
    int cx = 0, cy = 0;
    if (!game.RunFrames(2) || !GameDriver::PointOverCell(cell, &cx, &cy)) return false;
    int x = -1, y = -1;
    for (int dy = -16; dy <= 16 && x < 0; dy += 8)
      for (int dx = -16; dx <= 16 && x < 0; dx += 8) {
        const int16_t px = static_cast<int16_t>(cx - cx % 8 + dx), py = static_cast<int16_t>(cy - cy % 8 + dy);
        int16_t gx = -1, gy = -1;
        input->ScreenToGrid(px, py, &gx, &gy);
        if (gx == cell.x && gy == cell.y) {
          x = px;
          y = py;
        }
      }
    if (x < 0) return false;
    game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(x * 640 / 1024, y * 480 / 768));
    const cBuildingPlacement& hand = input->m_placement;
    if (!game.RunUntil([&] { return hand.m_ghost && hand.m_cellX == cell.x && hand.m_cellY == cell.y; }, 10))
      return false;
    *green = (input->GetGhostColour() & 0xFFFFFFu) == 0x00FF00u;
    game.Click(x, y);
    return game.RunFrames(2);
  };

  const GridPos first(40, 40);
  bool green = false;
  ASSERT_TRUE(clickOn(first, &green)) << game.Error();
  ASSERT_TRUE(green);
  ASSERT_NE(map->GetGrid(first)->m_building, nullptr);
  ASSERT_EQ(cities(), 1);
  // Cells by their distance from the first city's: on it, on its footprint, and the first ones
  // beyond (well inside the first view, where a player looks for room); the map's first column,
  // where the city would reach over the edge, and the column beside it.
  const struct {
    int16_t x, y;
    bool stands;
  } spots[] = {
      {first.x, first.y, false},
      {static_cast<int16_t>(first.x + 2), first.y, false},
      {static_cast<int16_t>(first.x + 3), first.y, true},
      {first.x, static_cast<int16_t>(first.y - 3), true},
      {0, static_cast<int16_t>(first.y + 20), false},
      {1, static_cast<int16_t>(first.y + 20), true},
  };
  for (const auto& spot : spots) {
    const int before = cities();
    const GridPos at(spot.x, spot.y);
    ASSERT_TRUE(clickOn(at, &green)) << game.Error() << at.x << "," << at.y;
    EXPECT_EQ(green, spot.stands) << at.x << "," << at.y;
    EXPECT_EQ(cities(), before + (spot.stands ? 1 : 0)) << at.x << "," << at.y;
    const cBuildingInstance* there = map->GetGrid(at)->m_building;
    if (spot.stands) {
      ASSERT_NE(there, nullptr) << at.x << "," << at.y;
      EXPECT_TRUE(there->m_gridPos == at) << "the city moved off the green cell";
    }
  }
}

TEST_F(EditorFlow, AGameMapSavedUnderANewNameBringsItsFilesButNotItsOldScenarioFile) {
  OpenEditorMenu()->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  ASSERT_NO_FATAL_FAILURE(LoadListed("Twin Fords"));
  const std::string edited = cSaveMapMenu::EditedName();
  ASSERT_FALSE(edited.empty());

  // The game's own map can only be saved under another name.
  cEditorPanel::SelectPane(cEditorPanel::kMenu);
  cLevelEditorMenu::GetInstance()->OnClick(3, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(BoxText(), Text("[PLEASEUSESAVEAS]"));
  CloseBox();
  SaveAs(edited.c_str());
  EXPECT_EQ(BoxText(), Text("[CANNOTOVERWRITE]"));
  CloseBox();

  SaveAs("Fords Again");
  EXPECT_EQ(WidgetText(cMessageBoxMenu::GetInstance(), "str_heading"), Text("[SCENARIO_SAVED]"));
  CloseBox();
  std::set<std::string> files;
  ListTree(UserScenarios() + "/Fords Again", "", &files);
  EXPECT_TRUE(files.count("/Fords Again.qsc"));
  EXPECT_TRUE(files.count("/" + edited + ".lua")) << "the map's own files come along";
  EXPECT_FALSE(files.count("/" + edited + ".qsc")) << "the old scenario file does not";
  EXPECT_FALSE(files.count("/" + edited + ".en")) << "nor its texts, which would name the old map";
  EXPECT_EQ(cSaveMapMenu::EditedName(), "Fords Again");

  // Loaded into the editor and saved unchanged, a map keeps its bytes.
  const std::vector<uint8_t> first = Bytes(UserScenarios() + "/Fords Again/Fords Again.qsc");
  cEditorPanel::SelectPane(cEditorPanel::kMenu);
  cLevelEditorMenu::GetInstance()->OnClick(1, 0, 0);
  cYesNoMenu::GetInstance()->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  ASSERT_NO_FATAL_FAILURE(LoadListed("Fords Again"));
  cEditorPanel::SelectPane(cEditorPanel::kMenu);
  cLevelEditorMenu::GetInstance()->OnClick(3, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  CloseBox();
  EXPECT_TRUE(Bytes(UserScenarios() + "/Fords Again/Fords Again.qsc") == first);

  // A new map under the game map's name is refused; under a user map's name it is asked first,
  // and no leaves everything as it was.
  cEditorPanel::SelectPane(cEditorPanel::kMenu);
  cLevelEditorMenu::GetInstance()->OnClick(2, 0, 0);
  cYesNoMenu::GetInstance()->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  cNewMapMenu* screen = cNewMapMenu::GetInstance();
  ASSERT_TRUE(screen->m_Open);
  screen->FindWidget("filename_box")->SetText(edited.c_str());
  screen->OnClick(1, 0, 0);
  EXPECT_EQ(BoxText(), Text("[CANNOTOVERWRITE]"));
  CloseBox();
  screen->FindWidget("filename_box")->SetText("Fords Again");
  screen->OnClick(1, 0, 0);
  ASSERT_TRUE(cYesNoMenu::GetInstance()->m_Open);
  EXPECT_EQ(WidgetText(cYesNoMenu::GetInstance(), "str_message"), Text("[OVERWRITE]"));
  cYesNoMenu::GetInstance()->OnClick(0, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_TRUE(screen->m_Open);
  EXPECT_TRUE(Bytes(UserScenarios() + "/Fords Again/Fords Again.qsc") == first);
  EXPECT_EQ(cMapSystem::GetInstance()->m_width, 120) << "the edited map stays";
}

TEST_F(EditorFlow, NamesThatLeaveTheScenarioFolderAreRefusedAndNothingIsWritten) {
  OpenEditorMenu()->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  ASSERT_NO_FATAL_FAILURE(LoadListed("Twin Fords"));
  std::set<std::string> home;
  ListTree(game.Home(), "", &home);
  for (const char* name : {"..", "a\\b", "a/b", "C:x", "..\\..\\x", ""}) {
    SCOPED_TRACE(name);
    SaveAs(name);
    if (name[0]) EXPECT_EQ(BoxText(), Text("[BADMAPNAME]"));
    cMessageBoxMenu::GetInstance()->Close();
    cSaveMapMenu::GetInstance()->Close();
    ASSERT_TRUE(game.RunFrames(1));
    std::set<std::string> now;
    ListTree(game.Home(), "", &now);
    EXPECT_EQ(now, home);
  }

  // Escape keeps a typed name for the next save; cancel puts back the name it opened with.
  const std::string edited = cSaveMapMenu::EditedName();
  cSaveMapMenu* save = cSaveMapMenu::GetInstance();
  save->Open(-1, -1);
  save->FindWidget("filename_box")->SetText("Typed");
  save->OnKey(27);
  EXPECT_EQ(cSaveMapMenu::EditedName(), "Typed");
  save->Open(-1, -1);
  save->FindWidget("filename_box")->SetText("Other");
  save->OnClick(0, 0, 0);
  EXPECT_EQ(cSaveMapMenu::EditedName(), "Typed");
  cSaveMapMenu::SetEditedName(edited.c_str());

  // Previews on the load screen leave the name of the map being edited as it was.
  cLevelEditorMenu::GetInstance()->Close();
  cLoadMapMenu* load = cLoadMapMenu::GetInstance();
  load->Show(false);
  load->OnListSel(20, 0);
  load->OnKey(27);
  EXPECT_EQ(cSaveMapMenu::EditedName(), edited);
  EXPECT_EQ(cMapSystem::GetInstance()->m_width, 120) << "the edited map stays";
}

}  // namespace QM_FILE_LOCAL

#endif
