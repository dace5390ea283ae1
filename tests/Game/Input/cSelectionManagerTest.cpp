// The selection manager over armies standing with their actors on a flat map under the main
// view: the drag box and its weights, what it never takes, the turned box, the lock, the
// selected object, the markers, and the move points with their flags.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <set>

#include "SelectionFixture.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/SceneObject.h"
#include "Framework/Core/RootWindow.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/GameData/cArmy.h"
#include "Game/Hud/cAttachedPanel.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cHealthBar.h"
#include "Game/Input/MovePointFlag.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"

#ifdef QM_GAME_DIR
namespace QM_FILE_LOCAL {

// Type ids used throughout: the small army is the default of At, and the large one has m_large
// set, which the weight test relies on.
const int16_t kSmall = 1, kLarge = 5, kCity = 2020;

// Armies are placed with At, the drag or the selection is changed, and Update then carries out the
// frame's work. The expectations read the selection list, the markers and the move points, all
// held by singletons or static calls, so tests that change such state put it back where it would
// matter.
class SelectionManagerTest : public SelectionFixture {
protected:
  static cArmyInstance* At(int16_t side, int x, int y, int16_t type = kSmall) {
    cArmyInstance* army = MakeArmy(side, 0, type);
    EXPECT_TRUE(army && army->PlaceAtCell(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), 1));
    return army;
  }
  // A drag from one world point to another, carried on for one frame.
  static void Drag(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    cSelectionManager::SetDragStart(x0, y0);
    cSelectionManager::SetDragEnd(x1, y1);
    // The two setters only record the points; the armies are chosen here.
    cSelectionManager::Update();
  }
  // Far wider than the cells used, because armies are tested at their projection from the eye to
  // the ground, which moves a raised one away from the point below it.
  static void DragOverAll() { Drag(-5000, -5000, 9000, 9000); }
  // A set, so expectations do not depend on the order of the list. It would also hide an object
  // listed twice.
  static std::set<cMapObjectActiveInstance*> Selected() {
    std::set<cMapObjectActiveInstance*> out;
    cListIterator it;
    it.Init(cListManager::LIST_SELECTION, 7, -1);
    for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) out.insert(o);
    return out;
  }
  // The orders lead to the cells (20, 40), (23, 40), (26, 40) and so on, and the move point tests
  // look for these x values. The list takes ownership of each order.
  static void GiveOrders(cArmyInstance* army, int count, bool repeat) {
    for (int i = 0; i < count; ++i)
      army->m_orders.Append(std::make_unique<cMoveOrder>(GridPos(static_cast<int16_t>(20 + 3 * i), 40)));
    army->m_orders.m_repeat = repeat ? 1 : 0;
  }
  // Counts only the flags shown as HUD panels. A point whose flag is a model has flagActor set
  // instead and adds nothing here.
  static int HudFlags() {
    int flags = 0;
    for (int16_t i = 0; i < cSelectionManager::GetMovePointCount(); ++i)
      flags += cSelectionManager::MovePointAt(i)->flagPanel != nullptr;
    return flags;
  }
};

