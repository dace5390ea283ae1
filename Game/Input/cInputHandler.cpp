/*
 * Turns mouse buttons, motion, the wheel and control keys into camera drags, zoom and display
 * switches, and drives the frame update of camera, HUD and world. Button handlers record the
 * pointer and start or end a drag, with rotating and panning sharing SetDrag so that only one runs
 * at a time. UpdateFrame then works out the frame's time step, runs the camera steps from
 * FetchCamera to CommitCamera, and updates the other managers. GetCurrent picks the game or editor
 * handler by run mode. A saved camera returns through Load, and ApplyLoadedCamera must follow to
 * hand it to the view.
 */
#include "Game/Input/cInputHandler.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/ParticleEffect.h"
#include "Framework/Base/cFile.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/cVorlCursor.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/AI/cVisionMap.h"
#include "Game/Hud/cConversationPanel.h"
#include "Game/InGame/cVictorySceneManager.h"
#include "Game/Input/cEditorInputHandler.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/Rules/cMissileInstanceManager.h"
#include "Game/Rules/cParticleRenderer.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/LittleEndian.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Null means the system clock, timeGetTime; a test can put its own function here.
DWORD (*s_Clock)() = nullptr;

// Cheats are a single player's: in a multiplayer game they would let one machine part from the
// others (and from fairness).
bool CheatsOn() {
  if (CheatLevel == 0) return false;
  return !cGameMode::Get().IsMultiplayer();
}

bool EndSceneRunning() {
  return cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME && cVictorySceneManager::IsSceneRunning();
}

int32_t Pack(int16_t x, int16_t y) {
  // Each half goes through uint16_t so that a negative x cannot spread its sign bits into y: x =
  // -1, y = 2 packs to 0x0002ffff. The pair -1, -1 packs to -1, the value LockCursor takes as the
  // end of a drag.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

// The framework's cursor services, positions packed x low, y high in the 1024 x 768 virtual
// screen. While a camera drag holds the pointer, the framework draws the cursor frozen where
// the drag began (-1 ends that).
void LockCursor(int32_t packed) {
  if (packed == -1) {
    cVorlCursor::SetSoftwareCursor(false);
    return;
  }
  // The position is set before the software cursor is switched on, so it first appears where the
  // drag began.
  cVorlCursor::SetDrawnPosition(packed);
  cVorlCursor::SetSoftwareCursor(true);
}

void ShowHardwareCursor(bool hide) {
  // The argument is true to hide. Without a hardware cursor or a display device there is nothing
  // to switch.
  if (!cVorlCursor::s_HardwareCursor || !g_Vorl || !g_Vorl->m_Display || !g_Vorl->m_Display->m_Device) return;
  // A loading screen's hide outlasts a drag.
  const bool show = !hide && cVorlCursor::GetHideCount() == 0;
  g_Vorl->m_Display->m_Device->ShowCursor(show ? TRUE : FALSE);
}

void SetCursorPosition(int32_t packed) {
  // The casts back to int16_t restore the sign that Pack masked off.
  SetMousePositionXY(static_cast<int16_t>(packed & 0xffff), static_cast<int16_t>((packed >> 16) & 0xffff));
}

int16_t Abs16(int v) { return static_cast<int16_t>(v < 0 ? -v : v); }

// The slot of the application object's cursor table that each index 1..24 shows, in a game
// and elsewhere (where most targeting cursors make no sense and the main one stands in).
struct CursorChoice {
  int16_t game;
  int16_t other;
};
constexpr int16_t kMain = ORVMain::CURSOR_MAIN;
// Index 1 is element 0, so index 5 reads {7, kMain}: slot 7 in a game and the main cursor
// elsewhere.
const CursorChoice kCursorChoices[cInputHandler::kCursorCount] = {
    {0, 0},   {1, 1},      {3, kMain},  {4, 4},      {7, kMain},  {9, kMain}, {5, kMain}, {6, kMain},
    {8, 8},   {10, kMain}, {11, kMain}, {12, kMain}, {24, 24},    {15, 15},   {14, 14},   {13, 13},
    {16, 16}, {2, 2},      {20, kMain}, {21, kMain}, {22, kMain}, {17, 17},   {18, 18},   {23, kMain},
};

}  // namespace

DWORD cInputHandler::Now() { return s_Clock ? s_Clock() : timeGetTime(); }
void cInputHandler::SetClockForTesting(DWORD (*clock)()) { s_Clock = clock; }

