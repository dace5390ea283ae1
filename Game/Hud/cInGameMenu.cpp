/*
 * Runs the menu shown over a running game and looks after the clock while it is open. Open pauses
 * a single-player game and notes that in a flag; Close clears the flag and resumes. Most commands
 * close the menu first and then open their own screen, so the pause taken here has ended before
 * the next screen starts. Quitting and restarting go through a yes/no box whose answer comes back
 * to a static callback.
 */
#include "Game/Hud/cInGameMenu.h"

#include "Framework/Core/RootWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cButton.h"
#include "Framework/Widgets/cPad.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cLoadGameMenu.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/InGame/cObjectivesMenu.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/InGame/cSaveGameMenu.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/Scenario/GameMode.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

// Only a game on this machine alone stops for the menu; the others' machines run on.
bool SinglePlayer() { return !cGameMode::Get().IsMultiplayer(); }

// The answers and the ways out give the clock back to a game the menu could have paused; a
// network game keeps whatever speed it has.
void ResumeSinglePlayer() {
  if (SinglePlayer()) cPauseMenu::GetInstance()->ResumeGame();
}

void SetButton(cInGameMenu* menu, const char* name, bool enabled) {
  // A name that finds no widget, or one that is not a button, is passed over.
  cButton* button = dynamic_cast<cButton*>(menu->FindWidget(name));
  if (!button) return;
  // Input and look are set together, so a button that looks grayed has its input off as well.
  button->m_Input = enabled;
  button->m_State = enabled ? kButtonActive : kButtonGrayed;
}

void Ask(const char* heading, const char* message, YesNoCallback answer) {
  cYesNoMenu* box = cYesNoMenu::GetInstance();
  if (!box) return;
  box->Ask(frontend::Text(heading), frontend::Text(message), answer, nullptr, nullptr, 0);
}

}  // namespace

cInGameMenu::cInGameMenu() { Build("Assets\\Screens\\InGameMenu.xml", nullptr); }
cInGameMenu::~cInGameMenu() {
  // A menu destroyed while open still holds its pause and gives it back here, provided the pause
  // menu exists.
  if (m_pausedGame && cPauseMenu::HasInstance()) cPauseMenu::GetInstance()->ResumeGame();
}

bool cInGameMenu::IsOpen() { return HasInstance() && GetInstance()->m_Open; }

void cInGameMenu::OpenCentred() {
  if (cInGameMenu* menu = GetInstance()) menu->Open(-1, -1);
}

void cInGameMenu::CloseMenu() {
  if (HasInstance()) GetInstance()->Close();
}

void cInGameMenu::Toggle() {
  if (IsOpen())
    CloseMenu();
  else
    OpenCentred();
}

int16_t cInGameMenu::Open(int16_t x, int16_t y) {
  const int16_t result = cVorlMenu::Open(x, y);
  // The flag keeps a second Open from pausing again, so one Close is enough to undo it.
  if (m_Open && SinglePlayer() && !m_pausedGame) {
    cPauseMenu::GetInstance()->PauseGame();
    m_pausedGame = true;
  }
  return result;
}

int16_t cInGameMenu::Close() {
  const int16_t result = cVorlMenu::Close();
  if (m_pausedGame) {
    m_pausedGame = false;
    cPauseMenu::GetInstance()->ResumeGame();
  }
  return result;
}

int16_t cInGameMenu::OnOpen() {
  if (cWindow* pad = FindWidget("menu_pad")) pad->m_Handler = OnPadEvent;
  const char* const kGameButtons[] = {"butt_load", "butt_save", "butt_restart"};
  const bool tutorial = cTutorialMenu::HasInstance();
  const bool multiplayer = cGameMode::Get().IsMultiplayer();
  for (const char* name : kGameButtons) SetButton(this, name, !tutorial && !multiplayer);
  // A tutorial leaves this button in whatever state it has.
  if (!tutorial) SetButton(this, "butt_dip", multiplayer);
  return 0;
}

int16_t cInGameMenu::OnKey(int16_t code) {
  if (code != kEscape) return 0;
  CloseMenu();
  ResumeSinglePlayer();
  return 1;
}

int16_t cInGameMenu::OnPadEvent(WidgetEvent* event) {
  if (!event || event->kind != kEventPad || event->value != kPadLeftDown) return 0;
  CloseMenu();
  ResumeSinglePlayer();
  return 1;
}

int16_t cInGameMenu::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kSave:
      Close();
      if (cSaveGameMenu* screen = cSaveGameMenu::GetInstance()) screen->Open(-1, -1);
      return 1;
    case kLoad:
      Close();
      cLoadGameMenu::OpenDefault();
      return 1;
    case kOptions:
      Close();
      if (cOptionsMenu* screen = cOptionsMenu::GetInstance()) screen->Open(-1, -1);
      return 1;
    case kPause:
      // In a network game the click is taken but the menu stays open.
      if (!SinglePlayer()) return 1;
      // Closing must come before the toggle: the other way round, Close would resume the game
      // after the pause box had been toggled.
      Close();
      cPauseMenu::Toggle(false);
      return 1;
    case kObjectives:
      Close();
      // The screen ignores an opening while it is open.
      if (cObjectivesMenu* screen = cObjectivesMenu::GetInstance()) screen->Show();
      return 1;
    // The in-game menu stays open beneath it.
    case kDiplomacy: cDiplomaticSettingsMenu::OpenIfClosed(); return 1;
    case kQuit:
      Close();
      Ask("[QUIT_GAME_HEADER]", "[QUIT_GAME_TEXT]", OnQuitAnswer);
      return 1;
    case kRestart:
      Close();
      Ask("[RESTART_GAME_HEADER]", "[RESTART_GAME_TEXT]", OnRestartAnswer);
      return 1;
    default: return 0;
  }
}

void cInGameMenu::OnQuitAnswer(bool yes) {
  // Either answer lets the clock run, as the menu was already closed before the box asked.
  ResumeSinglePlayer();
  if (yes) ORVMain::GetInstance()->RequestEndGame(0, 0);
}

void cInGameMenu::OnRestartAnswer(bool yes) {
  ResumeSinglePlayer();
  // A no ends here with the old game running on.
  if (!yes) return;
  ORVMain::GetInstance()->SetWaitingCursor(true);
  ORVMain::GetInstance()->RequestStartGame();
}