TEST_F(SelectionManagerTest, TheDragBoxReplacesTheSelectionAddsWithShiftAndClearsABuildingFirst) {
  cArmyInstance* west = At(0, 10, 30);
  cArmyInstance* east = At(0, 45, 30);
  // Both sides have to be at least 5 units long, in either direction: 900 by 4 is still no drag,
  // while -5 by -5 is one.
  const struct {
    int16_t dx, dy;
    bool dragging;
  } sizes[] = {{4, 900, false}, {900, 4, false}, {-4, 900, false}, {5, 5, true}, {-5, -5, true}};
  for (const auto& s : sizes) {
    cSelectionManager::SetDragStart(600, 1800);
    cSelectionManager::SetDragEnd(static_cast<int16_t>(600 + s.dx), static_cast<int16_t>(1800 + s.dy));
    EXPECT_EQ(cSelectionManager::IsDragSelecting(), s.dragging) << s.dx << " " << s.dy;
  }
  Drag(600, -5000, 604, 9000);
  EXPECT_TRUE(Selected().empty()) << "a box of 4 units in one direction selects nothing";

  // The boxes differ in x only: cell 10 lies near 600 and cell 45 near 2700, and the y range
  // covers everything.
  Drag(0, -5000, 1500, 9000);
  EXPECT_EQ(Selected(), (std::set<cMapObjectActiveInstance*>{west}));
  cSelectionManager::SetDragEnd(1500, 9000);
  cSelectionManager::SetDragStart(2100, -5000);
  cSelectionManager::SetDragEnd(3600, 9000);
  cSelectionManager::Update();
  EXPECT_EQ(Selected(), (std::set<cMapObjectActiveInstance*>{east})) << "without Shift the box replaces";
  // The key stays down for the rest of the test, so every later drag is an adding one.
  g_KeyState[KEY_LSHIFT] = 1;
  Drag(0, -5000, 1500, 9000);
  EXPECT_EQ(Selected(), (std::set<cMapObjectActiveInstance*>{west, east})) << "with Shift it adds";

  cBuildingInstance* city = Table()->CreateCity(kCity, 0, 1);
  ASSERT_TRUE(city && city->Select());
  // Shift is still held, yet only the army in the box remains: nothing from before the building
  // was selected comes back.
  Drag(0, -5000, 1500, 9000);
  EXPECT_EQ(Selected(), (std::set<cMapObjectActiveInstance*>{west})) << "a selected building is let go first";
  EXPECT_EQ(cMapSystem::GetInstance()->m_selectedBuilding, -1);

  // A camera gesture abandons the drag.
  cGameInputHandler::GetInstance()->m_rotating = 1;
  // This box lies over the eastern army and Shift is down, so an ordinary drag would have added
  // it. The selection has to stay as it was.
  Drag(2100, -5000, 3600, 9000);
  EXPECT_FALSE(cSelectionManager::IsDragSelecting());
  EXPECT_EQ(Selected(), (std::set<cMapObjectActiveInstance*>{west}));
  cGameInputHandler::GetInstance()->m_rotating = 0;
}

TEST_F(SelectionManagerTest, LargeArmiesWeighFourAndGoFirst) {
  // Forty large armies stand in rows of ten, and twenty small ones in a row below them, all inside
  // the box.
  for (int i = 0; i < 40; ++i) At(0, 4 + 5 * (i % 10), 4 + 5 * (i / 10), kLarge);
  for (int i = 0; i < 20; ++i) At(0, 4 + 2 * i, 30);
  DragOverAll();
  int large = 0, other = 0;
  for (cMapObjectActiveInstance* o : Selected())
    (static_cast<cArmyInstance*>(o)->ArmyType()->m_large ? large : other)++;
  // Each large army takes 4 of the 128 places, so 32 * 4 = 128 fills the box. Eight large ones are
  // left out, and no place remains for a small one.
  EXPECT_EQ(large, 32);
  EXPECT_EQ(other, 0);
}

TEST_F(SelectionManagerTest, TheBoxTakesAtMostOneHundredAndTwentyEightSmallArmies) {
  // 200 armies in rows of 25, each with a weight of 1, so that the limit is passed by 72.
  for (int i = 0; i < 200; ++i) At(0, 2 + 2 * (i % 25), 2 + 2 * (i / 25));
  DragOverAll();
  EXPECT_EQ(Selected().size(), 128u);
}

TEST_F(SelectionManagerTest, TheBoxTakesOnlyTheLocalSidesLivingSelectableArmies) {
  cArmyInstance* mine = At(0, 10, 10);
  At(1, 14, 10);                    // another side's
  // The army is placed first and marked afterwards, so it still stands on the map inside the box
  // and only its flag keeps it out.
  At(0, 18, 10)->m_alive = 0;       // dead
  At(0, 22, 10)->m_selectable = 0;  // locked by a script
  // The box covers the city and the chest as well; a drag takes neither.
  Table()->CreateCity(kCity, 0, 1)->PlaceAt(30, 30);
  Table()->CreateChest(2090, 8, 1)->PlaceAt(40, 40);
  DragOverAll();
  EXPECT_EQ(Selected(), (std::set<cMapObjectActiveInstance*>{mine}));
}