cInputHandler* cInputHandler::GetCurrent(StoredFile loading) {
  switch (cGameMode::Get().GetRunMode()) {
    case ORVMain::MODE_EDITOR: return cEditorInputHandler::GetInstance();
    case ORVMain::MODE_GAME: return cGameInputHandler::GetInstance();
    case ORVMain::MODE_LOADING_GAME:
      // While a game loads there is a handler only if the source is a saved game; other loads give
      // null, as do the remaining run modes, so callers must check.
      return loading == StoredFile::kSavedGame ? cGameInputHandler::GetInstance() : nullptr;
    default: return nullptr;
  }
}

cVorlInputHandler* cInputHandler::CurrentForRouter() { return GetCurrent(); }

void cInputHandler::DestroyHandlers() {
  cGameInputHandler::DestroyInstance();
  cEditorInputHandler::DestroyInstance();
}

cInputHandler::cInputHandler() {
  m_camera.init();
  m_cursor = 0;  // so that the first choice below is carried out
  SetCursor(1);
  // SetCursor returns early while the application shows its waiting cursor and leaves m_cursor at
  // 0, so the index is set here as well.
  m_cursor = 1;
}

cInputHandler::~cInputHandler() { RemoveGhost(); }

// ---- Mouse ----

int16_t cInputHandler::OnLeftDown(int16_t x, int16_t y) {
  // Presses during a drag are dropped, so they neither move the recorded pointer nor count towards
  // a double click.
  if (m_rotating || m_panning) return 0;
  const DWORD now = Now();
  // A stored time of 0 means no first click is waiting. The unsigned subtraction stays right when
  // the millisecond clock wraps: from 0xfffffff0 to 0x10 gives 32.
  if (m_lastClickTime != 0 && now - m_lastClickTime < static_cast<DWORD>(kDoubleClickMs) &&
      Abs16(m_lastClickX - x) <= kDoubleClickSlop && Abs16(m_lastClickY - y) <= kDoubleClickSlop) {
    // Forgetting the time makes a third quick click the start of a new pair instead of a second
    // double click.
    m_lastClickTime = 0;
    m_doubleClick = 1;
  } else {
    m_lastClickTime = Now();
    m_lastClickX = x;
    m_lastClickY = y;
    m_doubleClick = 0;
  }
  // The state of the other button goes along, because holding both is what starts a pan.
  Press(x, y, kButtonLeft, InputState::s_RightHeld);
  return 0;
}

int16_t cInputHandler::OnRightDown(int16_t x, int16_t y) {
  if (m_rotating || m_panning) return 0;
  Press(x, y, kButtonRight, InputState::s_LeftHeld);
  return 0;
}

void cInputHandler::Press(int16_t x, int16_t y, int32_t button, bool otherHeld) {
  // Panning starts before the new position is stored, so its anchor is the pointer's last recorded
  // place. The end-of-game scene and an open conversation panel keep a pan from starting.
  if (otherHeld && !EndSceneRunning() && !cConversationPanel::IsShown()) SetPanning(true);
  m_mouseX = x;
  m_mouseY = y;
  m_buttonState = button;
}

int16_t cInputHandler::OnMiddleDown(int16_t x, int16_t y) {
  if (EndSceneRunning() || m_panning) return 0;
  // Stored before SetRotating, which takes the drag's anchor from these fields.
  m_mouseX = x;
  m_mouseY = y;
  m_buttonState = kButtonMiddle;
  SetRotating(true);
  return 0;
}

int16_t cInputHandler::OnMiddleUp(int16_t, int16_t) {
  m_buttonState = kButtonNone;
  // Harmless when no rotation runs, since SetDrag ends a drag only if its flag is set.
  SetRotating(false);
  return 0;
}

int16_t cInputHandler::OnLeftUp(int16_t, int16_t) {
  // A release of the left or right button does not disturb a rotation, which ends with the middle
  // button. A pan ends with the first of its two buttons to go up.
  if (m_rotating) return 0;
  m_buttonState = kButtonNone;
  SetPanning(false);
  return 0;
}

// The qualified name runs this class's version even if a derived handler has its own OnLeftUp.
int16_t cInputHandler::OnRightUp(int16_t x, int16_t y) { return cInputHandler::OnLeftUp(x, y); }

void cInputHandler::SetRotating(bool on) { SetDrag(on, &m_rotating, &m_rotateAnchorX, &m_rotateAnchorY); }

