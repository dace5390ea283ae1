/*
 * Moves the game-play settings between the settings objects and the screen's widgets. OnOpen fills
 * the scrollbars and drop lists and, over a level, pauses the game as its last step. Handle
 * receives the widget codes; only accept runs Accept, which reads the widgets, applies the speeds
 * and the display mode at once and saves both settings objects. Back and accept both close the
 * screen and open the options hub again. While the game is paused, its speed is kept in the pause
 * menu's m_restoreSpeed, not in the timer.
 */
#include "Game/FrontEnd/cGameOptionsMenu.h"

#include <cstdint>
#include <new>

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Settings/cVideoSettings.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32Window.h"

namespace {
// The index is the bar number that CameraSpeed and SetCameraSpeed take, so the order must match
// their branches: 0 scroll, 1 zoom, anything else rotation.
const char* const kCameraBars[3] = {"scroll_camspeed", "scroll_camzoom", "scroll_camrotate"};

float CameraSpeed(cGameSettings* settings, int bar) {
  return bar == 0 ? settings->GetScrollSpeed() : bar == 1 ? settings->GetZoomSpeed() : settings->GetRotateSpeed();
}

void SetCameraSpeed(cGameSettings* settings, int bar, float value) {
  if (bar == 0)
    settings->SetScrollSpeed(value);
  else if (bar == 1)
    settings->SetZoomSpeed(value);
  else
    settings->SetRotateSpeed(value);
}

// Entry 0 is off and entry 1 is on; a non-zero value of any size selects entry 1.
void FillToggle(cVorlMenu* menu, const char* name, const char* off, const char* on, int32_t value) {
  const char* tags[2] = {off, on};
  FillDropList(FindDropList(menu, name), tags, 2, value ? 1 : 0);
}
}  // namespace

cGameOptionsMenu::cGameOptionsMenu()
    : cOptionsScreen("Assets\\Screens\\GamePlayOptionsMenu.xml", &cGameOptionsMenu::Handle) {}
cGameOptionsMenu::~cGameOptionsMenu() = default;

int16_t cGameOptionsMenu::OnOpen() {
  cGameSettings* settings = cGameSettings::GetInstance();
  const int32_t mode = cGameMode::Get().GetRunMode();
  const bool overLevel = OptionsOverLevel();

  // Positions 0 to 5 stand for speeds 1 to 6, so speed 3 sits at position 2. The running timer's
  // speed goes before the stored one, and an open pause menu's restore speed before both.
  if (cScrollbar* bar = FindScrollbar(this, "scroll_gamespeed")) {
    bar->SetRange(0, 5, -1);
    int32_t speed = cGameTimer::HasInstance() ? cGameTimer::GetInstance()->m_speed : settings->GetGameSpeed();
    if (mode == ORVMain::MODE_GAME && cPauseMenu::GetInstance()->m_Open)
      speed = cPauseMenu::GetInstance()->m_restoreSpeed;
    bar->SetValue(speed - 1);
    // A client's speed follows the host; a game without any session is the player's own.
    cDirectPlayPeer* peer = cDirectPlayPeer::GetInstance();
    bar->m_Input = peer->IsHost() || peer->GetPlayerCount() == 0 || mode != ORVMain::MODE_GAME;
  }
  for (int i = 0; i < 3; ++i) {
    // The bar's range is not set here, so the speed is scaled to its own m_Max: with a maximum of
    // 100, a speed of 1.5 out of 3 gives position 50.
    if (cScrollbar* bar = FindScrollbar(this, kCameraBars[i]))
      bar->SetValue(BarPosition(static_cast<float>(bar->m_Max) * CameraSpeed(settings, i) / kCameraSpeedRange,
                                bar->m_Min, bar->m_Max));
  }
  if (cScrollbar* bar = FindScrollbar(this, "scroll_mousespeed")) {
    bar->SetRange(1, 20, -1);
    bar->SetValue(settings->GetMouseSpeed());
  }
  FillToggle(this, "drop_fullscreen", "[FULLSCREEN0]", "[FULLSCREEN1]", cVideoSettings::GetInstance()->GetFullscreen());
  // Over a level the list only shows the display mode and cannot be changed.
  if (cDropList* list = FindDropList(this, "drop_fullscreen")) list->m_Input = !overLevel;
  FillToggle(this, "drop_blood", "[BLOOD0]", "[BLOOD1]", settings->m_blood);
  FillToggle(this, "drop_groupid", "[SHOWGROUPID0]", "[SHOWGROUPID1]", settings->m_show_groupid);
  FillToggle(this, "drop_nametag", "[NAMETAG0]", "[NAMETAG1]", settings->m_show_namebar);
  // The pause comes after the speed bar is filled: a paused timer has speed 0, which would put the
  // bar at -1.
  if (overLevel) cPauseMenu::GetInstance()->PauseGame();
  return 0;
}