TEST_F(SelectionManagerTest, TheBoxIsAxisAlignedNearARightAngleAndTurnedElsewhere) {
  cSelectionManager* s = cSelectionManager::GetInstance();
  const float degree = 0.017453292f;
  // The angle counts by its distance from the nearest multiple of 90 degrees: 91 is 1 away and 182
  // is 2 away, so both stay aligned, while 3 and -3 turn the box. The limit lies between 2 and 3
  // degrees.
  const struct {
    float degrees;
    bool turned;
  } cases[] = {{0, false}, {1, false},  {2, false},   {3, true},  {45, true},
               {-3, true}, {91, false}, {182, false}, {-1, false}};
  s->SetDragStart(0, 0);
  s->SetDragEnd(1000, 0);
  for (const auto& c : cases) {
    s->ComputeDragCorners(c.degrees * degree * 1.0001f);
    EXPECT_EQ(s->m_boxTurned != 0, c.turned) << c.degrees;
  }
  // At 45 degrees a box from (0, 0) to (1000, 0) is the square standing on that diagonal.
  s->ComputeDragCorners(45 * degree * 1.0001f);
  // Corners 0 and 3 are the drag points themselves. The diagonal is 1000 long, so the other two
  // lie at its middle, 500 to either side.
  const int16_t expected[4][2] = {{0, 0}, {500, -500}, {500, 500}, {1000, 0}};
  for (int i = 0; i < 4; ++i) {
    // Corners are compared as whole units, so a rounding step of 1 is allowed.
    EXPECT_NEAR(s->m_corners[i][0], expected[i][0], 1) << i;
    EXPECT_NEAR(s->m_corners[i][1], expected[i][1], 1) << i;
  }
}

TEST_F(SelectionManagerTest, AnArmyProjectsFromTheEyeToTheGroundAndNeverFromAboveIt) {
  const float eye[3] = {0.0f, 0.0f, 1000.0f};
  int16_t x = 0, y = 0;
  // The point is halfway down from the eye, so the line reaches the ground at 1000 / (1000 - 500)
  // = 2 times its offset: (100, 50) becomes (200, 100).
  const float below[3] = {100.0f, 50.0f, 500.0f};
  ASSERT_TRUE(cSelectionManager::ProjectToGround(eye, below, &x, &y));
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
  // At the eye's own height the division would be by zero, and above it the line never comes down
  // in front of the eye. Both are refused.
  for (float z : {1000.0f, 1500.0f}) {
    const float level[3] = {100.0f, 50.0f, z};
    EXPECT_FALSE(cSelectionManager::ProjectToGround(eye, level, &x, &y)) << z;
  }
  // One unit below the eye the factor is 1000, so 30000 becomes 30 million, far outside 16 bits. A
  // wrapped value could land inside a drag box.
  const float far[3] = {30000.0f, -30000.0f, 999.0f};
  ASSERT_TRUE(cSelectionManager::ProjectToGround(eye, far, &x, &y));
  EXPECT_EQ(x, INT16_MAX) << "clamped, never wrapped";
  EXPECT_EQ(y, INT16_MIN);
}

TEST_F(SelectionManagerTest, WhileScriptsLockTheSelectionNothingClearsItAndNothingJoinsIt) {
  cArmyInstance* a = At(0, 10, 10);
  cArmyInstance* b = At(0, 14, 10);
  ASSERT_TRUE(a->Select());
  // The move point is there to show that a locked ClearSelection leaves the points alone along
  // with the armies.
  cSelectionManager::SetFirstMovePoint(GridPos(5, 5));
  cListManager::SetAllowsSelectionChanges(0);
  EXPECT_FALSE(cSelectionManager::AllowsChanges());
  cSelectionManager::ClearSelection();
  EXPECT_EQ(Selected(), (std::set<cMapObjectActiveInstance*>{a}));
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 1);
  EXPECT_FALSE(b->Select()) << "a click adds nothing";
  // Unlocked again, the same call empties both the selection and the points.
  cListManager::SetAllowsSelectionChanges(1);
  cSelectionManager::ClearSelection();
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 0);
}