void cInputHandler::SetPanning(bool on) { SetDrag(on, &m_panning, &m_panAnchorX, &m_panAnchorY); }

// The flag and anchor passed in belong to one kind of drag, but starting looks at both flags, so a
// second drag cannot take over the frozen cursor.
void cInputHandler::SetDrag(bool on, uint8_t* flag, int16_t* anchorX, int16_t* anchorY) {
  if (on) {
    if (m_rotating || m_panning) return;
    *flag = 1;
    *anchorX = m_mouseX;
    *anchorY = m_mouseY;
    // A selection box in progress is given up, or it would go on following the pointer during the
    // camera drag.
    if (cSelectionManager::IsDragSelecting()) cSelectionManager::SetDragStart(-1, -1);
    LockCursor(Pack(m_mouseX, m_mouseY));
    ShowHardwareCursor(true);
  } else if (*flag) {
    *flag = 0;
    LockCursor(-1);
    ShowHardwareCursor(false);
    // The pointer goes back to the anchor, undoing the distance it travelled while the cursor was
    // drawn frozen. Each drag has its own anchor for this.
    SetCursorPosition(Pack(*anchorX, *anchorY));
  }
}

int16_t cInputHandler::OnMouseMove(int16_t x, int16_t y) {
  const int32_t mode = cGameMode::Get().GetRunMode();
  if (m_rotating && (mode == ORVMain::MODE_EDITOR || mode == ORVMain::MODE_GAME)) {
    // The step is taken from the old position, so it must be computed before m_mouseX and m_mouseY
    // are overwritten.
    int dx = static_cast<int16_t>(x - m_mouseX);
    const int dy = static_cast<int16_t>(y - m_mouseY);
    m_mouseX = x;
    m_mouseY = y;
    // Mostly vertical motion turns little.
    if (2 * std::abs(dx) < std::abs(dy))
      dx /= 6;
    else if (std::abs(dx) < std::abs(dy))
      dx /= 3;
    // The divisions above drop the remainder: 10 across and 30 down turns by 1, 10 across and 15
    // down by 3, and 5 across and 20 down by 0, which skips the call.
    if (dx != 0) Rotate(static_cast<float>(dx) * -0.45f, false);
  } else {
    m_mouseX = x;
    m_mouseY = y;
  }
  // Runs with or without a rotation, once the new position is stored.
  OnAfterMove();
  return 0;
}

int16_t cInputHandler::OnMouseWheel(int16_t, int16_t, int16_t delta) {
  Zoom(static_cast<float>(delta) * -7500.0f, false);
  return 0;
}

void cInputHandler::UpdateHudHover() {
  m_overHud = cFloatingManager::GetInstance()->OnMouse(m_mouseX, m_mouseY, m_buttonState) ? 1 : 0;
}

// ---- Keys ----

