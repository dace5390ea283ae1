/*
 * Lists the scenarios by title, previews the chosen one and loads it into the editor. Previews are
 * read into the shared cEditorScenarioData instance, so OnOpen moves the edited scenario into
 * m_setAside and RestoreEditorScenario puts it back before the screen loads or cancels. Input
 * events all end in Handle, which turns the selected line into a title through m_titles and into a
 * folder through m_catalogue.
 */
#include "Game/Editor/cLoadMapMenu.h"

#include <cstdio>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cStaticString.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Editor/cSaveMapMenu.h"
#include "Game/Editor/cSidesUsedPane.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cParchmentBackdrop.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

enum : int32_t { kCancel = 0, kLoadButton = 1, kLine = 20 };

// A value of -1 means unknown and is shown as "-".
void ShowNumber(cVorlMenu* menu, const char* name, int32_t value) {
  char text[16] = "-";
  if (value != -1) std::snprintf(text, sizeof text, "%d", value);
  frontend::SetWidgetText(menu, name, text);
}

}  // namespace

cVorlMenu* cLoadMapMenu::GetScreen() {
  cLoadMapMenu* screen = Singleton<cLoadMapMenu>::Peek();
  return screen && screen->m_Open ? screen : nullptr;
}

cLoadMapMenu::cLoadMapMenu() { Load("Assets\\Screens\\LoadMapMenu.xml"); }

// Puts the edited scenario back if the screen is destroyed while a preview still stands in its
// place.
cLoadMapMenu::~cLoadMapMenu() { RestoreEditorScenario(); }

void cLoadMapMenu::Show(bool backdrop) {
  m_backdrop = backdrop;
  if (backdrop) cParchmentBackdrop::GetInstance()->Show();
  Open(-1, -1);
}

int16_t cLoadMapMenu::OnOpen() {
  // Kept so that cancelling can restore the name being edited.
  m_editedName = cSaveMapMenu::EditedName();
  // Previews are read into a fresh object; the edited scenario waits aside.
  if (!m_setAside) m_setAside = cEditorScenarioData::SetInstance(nullptr);
  FillList();
  return 0;
}

// Adds titles to m_titles and to the list box in the same order, so a line number is an index into
// m_titles. The first title is selected and previewed; with no titles the button is disabled and
// the info cleared.
void cLoadMapMenu::FillList() {
  m_catalogue.clear();
  m_titles.clear();
  cScenarioFiles::GetInstance()->Scan(&m_catalogue);
  cListBox* list = editor::FindList(this, "maplist");
  if (list) list->Clear();
  for (const auto& entry : m_catalogue) {
    m_titles.push_back(entry.first);
    if (list) list->AddLine(entry.first.c_str());
  }
  if (m_titles.empty()) {
    editor::SetEnabled(this, "butt_save", false);
    ShowInfo(-1, -1, -1, true);
    return;
  }
  if (list) list->SetSelection(0, true, false);
  editor::SetEnabled(this, "butt_save", true);
  Preview(m_titles.front());
}

// Reads the scenario's info and shows it. For a folder "Isle" it tries "Scenario\Isle\Isle.qsc"
// first, and only if that fails the same path below the editor's scenario folder.
void cLoadMapMenu::Preview(const std::string& title) {
  const std::string folder = FindFolder(title);
  // The previous preview goes first, so none of its values can show up in this one.
  cEditorScenarioData::DestroyInstance();
  int status = -1;
  if (cScenarioLoader::IsSafeScenarioStem(folder.c_str())) {
    const std::string game = "Scenario\\" + folder + "\\" + folder + ".qsc";
    status = cScenarioLoader::GetInstance()->ReadScenarioInfo(game.c_str());
    if (status != 0) {
      const std::string path = editor::Folder(cDirectorySupport::kScenario) + folder + "\\" + folder + ".qsc";
      status = cScenarioLoader::GetInstance()->ReadScenarioInfo(path.c_str());
    }
  }
  // What a failed read left behind is no scenario's info.
  if (status != 0) return ShowInfo(-1, -1, -1, true);
  const cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  ShowInfo(info->m_mapHeight, info->m_mapWidth, info->m_sideCount, info->IsPlayable());
}