void cGameOptionsMenu::Handle(int code) {
  cGameOptionsMenu* screen = GetInstance();
  if (!screen || (code != kBack && code != kAccept)) return;
  if (code == kAccept) screen->Accept();
  screen->Close();
  if (cOptionsMenu* hub = cOptionsMenu::GetInstance()) hub->Open(-1, -1);
}

void cGameOptionsMenu::Accept() {
  cGameSettings* settings = cGameSettings::GetInstance();
  cVideoSettings* video = cVideoSettings::GetInstance();

  // Without the bar the fallback gives the stored speed back: 3 becomes 2 and then 3 again.
  const int32_t speed = ScrollPosition(this, "scroll_gamespeed", settings->GetGameSpeed() - 1) + 1;
  cGameTimer* timer = cGameTimer::HasInstance() ? cGameTimer::GetInstance() : nullptr;
  if (cGameMode::Get().GetRunMode() == ORVMain::MODE_GAME && timer && timer->m_speed == 0) {
    // Paused by this screen: the new speed comes with the resume.
    cPauseMenu::GetInstance()->m_restoreSpeed = speed;
  } else if (timer) {
    timer->SetSpeed(speed);
  }
  settings->SetGameSpeed(speed);

  for (int i = 0; i < 3; ++i) {
    cScrollbar* bar = FindScrollbar(this, kCameraBars[i]);
    // The reverse of OnOpen's scaling; a maximum of 0 would divide by zero, so such a bar leaves
    // its speed alone.
    if (bar && bar->m_Max > 0)
      SetCameraSpeed(settings, i,
                     static_cast<float>(bar->m_Position) * kCameraSpeedRange / static_cast<float>(bar->m_Max));
  }

  if (FindScrollbar(this, "scroll_mousespeed")) {
    const int32_t mouse = ScrollPosition(this, "scroll_mousespeed", settings->GetMouseSpeed());
    settings->SetMouseSpeed(mouse);
    // This call takes the speed itself in the pointer argument, from 1 to 20 like the bar's range.
    // It changes the mouse for the whole system, hence the check that the bar exists.
    SystemParametersInfoA(SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(static_cast<intptr_t>(mouse)), SPIF_SENDCHANGE);
  }

  const int32_t antiAliasing = video->GetAntiAliasing();
  if (antiAliasing >= 1 && antiAliasing <= 3)
    RenderDevice::set_multisample(static_cast<uint32_t>(antiAliasing), D3DMULTISAMPLE_NONMASKABLE);
  else
    RenderDevice::set_multisample(0, D3DMULTISAMPLE_NONE);
  const int32_t fullscreen = DropChoice(this, "drop_fullscreen", video->GetFullscreen() ? 1 : 0);
  const int16_t resolution = static_cast<int16_t>(video->GetResolution());
  // Compared with what the device runs now, so the display is switched only when the choice
  // differs from it.
  if (fullscreen == 0 && !RenderDevice::windowed)
    ORVMain::GetInstance()->ChangeResolution(true, resolution, false);
  else if (fullscreen == 1 && RenderDevice::windowed)
    ORVMain::GetInstance()->ChangeResolution(false, resolution, false);
  video->SetFullscreen(fullscreen);

  settings->m_blood = DropChoice(this, "drop_blood", settings->m_blood);
  settings->m_show_groupid = DropChoice(this, "drop_groupid", settings->m_show_groupid);
  settings->m_show_namebar = DropChoice(this, "drop_nametag", settings->m_show_namebar);

  settings->Save();
  video->Save();
}
