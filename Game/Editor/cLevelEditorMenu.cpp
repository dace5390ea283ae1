/*
 * Handles the editor's file menu in two settings: on a backdrop from the front end, and over the
 * map in a running editor. Show loads the screen that fits the run mode, records the setting in
 * m_backdrop and opens the menu, and OnOpen then adjusts the buttons to it. Handle carries out the
 * buttons. With a map open, load, new and quit first ask through a question box, whose callbacks
 * look the menu up again and do the work on yes.
 */
#include "Game/Editor/cLevelEditorMenu.h"

#include <string>

#include "Framework/Core/cWindow.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cLoadMapMenu.h"
#include "Game/Editor/cNewMapMenu.h"
#include "Game/Editor/cSaveMapMenu.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cOptionsMenu.h"
#include "Game/FrontEnd/cParchmentBackdrop.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "Framework/Widgets/cButton.h"
#include "Game/Sound/cMusicPlayer.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

enum : int32_t { kContinue = 0, kLoad = 1, kNew = 2, kSave = 3, kSaveAs = 4, kSettings = 5, kQuit = 6 };

const char* const kEditorOnly[] = {"butt_continue", "butt_save", "butt_saveas", "butt_merge", "butt_settings"};

bool EditorRunning() { return cGameMode::Get().GetRunMode() != ORVMain::MODE_FRONT_END; }

cLevelEditorMenu* Menu() { return cLevelEditorMenu::HasInstance() ? cLevelEditorMenu::GetInstance() : nullptr; }

// The unused parameter lets it be called in the shape of an answer callback. The main menu stays
// open here; the load screen closes it only once a map is really loaded, so cancelling can come
// back.
void OpenLoad(bool) {
  cLevelEditorMenu* menu = Menu();
  if (!menu) return;
  // Read before Close, which resets m_backdrop to false.
  const bool backdrop = menu->m_backdrop;
  menu->Close();
  cLoadMapMenu::GetInstance()->Show(backdrop);
}
void OnLoadAnswer(bool yes) {
  if (yes) OpenLoad(true);
}

void OpenNew() {
  cLevelEditorMenu* menu = Menu();
  if (!menu) return;
  const bool backdrop = menu->m_backdrop;
  menu->Close();
  if (cMainMenu::HasInstance()) cMainMenu::GetInstance()->Close();
  cNewMapMenu::GetInstance()->Show(backdrop);
}
void OnNewAnswer(bool yes) {
  if (yes) OpenNew();
}

void OnQuitAnswer(bool yes) {
  if (yes) cLevelEditorMenu::Quit();
}

// The parameter is ignored; it is there so the function can serve as the message box callback in
// QuickSave as well as be called plainly.
void OpenSaveScreen(bool = true) {
  if (cSaveMapMenu* save = cSaveMapMenu::GetInstance()) save->Open(-1, -1);
}

void Ask(const char* heading, const char* text, YesNoCallback answer, const char* yes) {
  cYesNoMenu::GetInstance()->Ask(editor::Text(heading), editor::Text(text), answer, editor::Text(yes),
                                 editor::Text("[NO]"), 0);
}

int16_t Handle(cSimpleMenu<cLevelEditorMenu>*, int32_t widget) {
  cLevelEditorMenu* menu = Menu();
  // Handles nothing until the menu and the screens it leads to are all available.
  if (!menu || !cMainMenu::GetInstance() || !cSaveMapMenu::GetInstance() || !cLoadMapMenu::GetInstance()) return -1;
  switch (widget) {
    case kContinue:
      menu->Close();
      cEditorPanel::SelectPane(cEditorPanel::kCurrent);
      break;
    case kLoad:
      // On the backdrop there is no current map to leave, so the load screen opens without a
      // question.
      if (menu->m_backdrop)
        OpenLoad(true);
      else
        Ask("[LOADMAP]", "[LEAVECURRENTMAP]", &OnLoadAnswer, "[OKAY]");
      break;
    case kNew:
      if (menu->m_backdrop)
        OpenNew();
      else
        Ask("[NEWMAP]", "[LEAVECURRENTMAP]", &OnNewAnswer, "[OKAY]");
      break;
    case kSave: cLevelEditorMenu::QuickSave(); break;
    case kSaveAs:
      menu->Close();
      OpenSaveScreen();
      break;
    case kSettings:
      if (cOptionsMenu* options = cOptionsMenu::GetInstance()) options->Open(-1, -1);
      menu->Close();
      break;
    case kQuit:
      // As with load and new, the question is asked only when a map may be left behind.
      if (menu->m_backdrop)
        cLevelEditorMenu::Quit();
      else
        Ask("[QUIT_EDITOR_HEADER]", "[QUIT_EDITOR]", &OnQuitAnswer, "[YES]");
      break;
    default: break;
  }
  return 0;
}

}  // namespace

// The description depends on the run mode, so it is loaded only when the menu is shown.
cLevelEditorMenu::cLevelEditorMenu() { m_handler = &Handle; }