void cLoadMapMenu::ShowInfo(int32_t height, int32_t width, int32_t players, bool valid) {
  ShowNumber(this, "str_height", height);
  ShowNumber(this, "str_width", width);
  ShowNumber(this, "str_players", players);
  // With all three unknown there is no info to show, so the description is left blank rather than
  // taken from the shared instance.
  const bool none = height == -1 && width == -1 && players == -1;
  frontend::SetWidgetText(this, "str_desc", none ? "" : cEditorScenarioData::GetInstance()->m_description);
  cWindow* note = frontend::SetWidgetText(this, "str_valid", valid ? "" : editor::Text("[TXT_NOTVALID]"));
  if (auto* text = dynamic_cast<cStaticString*>(note)) text->SetColor(230, 30, 30);
}

std::string cLoadMapMenu::FindFolder(const std::string& title) const {
  const auto found = m_catalogue.find(title);
  // A title missing from the catalogue is used as the folder name itself.
  return found == m_catalogue.end() ? title : found->second;
}

void cLoadMapMenu::RestoreEditorScenario() {
  // With nothing set aside this does nothing, so it can be called again, as the destructor does
  // after a load or cancel.
  if (!m_setAside) return;
  cEditorScenarioData::DestroyInstance();
  // The preview has to be destroyed before this, while it is still the current instance;
  // afterwards the call would destroy the edited scenario.
  cEditorScenarioData::SetInstance(m_setAside);
  m_setAside = nullptr;
}

int16_t cLoadMapMenu::OnClick(int32_t source, int16_t, int16_t) {
  Handle(source);
  return 1;
}
int16_t cLoadMapMenu::OnListSel(int32_t source, int32_t) {
  Handle(source);
  return 1;
}
int16_t cLoadMapMenu::OnListDbl(int32_t, int32_t) {
  // A double click loads the selected line, just as the button does.
  Handle(kLoadButton);
  return 1;
}

int16_t cLoadMapMenu::OnKey(int16_t code) {
  if (code == 27) Handle(kCancel);
  return 1;
}

void cLoadMapMenu::Handle(int32_t widget) {
  cListBox* list = editor::FindList(this, "maplist");
  const int line = list ? list->GetSelection() : -1;
  // Stays empty without a valid selection, and both the preview and the load then do nothing.
  const std::string title = line >= 0 && line < static_cast<int>(m_titles.size()) ? m_titles[line] : "";
  switch (widget) {
    case kLine:
      if (!title.empty()) Preview(title);
      break;
    case kLoadButton: {
      if (title.empty()) break;
      const std::string folder = FindFolder(title);
      // The edited scenario is back in place before CloseEditor runs, so the editor closes with
      // its own data and not with a preview.
      RestoreEditorScenario();
      // Copied before Close clears it; it tells whether a main menu may still be open behind this
      // screen.
      const bool backdrop = m_backdrop;
      Close();
      if (backdrop && cMainMenu::HasInstance()) cMainMenu::GetInstance()->Close();
      // A running editor is closed first, as from the front end the map loads into a fresh one.
      ORVMain* app = ORVMain::GetInstance();
      app->CloseEditor();
      // A result other than 0 means the load failed; the edited name and the panel are then not
      // touched.
      if (app->LoadEditor(folder.c_str()) != 0) break;
      cSaveMapMenu::SetEditedName(folder.c_str());
      cEditorPanel::SetRadioButton("radio_terrain", 1);
      cEditorPanel::SelectPane(cEditorPanel::kTerrain);
      if (cSidesUsedPane::HasInstance()) cSidesUsedPane::GetInstance()->Refresh();
      break;
    }
    case kCancel: {
      // Undoes what OnOpen and the previews changed, scenario and name, before returning to the
      // file menu with the same backdrop setting.
      RestoreEditorScenario();
      cSaveMapMenu::SetEditedName(m_editedName.c_str());
      const bool backdrop = m_backdrop;
      Close();
      if (cLevelEditorMenu* menu = cLevelEditorMenu::GetInstance()) menu->Show(backdrop);
      break;
    }
    default: break;
  }
}

// Takes down the backdrop that Show put up. The scenario set aside is not handled here: Handle
// restores it before calling this.
int16_t cLoadMapMenu::Close() {
  if (m_backdrop) {
    if (cParchmentBackdrop::HasInstance()) cParchmentBackdrop::GetInstance()->Close();
    m_backdrop = false;
  }
  return cVorlMenu::Close();
}