TEST_F(SelectionManagerTest, TheSelectedObjectIsTheBuildingElseTheArmySelectedLast) {
  EXPECT_EQ(cSelectionManager::GetSelectedObject(), nullptr);
  cArmyInstance* a = At(0, 10, 10);
  cArmyInstance* b = At(0, 14, 10);
  a->Select();
  b->Select();
  EXPECT_EQ(cSelectionManager::GetSelectedObject(), b);
  cBuildingInstance* city = Table()->CreateCity(kCity, 0, 1);
  // Set directly and not through Select, so that both armies stay in the list while a building is
  // named.
  cMapSystem::GetInstance()->m_selectedBuilding = static_cast<int16_t>(city->m_id);
  EXPECT_EQ(cSelectionManager::GetSelectedObject(), city) << "the building even with armies in the list";
  cMapSystem::GetInstance()->m_selectedBuilding = 30000;
  // The result is null even though army b is still selected: a building number that finds nothing
  // does not fall back to the armies.
  EXPECT_EQ(cSelectionManager::GetSelectedObject(), nullptr) << "an empty slot names nothing";
}

TEST_F(SelectionManagerTest, MarkersFollowTheSelectionAndTheHoverAndARingKindFollowsTheSide) {
  cArmyInstance* mine = At(0, 10, 10);
  cArmyInstance* theirs = At(1, 14, 10);
  mine->Select();
  theirs->HoverOn();
  EXPECT_EQ(cSelectionManager::GetMarkerCount(), 0) << "markers come with the next update";
  cSelectionManager::Update();
  EXPECT_EQ(cSelectionManager::GetMarkerCount(), 2);
  const SelectionMarker* own = cSelectionManager::FindMarker(mine->m_id);
  const SelectionMarker* hover = cSelectionManager::FindMarker(theirs->m_id);
  ASSERT_TRUE(own && hover);
  // The expected class comes from the marker's own size, so the test does not depend on how large
  // the model is. The kind is the class plus 3 for a hover plus 6 for another side: a hovered
  // foreign object of size 150 would give 1 + 3 + 6 = 10.
  const int16_t sizeClass = own->size < 100 ? 0 : (own->size < 300 ? 1 : 2);
  EXPECT_EQ(own->ringKind, sizeClass);
  EXPECT_EQ(own->hover, 0);
  // Flag 0 tells that the object has its selection marker and flag 1 its hover marker.
  EXPECT_EQ(mine->m_markerFlags[0], 1);
  EXPECT_EQ(hover->ringKind, sizeClass + 6 + 3) << "another side's, hovered";
  EXPECT_EQ(theirs->m_markerFlags[1], 1);

  mine->ChangeSide(1, 0, 0);
  // Without this the next Update would drop the army from the selection before its ring kind could
  // be checked.
  mine->m_actor->shown = 1;  // in sight, though no longer the player's
  ASSERT_TRUE(mine->Select()) << "the change let it go; the player takes it again";
  cSelectionManager::Update();
  ASSERT_NE(cSelectionManager::FindMarker(mine->m_id), nullptr);
  // Selected and not hovered, so the 6 for another side is added without the 3.
  EXPECT_EQ(cSelectionManager::FindMarker(mine->m_id)->ringKind, sizeClass + 6) << "rebuilt for the new side";

  theirs->HoverOff();
  mine->m_actor->shown = 0;  // hidden by the fog: it leaves the selection
  // One Update does it all: it lets the hidden army go, removes both markers and clears the flags
  // kept on the objects.
  cSelectionManager::Update();
  EXPECT_EQ(mine->m_selected, 0);
  EXPECT_EQ(cSelectionManager::GetMarkerCount(), 0);
  EXPECT_EQ(mine->m_markerFlags[0], 0);
  EXPECT_EQ(theirs->m_markerFlags[1], 0);
}