void cLevelEditorMenu::Show(bool backdrop) {
  const char* screen = cGameMode::Get().GetRunMode() == ORVMain::MODE_EDITOR ? kEditorScreen : kFrontEndScreen;
  // The screen is loaded again only when none is loaded or the run mode now wants the other one.
  // An open menu has to be closed before its widgets are unloaded.
  if (!m_Loaded || std::string(m_ScreenFile.GetText() ? m_ScreenFile.GetText() : "") != screen) {
    if (m_Open) Close();
    Unload();
    Load(screen);
  }
  // Set after the possible Close above, which would clear it, and before Open, because OnOpen
  // reads it.
  m_backdrop = backdrop;
  if (backdrop) cParchmentBackdrop::GetInstance()->Show();
  Open(-1, -1);
}

void cLevelEditorMenu::Refresh() {
  const bool running = cGameMode::Get().GetRunMode() == ORVMain::MODE_EDITOR;
  // Outside the editor these buttons are switched off with state 3, the same state OnOpen gives
  // the continue button when it takes no input.
  for (const char* name : kEditorOnly) frontend::SetWidgetState(this, name, running, running, running ? 0 : 3);
}

int16_t cLevelEditorMenu::OnOpen() {
  // Runs first, because the lines below override what it sets on "butt_continue": there m_backdrop
  // decides, not the run mode.
  Refresh();
  auto* resume = dynamic_cast<cButton*>(FindWidget("butt_continue"));
  auto* quit = dynamic_cast<cButton*>(FindWidget("butt_quit"));
  if (resume && quit) {
    // Escape leaves the editor from the front end, and goes back to the map in it.
    if (m_backdrop) {
      resume->m_Input = false;
      resume->m_State = 3;
      // 27 is the Escape key. It belongs to one usable button at a time: quit on the backdrop,
      // continue over the map, where quit's hot key is cleared.
      quit->m_HotKey = 27;
    } else {
      resume->m_Input = true;
      resume->m_State = 0;
      resume->m_HotKey = 27;
      quit->m_HotKey = 0;
    }
  }
  return 0;
}

int16_t cLevelEditorMenu::OnLBtn(int32_t source, int16_t x, int16_t y, int16_t flag) {
  // A click beside the buttons goes back to the map.
  if (flag && source == 0 && EditorRunning()) {
    cEditorPanel::SetRadioButton("radio_terrain", 1);
    cEditorPanel::SelectPane(cEditorPanel::kTerrain);
    Close();
    return 1;
  }
  return cSimpleMenu<cLevelEditorMenu>::OnLBtn(source, x, y, flag);
}

int16_t cLevelEditorMenu::Close() {
  // A menu that is not open is left alone, so the many callers need not check first.
  if (!m_Open) return 0;
  if (m_backdrop) {
    if (cParchmentBackdrop::HasInstance()) cParchmentBackdrop::GetInstance()->Close();
    m_backdrop = false;
  }
  return cSimpleMenu<cLevelEditorMenu>::Close();
}

// The menu goes before the editor is closed, and the main menu is opened last, unless it is
// already open behind the backdrop.
void cLevelEditorMenu::Quit() {
  if (cMusicPlayer* music = MusicPlayer()) music->PlayIntro();
  if (HasInstance()) GetInstance()->Close();
  ORVMain::GetInstance()->CloseEditor();
  if (cMainMenu* main = cMainMenu::GetInstance()) {
    if (!main->m_Open) main->OpenWithCallback(nullptr);
  }
}

void cLevelEditorMenu::QuickSave() {
  if (HasInstance()) GetInstance()->Close();
  const std::string name = cSaveMapMenu::EditedName();
  // A map without a name yet has nowhere to be written, so the save screen asks for one.
  if (name.empty()) return OpenSaveScreen();
  const int found = cScenarioFiles::GetInstance()->Classify(name.c_str());
  // Names that belong to the game's own scenarios are not written; the message leads to the save
  // screen, where another name can be given.
  if (found == cScenarioFiles::kGameTitle || found == cScenarioFiles::kGameFile) {
    cMessageBoxMenu::GetInstance()->Show(editor::Text("[NEWMAP]"), editor::Text("[PLEASEUSESAVEAS]"), &OpenSaveScreen,
                                         editor::Text("[OKAY]"), nullptr);
    return;
  }
  // A name typed into a box goes nowhere but into its own folder.
  if (!cScenarioLoader::IsSafeScenarioStem(name.c_str())) return cSaveMapMenu::ShowRefusedName();
  const int16_t status = cSaveMapMenu::WriteScenarioFile(name.c_str());
  cSaveMapMenu::ShowSaveResult(status);
  // Only status 0, a successful write, goes back to the map's pane; after a failure just the
  // result is shown.
  if (status != 0) return;
  cEditorPanel::SetRadioButton("radio_terrain", 1);
  cEditorPanel::SelectPane(cEditorPanel::kCurrent);
}
