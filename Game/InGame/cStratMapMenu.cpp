/*
 * Pointer events on the pad arrive through the screen's mouse handlers, which drop those of other
 * widgets and pass the rest to OnPad as pad actions. OnPad turns the point into a world position
 * and a cell, then centres the camera, feeds a command that waits for a cell, or orders the
 * selection there. One file-level flag, set by a left press and cleared by the release, decides
 * whether pointer moves drag the camera. Rebuild swaps the screen's description to suit the run
 * mode, and the hit tests at the end tell whether a point lies on the screen or its pad.
 */
#include "Game/InGame/cStratMapMenu.h"

#include <new>

#include "Engine/ar3d/View.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cDialog.h"
#include "Framework/Widgets/cPad.h"
#include "Game/Hud/cInGameMenu.h"
#include "Game/InGame/InGameWidgets.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Input/cInputHandler.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

bool s_PadDragging = false;

const char* const kGameScreen = "Assets\\Screens\\StratMapMenu.xml";
const char* const kEditorScreen = "Assets\\Screens\\StratMapMenuEditor.xml";
constexpr float kCell = 60.0f;

// In mode 5 the next cell becomes the target of an order, in mode 6 a rally point of the selected
// building; OnPad handles both.
bool WaitsForCell(int32_t actionMode) { return actionMode == 5 || actionMode == 6; }

}  // namespace

// The editor's description is only the starting one; Rebuild replaces it according to the run
// mode.
cStratMapMenu::cStratMapMenu() : cVorlMenu(kEditorScreen) {}

cStratMapMenu::~cStratMapMenu() = default;

const char* cStratMapMenu::ScreenFileForMode(int32_t mode) {
  switch (mode) {
    case ORVMain::MODE_GAME:
    case ORVMain::MODE_LOADING_GAME:
    case ORVMain::MODE_CLOSING_GAME: return kGameScreen;
    default: return kEditorScreen;
  }
}

bool cStratMapMenu::IsPadDragging() { return s_PadDragging; }

bool cStratMapMenu::Rebuild() {
  Unload();
  const int32_t mode = cGameMode::Get().GetRunMode();
  if (Load(ScreenFileForMode(mode)) != 0) return false;
  if (mode == ORVMain::MODE_GAME || mode == ORVMain::MODE_LOADING_GAME || mode == ORVMain::MODE_CLOSING_GAME) {
    // The picture is set on the newly loaded widgets, so this has to follow each Load.
    ingame::SetIcon(this, "icon_stratbox", ingame::LocalSideIsDemon() ? "img_stratmapbg_d" : "img_stratmapbg_h");
  }
  Open(-1, -1);
  return true;
}

int16_t cStratMapMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source != kMenuButton) return 0;
  cInGameMenu::Toggle();
  return 0;
}

int16_t cStratMapMenu::OnOpen() { return 0; }

// The pad's events come through the screen's mouse handlers with the pad's id.
int16_t cStratMapMenu::OnLBtn(int32_t source, int16_t x, int16_t y, int16_t flag) {
  cPad* pad = dynamic_cast<cPad*>(Pad());
  // A nonzero flag marks the release of the button, zero the press.
  if (pad && source == pad->m_Id) OnPad(flag ? kPadLeftUp : kPadLeftDown, x, y);
  return 0;
}
int16_t cStratMapMenu::OnRBtn(int32_t source, int16_t x, int16_t y, int16_t flag) {
  cPad* pad = dynamic_cast<cPad*>(Pad());
  // Right releases are dropped, since a right click acts on the press alone.
  if (pad && source == pad->m_Id && !flag) OnPad(kPadRightDown, x, y);
  return 0;
}
int16_t cStratMapMenu::OnMouse(int32_t source, int16_t x, int16_t y, int16_t flag) {
  cPad* pad = dynamic_cast<cPad*>(Pad());
  if (pad && source == pad->m_Id && !flag) OnPad(kPadDrag, x, y);
  return 0;
}

cWindow* cStratMapMenu::Pad() { return FindWidget("strat_pad"); }

bool cStratMapMenu::PadToWorld(int16_t x, int16_t y, float* wx, float* wy) {
  cWindow* pad = Pad();
  const cMapSystem* map = cMapSystem::GetInstance();
  // On failure the outputs are left untouched. Otherwise the map's size is scaled by 60 units a
  // cell, so 100 by 80 cells span 6000 by 4800 world units.
  if (!pad || map->m_width <= 0 || map->m_height <= 0) return false;
  // The pad's events carry points of the pad itself.
  StratMap::ClickToWorld(x, y, map->m_width * kCell, map->m_height * kCell, 0.0f, 0.0f, pad->m_Width, pad->m_Height, wx,
                         wy);
  return true;
}

void cStratMapMenu::CountAction() { cStatisticsManager::AddStat(8, cGameMode::Get().GetLocalSide(), -1, -1, -1, 1); }