TEST_F(SelectionManagerTest, ARepeatingRouteShowsItsFlagsAndLosesNoneWhileASecondArmyJoins) {
  cArmyInstance* patrol = At(0, 10, 10);
  GiveOrders(patrol, 3, false);
  patrol->Select();
  cSelectionManager::Update();
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 0) << "without repeat, no route to show";
  cSelectionManager::ClearSelection();

  // Repeat is the only thing changed since the first half, so the points that appear now come from
  // it.
  patrol->m_orders.m_repeat = 1;
  patrol->Select();
  cSelectionManager::Update();
  ASSERT_EQ(cSelectionManager::GetMovePointCount(), 3);
  EXPECT_EQ(HudFlags(), 3) << "no flag model in this folder: HUD flags";
  // The second order's cell, 20 + 3 * 1. An index past the last point gives x = -1, as the next
  // check shows.
  EXPECT_EQ(cSelectionManager::GetMovePoint(1).x, 23);
  EXPECT_EQ(cSelectionManager::GetMovePoint(3).x, -1);
  MovePointFlag* flag = cSelectionManager::MovePointAt(0)->flagPanel;
  EXPECT_EQ(flag->m_image->m_visible, 0) << "invisible until the HUD's first update places it";
  // A new flag has no place on the screen yet; showing it before this call would let it appear at
  // a wrong spot for a frame.
  cFloatingManager::GetInstance()->Update(1000);
  EXPECT_EQ(flag->m_image->m_visible, 1);

  At(0, 14, 10)->Select();
  cSelectionManager::Update();
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 3) << "two selected keep the points";
  cSelectionManager::ClearSelection();
  // The points are already gone with ClearSelection; the Update shows that they are not built
  // again from the patrol's route.
  cSelectionManager::Update();
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 0);
  EXPECT_EQ(cFloatingManager::GetInstance()->PanelCount(), cHealthBar::Count())
      << "the flags went with their points; the marked armies' health bars stay with them";
}

TEST_F(SelectionManagerTest, WaypointsGoFromTheFrontAsTheOrdersAreCarriedOut) {
  cArmyInstance* army = At(0, 10, 10);
  GiveOrders(army, 4, false);
  army->Select();
  // The points are set by hand to the cells of the four orders, because Update shows no route for
  // orders without repeat.
  cSelectionManager::SetFirstMovePoint(GridPos(20, 40));
  for (int16_t i = 1; i < 4; ++i) cSelectionManager::AddMovePoint(GridPos(static_cast<int16_t>(20 + 3 * i), 40));
  cSelectionManager::CreateMovePointFlags();
  cSelectionManager::Update();
  // Four points and four orders agree, so nothing is taken away.
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 4);
  // Stands in for a finished order. With three orders left against four points, Update removes one
  // point from the front, and its flag with it.
  army->m_orders.RemoveAt(0);
  cSelectionManager::Update();
  ASSERT_EQ(cSelectionManager::GetMovePointCount(), 3);
  EXPECT_EQ(cSelectionManager::GetMovePoint(0).x, 23) << "the first point went";
  EXPECT_EQ(HudFlags(), 3);
  // Only the indices 0 to 2 exist here, so the call has to leave all three points in place.
  cSelectionManager::RemoveMovePoint(7);  // ignored
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 3);
}

TEST_F(SelectionManagerTest, ABuildingsRallyPointsAreShownAndRebuiltWhenOneIsAdded) {
  cBuildingInstance* city = Table()->CreateCity(kCity, 0, 1);
  ASSERT_TRUE(city->PlaceAt(30, 30));
  city->m_rallyPoints = {GridPos(20, 20), GridPos(22, 20)};
  ASSERT_TRUE(city->Select());
  cSelectionManager::Update();
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 2);
  EXPECT_EQ(HudFlags(), 2);
  // The list grows while the building stays selected, and the next Update notices it without a new
  // Select. Three flags, not five, show that the first two were replaced or kept and not doubled.
  city->m_rallyPoints.push_back(GridPos(24, 20));
  cSelectionManager::Update();
  EXPECT_EQ(cSelectionManager::GetMovePointCount(), 3);
  EXPECT_EQ(cSelectionManager::GetMovePoint(2).x, 24);
  EXPECT_EQ(HudFlags(), 3);
}