int16_t cInputHandler::OnKey(int16_t key) {
  if (key < KEY_CTRL_F || key > KEY_CTRL_Y) return 0;
  switch (key) {
    case KEY_CTRL_F:
      if (CheatsOn() && ORVMain::HasInstance()) {
        ORVMain* app = ORVMain::GetInstance();
        app->m_debugOverlay = app->m_debugOverlay ? 0 : 1;
      }
      break;
    // The path finder's displays, for developers: the selected armies' ways, the links between
    // the beacons in view, and (beside either) the cell under the mouse with its beacon.
    case KEY_CTRL_W:
      if (CheatsOn()) PathFinder::s_showPaths = !PathFinder::s_showPaths;
      break;
    case KEY_CTRL_J:
      if (CheatsOn()) PathFinder::s_showBeacons = !PathFinder::s_showBeacons;
      break;
    case KEY_CTRL_U:
      if (CheatsOn()) PathFinder::s_showCursor = !PathFinder::s_showCursor;
      break;
    case KEY_CTRL_O:
      if (CheatsOn()) {
        // The flag changes first, as the refreshes of sectors, objects and features after it are
        // to work from the new state.
        GlobalVisibilityMap::SetDisabled(GlobalVisibilityMap::IsDisabled() ? 0 : 1);
        GlobalVisibilityMap::RefreshAllSectors();
        cActiveObjectInstanceManager::GetInstance()->UpdateVisibilityAll();
        cFeatureInstanceManager::GetInstance()->UpdateVisibilityAll();
      }
      break;
    case KEY_CTRL_P:
      if (CheatsOn()) {
        // The list's own suspended state serves as the switch, and the renderer's visibility is
        // set to match it on either path.
        if (ParticleEffectList::is_suspended()) {
          ParticleEffectList::resume();
          cParticleRenderer::GetInstance()->SetAllVisible(true);
        } else {
          ParticleEffectList::suspend();
          cParticleRenderer::GetInstance()->SetAllVisible(false);
        }
      }
      break;
    case KEY_CTRL_Q: {
      cFloatingManager* hud = cFloatingManager::GetInstance();
      hud->m_hidden = !hud->m_hidden;
      // Set from m_hidden rather than toggled by itself, so the HUD and the display's widgets
      // cannot drift apart. No cheat level is needed, so the key works in multiplayer too.
      if (g_Vorl && g_Vorl->m_Display) g_Vorl->m_Display->m_DrawWidgets = !hud->m_hidden;
      break;
    }
    case KEY_CTRL_T:
      if (cOptionsMenu* menu = cOptionsMenu::GetInstance()) menu->Open(-1, -1);
      break;
    case KEY_CTRL_V:
      if (CheatsOn()) {
        // 512, 384 is the middle of the 1024 x 768 virtual screen; the shake is centred on the
        // cell found there.
        ScreenToGridFine(512, 384, &m_centreCellX, &m_centreCellY);
        AddCameraEpicenter(m_centreCellX, m_centreCellY, 1.0f, 2000.0f);
      }
      break;
    case KEY_CTRL_X:
      if (CheatsOn()) cVisionMap::SetFrozen(!cVisionMap::IsFrozen());
      break;
    case KEY_CTRL_Y:
      if (CheatsOn() && cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME &&
          (m_cameraMode == CAMERA_STRATEGIC || m_cameraMode == CAMERA_FIRST_PERSON)) {
        // The permission flips first and the camera then follows it. Testing the mode avoids
        // entering or leaving a view the camera is already in or out of.
        m_firstPersonAllowed = m_firstPersonAllowed ? 0 : 1;
        if (m_firstPersonAllowed) {
          cNotificationPanel::AddMessage("Enable First Person Camera", "");
          if (m_cameraMode == CAMERA_STRATEGIC) EnterFirstPerson();
        } else {
          cNotificationPanel::AddMessage("Disable First Person Camera", "");
          if (m_cameraMode == CAMERA_FIRST_PERSON) LeaveFirstPerson();
        }
      }
      break;
    default: break;
  }
  return 0;
}

// ---- Cursor ----

void cInputHandler::SetCursor(int32_t index) {
  // A request made while the waiting cursor is up is dropped, not kept for later.
  if (ORVMain::HasInstance() && ORVMain::GetInstance()->m_waitingCursor) return;
  // An open screen forces index 1. The comparison with the current cursor comes after it, so
  // repeated requests under a screen cost nothing.
  if (m_openScreens > 0) index = 1;
  if (index == m_cursor) return;
  // An index outside 1..kCursorCount is remembered but activates nothing, so the next valid index
  // counts as a change and is shown.
  m_cursor = index;
  if (index < 1 || index > kCursorCount) return;
  if (cVorlCursor* cursor = GameCursor(CursorSlot(index, cGameMode::Get().GetRunMode()))) cursor->Activate(true);
}

int16_t cInputHandler::CursorSlot(int32_t index, int32_t mode) {
  if (index < 1 || index > kCursorCount) return -1;
  const CursorChoice& choice = kCursorChoices[index - 1];
  // A closing game still uses the game's column, so its cursors do not change while it shuts down.
  return mode == ORVMain::MODE_GAME || mode == ORVMain::MODE_CLOSING_GAME ? choice.game : choice.other;
}

// ---- Frame ----