void cStratMapMenu::CentreCamera(float wx, float wy) {
  cInputHandler* input = cInputHandler::GetCurrent();
  if (!input) return;
  CameraParams camera;
  main_view.get_camera(&camera);
  // The camera's present target height is kept; the pad supplies only x and y.
  const float position[3] = {wx, wy, camera.target.z};
  // Measured by the view's centre line against the ground, the clicked spot lands in the middle
  // of the picture; the quick estimate takes the ground at one fixed height and, on higher
  // ground or a flatter view, puts the spot far above the middle. It stays for a view whose
  // centre sees no ground.
  input->m_movePending = 0;
  input->LookAtExact(position);
  // The flag was cleared just before, so if it is still zero the exact method found no ground.
  // Without the clearing, a move left pending earlier would pass for success and the estimate
  // would be skipped.
  if (!input->m_movePending) input->LookAt(position);
}

void cStratMapMenu::OnPad(int32_t action, int16_t x, int16_t y) {
  // Handled before the point is converted, so the drag ends even when there is no map to convert
  // it with.
  if (action == kPadLeftUp) {
    s_PadDragging = false;
    return;
  }
  if (action != kPadLeftDown && action != kPadRightDown && action != kPadDrag) return;
  float wx = 0.0f, wy = 0.0f;
  if (!PadToWorld(x, y, &wx, &wy)) return;
  const int32_t mode = cGameMode::Get().GetRunMode();
  const bool inGame =
      mode != ORVMain::MODE_FRONT_END && mode != ORVMain::MODE_EDITOR && mode != ORVMain::MODE_LOADING_EDITOR;
  // The division is cut to a whole cell: world x 150 gives 2.5 and so cell 2.
  const int16_t cellX = static_cast<int16_t>(wx / kCell), cellY = static_cast<int16_t>(wy / kCell);

  if (action == kPadDrag) {
    // Only a drag that began with a left press on the pad moves the camera.
    if (s_PadDragging) CentreCamera(wx, wy);
    return;
  }

  if (action == kPadLeftDown) {
    if (inGame) CountAction();
    // Set before the waiting command is looked at, so a press that supplies a cell also starts a
    // drag, and moving on with the button held centres the camera.
    s_PadDragging = true;
    if (mode == ORVMain::MODE_GAME) {
      cGameInputHandler* input = cGameInputHandler::GetInstance();
      const cMapSystem* map = cMapSystem::GetInstance();
      // A point with no grid cell falls through to centring the camera and leaves the command
      // armed.
      if (WaitsForCell(input->m_mode) && map->GetGridAtWorldPos(static_cast<int16_t>(wx), static_cast<int16_t>(wy))) {
        if (input->m_mode == 5) {
          input->OrderToCell(cellX, cellY);
        } else {
          cBuildingInstance* building = dynamic_cast<cBuildingInstance*>(
              cActiveObjectInstanceManager::GetInstance()->GetObject(map->m_selectedBuilding));
          // If the selected object is gone or is no building, no point is added, yet the command
          // is still used up unless Shift is held.
          if (building) building->AddRallyPoint(GridPos(cellX, cellY));
        }
        // Shift keeps the command armed for further cells.
        if (!InputState::IsShiftDown()) input->m_mode = 0;
        return;
      }
    }
    CentreCamera(wx, wy);
    return;
  }

  // Right press.
  if (mode == ORVMain::MODE_GAME) {
    cGameInputHandler* input = cGameInputHandler::GetInstance();
    if (WaitsForCell(input->m_mode)) {
      // With a command waiting, a right press only cancels it and gives no order.
      input->m_mode = 0;
      return;
    }
  }
  if (mode == ORVMain::MODE_EDITOR || mode == ORVMain::MODE_FRONT_END || mode == ORVMain::MODE_LOADING_EDITOR) return;
  CountAction();
  cGameInputHandler::GetInstance()->OrderToCell(cellX, cellY);
}

// The right and bottom edges are outside: at x 100 with width 50, the points 100 to 149 are in.
// The frame's position counts when there is a frame, the screen's own otherwise.
bool cStratMapMenu::IsPointInside(int16_t px, int16_t py) const {
  const int x = m_Frame ? m_Frame->m_X : m_X;
  const int y = m_Frame ? m_Frame->m_Y : m_Y;
  return x <= px && px < x + m_Width && y <= py && py < y + m_Height;
}

bool cStratMapMenu::IsPointOverPad(int16_t px, int16_t py) {
  cWindow* pad = Pad();
  if (!pad) return false;
  // The pad's position is relative to the screen, so with the frame at 20 and the pad at 8 its
  // left edge is at 28.
  const int x = (m_Frame ? m_Frame->m_X : m_X) + pad->m_X;
  const int y = (m_Frame ? m_Frame->m_Y : m_Y) + pad->m_Y;
  return x <= px && px < x + pad->m_Width && y <= py && py < y + pad->m_Height;
}

bool cStratMapMenu::IsMouseInside() const {
  cInputHandler* input = cInputHandler::GetCurrent();
  return input && IsPointInside(input->m_mouseX, input->m_mouseY);
}

bool cStratMapMenu::IsMouseOverPad() {
  cInputHandler* input = cInputHandler::GetCurrent();
  return input && IsPointOverPad(input->m_mouseX, input->m_mouseY);
}