// The flag model follows the local side's race and needs its own file; the model of another race
// beside it does not stand in.
TEST_F(SelectionManagerTest, FlagsAreModelsOfTheLocalRaceAndFaceOneWayAsTheCameraTurns) {
  // A folder of our own in place of the game's: a demo unit's model and animations under the
  // flag's names.
  ASSERT_EQ(unlink("Assets/Ardune"), 0);
  ASSERT_EQ(mkdir("Assets/Ardune", 0755), 0);
  ASSERT_EQ(mkdir("Assets/Ardune/Flag", 0755), 0);
  const std::string models = std::string(QM_GAME_DIR) + "/Assets/Models/Fenwardens/";
  // Race 0 goes with Flagh and race 1 with Flagd. The two cases that cross them leave only the
  // other race's model in the folder and expect none to be used.
  const struct {
    int32_t race;
    const char* file;
    bool model;
  } cases[] = {{1, "Flagh", false}, {0, "Flagh", true}, {1, "Flagd", true}, {0, "Flagd", false}};
  cArmyInstance* army = At(0, 10, 10);
  // Repeat is on, so selecting this army shows its three points in every round.
  GiveOrders(army, 3, true);
  // Scenes for the map's sectors, which the flags stand in.
  std::vector<std::unique_ptr<SceneObject>> scenes;
  cMapSystem* map = cMapSystem::GetInstance();
  for (int16_t i = 0; i < cMapSystem::kMaxSectors; ++i)
    if (cMapSector* sector = cMapSector::At(map, i)) {
      // The vector owns the scenes, and the sectors hold plain pointers to them.
      scenes.emplace_back(new SceneObject());
      sector->m_sceneObject = scenes.back().get();
    }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " race " + std::to_string(c.race));
    const std::string base = std::string("Assets/Ardune/Flag/") + c.file;
    // Both names are removed before each round, so only this round's file is there. In the first
    // round there is nothing to remove, and the results are ignored.
    for (const char* ext : {".AM1", ".AM2", ".AM3"}) unlink(("Assets/Ardune/Flag/Flagh" + std::string(ext)).c_str());
    for (const char* ext : {".AM1", ".AM2", ".AM3"}) unlink(("Assets/Ardune/Flag/Flagd" + std::string(ext)).c_str());
    ASSERT_EQ(symlink((models + "fen_spearman.AM1").c_str(), (base + ".AM1").c_str()), 0);
    ASSERT_EQ(symlink((models + "fen_spearman_anims.AM2").c_str(), (base + ".AM2").c_str()), 0);
    ASSERT_EQ(symlink((models + "fen_spearman_anims.AM3").c_str(), (base + ".AM3").c_str()), 0);
    // The files changed under the same paths, so remembered lookups have to go before the model is
    // loaded.
    win32::ClearPathCache();
    // The order matters: the old manager goes with its flag model, the side gets its race, and
    // only then does StartLevel choose the model by that race.
    cSelectionManager::DestroyInstance();
    MakeSide(0, c.race);
    cSelectionManager::StartLevel();
    EXPECT_EQ(cSelectionManager::FlagModel() != nullptr, c.model);

    army->Select();
    cSelectionManager::Update();
    ASSERT_EQ(cSelectionManager::GetMovePointCount(), 3);
    // Every point has a flag either way: without a model all three are HUD panels, with one none
    // is.
    EXPECT_EQ(HudFlags(), c.model ? 0 : 3);
    if (c.model) {
      for (const float heading : {0.0f, 1.0f}) {
        CameraParams camera;
        main_view.get_camera(&camera);
        camera.heading = heading;
        main_view.set_camera(&camera);
        // The flags are turned in Update, so a new camera heading shows only after it.
        cSelectionManager::Update();
        for (int16_t i = 0; i < 3; ++i) {
          const Actor* flag = cSelectionManager::MovePointAt(i)->flagActor;
          ASSERT_NE(flag, nullptr);
          // A flag keeps three quarters of a turn from the camera's heading: 4.712 at heading 0
          // and 5.712 at heading 1.
          EXPECT_NEAR(flag->get_heading(), heading + 3.0f * 3.14159265f / 2.0f, 1e-4) << i;
        }
      }
    }
    // Deselected, the points and their flags go, each once.
    cSelectionManager::ClearSelection();
    EXPECT_EQ(cSelectionManager::GetMovePointCount(), 0);
  }
  // The scenes are freed when the test ends, while the map lives on; its sectors must not keep
  // pointing at them.
  for (int16_t i = 0; i < cMapSystem::kMaxSectors; ++i)
    if (cMapSector* sector = cMapSector::At(map, i)) sector->m_sceneObject = nullptr;
}