void cInputHandler::UpdateFrame() {
  // At -1 the pointer has no position yet, and the whole frame is skipped, world updates included.
  if (m_mouseX == -1 || m_mouseY == -1) return;
  const DWORD now = Now();
  DWORD delta = now - m_frameTime;
  // A long stall counts as kMaxFrameDelta at most. m_frameTime still takes the real time, so the
  // excess is dropped and not made up in later frames.
  if (delta > static_cast<DWORD>(kMaxFrameDelta)) delta = kMaxFrameDelta;
  m_frameDelta = delta;
  m_frameTime = now;
  // A second call within the same millisecond does nothing.
  if (delta == 0) return;

  // Only a single player's game hands over the camera; in multiplayer the player keeps control
  // after the end.
  const bool ended = cGameMode::Get().IsRunningGame() && !cGameMode::Get().IsMultiplayer() &&
                     (cVictoryConditions::IsGameOver() || cVictorySceneManager::IsSceneRunning());
  // Once the game is over the end-of-game scene moves the camera, not the player.
  if (ended) {
    if (cVictorySceneManager* scene = cVictorySceneManager::GetInstance()) scene->Update(now);
  } else {
    FetchCamera();
    ApplyPendingMove();
    if (m_cameraMode == CAMERA_STRATEGIC || m_cameraMode == CAMERA_FIRST_PERSON) Scroll();
    // Zero with true adds no new input, unlike the mouse handlers, which pass an amount with
    // false; these calls give zoom, turn and tilt their share of each frame.
    Zoom(0.0f, true);
    Rotate(0.0f, true);
    Tilt(0.0f, true);
    UpdateTransition();
    UpdateShake();
    // Clamping follows every step that can move the camera, shake included, and comes just before
    // the commit, so no later step can push the view out of bounds again.
    ClampCamera();
    CommitCamera();
  }
  UpdatePlacement();
  // Read again because the camera work above took time. Help and HUD run on this clock, missiles,
  // particles and features on the game timer, and active objects get both.
  const DWORD clock = Now();
  if (cPopupHelp::HasInstance()) cPopupHelp::GetInstance()->Update(clock);
  cFloatingManager::GetInstance()->Update(clock);
  const int32_t gameTime = cGameTimer::GetInstance()->m_total;
  cMapSystem::GetInstance()->Update(ORVMain::FramesSeen());
  cMissileInstanceManager::GetInstance()->Update(gameTime);
  cSelectionManager::Update();
  cParticleRenderer::GetInstance()->Update(gameTime);
  cActiveObjectInstanceManager::GetInstance()->Update(gameTime, static_cast<int32_t>(clock));
  cFeatureInstanceManager::GetInstance()->Update(gameTime);
  cMoraleManager::Update(gameTime);
}

// ---- The saved camera block ----

namespace {

// What a camera can hold: no map is wider than a few hundred thousand units, no angle needs
// more than a few turns, and a field of view or zoom is positive.
constexpr float kMaxCoordinate = 1.0e6f;
constexpr float kMaxAngle = 64.0f;
// Both ends are included. The finite test rejects NaN and infinities read from a damaged file.
bool Within(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

}  // namespace

bool CameraBlock::Possible() const {
  const CameraParams& c = camera;
  if (c.projection != 0 && c.projection != 1) return false;
  if (!Within(c.target.x, -kMaxCoordinate, kMaxCoordinate) || !Within(c.target.y, -kMaxCoordinate, kMaxCoordinate) ||
      !Within(c.target.z, -kMaxCoordinate, kMaxCoordinate))
    return false;
  if (!Within(c.heading, -kMaxAngle, kMaxAngle) || !Within(c.pitch, -kMaxAngle, kMaxAngle) ||
      !Within(c.roll, -kMaxAngle, kMaxAngle))
    return false;
  // Distance and ortho scale may be 0, but the tangent of the field of view must be at least
  // 1.0e-4, so it can be neither zero nor negative.
  return Within(c.distance, 0.0f, kMaxCoordinate) && Within(c.fov_tangent, 1.0e-4f, 1.0e4f) &&
         Within(c.ortho_scale, 0.0f, kMaxCoordinate);
}

int16_t cInputHandler::Save(cFile& stream, const StoredContext& at) {
  return WriteRecord(stream, CameraBlock{m_camera}, at);
}

int16_t cInputHandler::Load(cFile& stream, const StoredContext& at) {
  // Reading goes into a copy, and m_camera takes it over only on kStoredOk. A short or impossible
  // block thus leaves the present camera whole, and the caller still gets the status.
  CameraBlock block{m_camera};
  const int16_t status = ReadRecord(stream, block, at);
  if (status == kStoredTruncated) StartupLogLine("ERROR: saved game: camera block cut short\n");
  if (status == kStoredBadValue)
    StartupLogLine("ERROR: saved game: camera block holds a value no camera can have; the start camera is kept\n");
  if (status == kStoredOk) m_camera = block.camera;
  return status;
}

void cInputHandler::ApplyLoadedCamera() {
  // A move still waiting from before the load would otherwise be applied by the next UpdateFrame
  // and pull the loaded camera away.
  m_movePending = 0;
  // Load changes only m_camera, so the view has to be given the new values here.
  main_view.set_camera(&m_camera);
}