// OnClose deletes the panel, so a panel that will be closed must have no other owner. The test
// below keeps its panel in a unique_ptr and never closes it.
class FollowingPanel : public cAttachedPanel {
public:
  using cAttachedPanel::cAttachedPanel;
  void OnClose() override { delete this; }
};

// Ids run to 99999: a marker and an attached panel keep all 32 bits and look the object up at
// every use, so an object above 32767 is found and a gone one is let go.
TEST_F(SelectionManagerTest, MarkersAndAttachedPanelsFindObjectsAboveSixteenBits) {
  cArmyInstance* high = Table()->CreateArmy(kSmall, 0, 70001);
  ASSERT_NE(high, nullptr);
  ASSERT_TRUE(high->PlaceAtCell(GridPos(20, 20), 1));
  high->Select();
  cSelectionManager::Update();
  ASSERT_NE(cSelectionManager::FindMarker(70001), nullptr);
  // 70001 & 0xFFFF is 4465. A marker that kept only 16 bits would be found under that number.
  EXPECT_EQ(cSelectionManager::FindMarker(70001 & 0xFFFF), nullptr);

  std::unique_ptr<FollowingPanel> panel(new FollowingPanel(40, 10, high, 0));
  EXPECT_EQ(panel->m_instanceId, 70001);
  float point[3];
  ASSERT_TRUE(panel->GetWorldPoint(point));
  D3DVECTOR at;
  high->m_actor->get_position(&at);
  // Compared for equality, since x and y are the actor's own position, taken without arithmetic.
  EXPECT_EQ(point[0], at.x);
  EXPECT_EQ(point[1], at.y);
  // The pointer high is invalid from here on. The panel finds this out by looking up its id, where
  // a kept pointer would still lead to the freed object.
  Table()->DeleteObject(70001);
  EXPECT_FALSE(panel->GetWorldPoint(point));
  EXPECT_EQ(panel->m_instanceId, kNoInstance) << "a gone object is let go";
  cSelectionManager::Update();
  EXPECT_EQ(cSelectionManager::GetMarkerCount(), 0);
}

// With the camera turned 45 degrees the box is a rectangle turned with it: an army inside the
// drag points' axis-aligned bounds but outside the turned box is left, one inside it is taken.
TEST_F(SelectionManagerTest, ATurnedBoxSelectsWhatLiesInsideItsTurnedSides) {
  CameraParams camera;
  main_view.get_camera(&camera);
  camera.heading = 0.7853982f;
  main_view.set_camera(&camera);
  // The eye is read from the camera's frame below, so the matrices must first take in the new
  // heading.
  main_view.update_matrices();
  cArmyInstance* centre = At(0, 30, 30);
  // Seen from the centre, the cell (32, 32) is about (120, 120) away. That is outside the drag
  // points' bounds of 100 in y, but inside the turned box, so an aligned box would miss it.
  cArmyInstance* inside = At(0, 32, 32);
  // About (-420, 60) from the centre. Across the sides of slope 1, x - y is -480, while the drag
  // points reach only from -400 to 400.
  At(0, 23, 31);  // within the drag points' bounds, outside the turned sides
  const D3DMATRIX& eyeFrame = *main_view.get_camera_frame()->get_world_matrix();
  // The fourth row of a Direct3D world matrix is the translation, here the eye's position.
  const float eye[3] = {eyeFrame._41, eyeFrame._42, eyeFrame._43};
  D3DVECTOR at;
  centre->m_actor->get_position(&at);
  const float point[3] = {at.x, at.y, at.z};
  int16_t px = 0, py = 0;
  // The drag is laid around the army's projected point, not its own position, because the box is
  // compared with projections.
  ASSERT_TRUE(cSelectionManager::ProjectToGround(eye, point, &px, &py));
  // The sides run at slopes -1 and 1 through (-500, -100) and (500, 100) from the centre.
  Drag(static_cast<int16_t>(px - 500), static_cast<int16_t>(py - 100), static_cast<int16_t>(px + 500),
       static_cast<int16_t>(py + 100));
  EXPECT_EQ(cSelectionManager::GetInstance()->m_boxTurned, 1);
  EXPECT_EQ(Selected(), (std::set<cMapObjectActiveInstance*>{centre, inside}));
}

}  // namespace QM_FILE_LOCAL
#endif
