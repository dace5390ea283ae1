/*
 * Offers the XML files of the custom game-data folder that pass the game-data check, behind a
 * default line, and reports the choice through a function pointer. Show keeps the current name and
 * the callback; OnOpen then fills m_files and the list box in the same order, so one line index
 * serves both. OnClick turns the selected line back into a name, closes the screen and calls back.
 */
#include "Game/Editor/cSelectCustomDataMenu.h"

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/Scenario/ListFilesWithExtension.h"

std::vector<std::string> FileNamesIn(int folderIndex, const char* extension) {
  std::string path = editor::Folder(folderIndex);
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  std::vector<std::string> found;
  if (!path.empty()) ListFilesWithExtension(&found, path.c_str(), extension);
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so nothing is cut.
  for (std::string& name : found) name.erase(0, name.find_last_of("\\/") + 1);
  return found;
}

cSelectCustomDataMenu::cSelectCustomDataMenu() { Load("Assets\\Screens\\SelectCustomDataMenu.xml"); }

bool cSelectCustomDataMenu::IsValidGameDataFile(cString path) { return ::IsValidGameDataFile(path.GetText()); }

void cSelectCustomDataMenu::Show(Callback callback, const char* current) {
  m_current = current ? current : "";
  m_callback = callback;
  Open(-1, -1);
}

int16_t cSelectCustomDataMenu::OnOpen() {
  frontend::SetWidgetText(this, "str_heading", editor::Text(editor::Text("[SELECTGAMEDATA]")));
  cListBox* list = editor::FindList(this, "list_files");
  if (list) list->Clear();
  m_files.assign(1, editor::Text("[DEFAULT]"));
  int chosen = 0;
  const std::string base = editor::Folder(cDirectorySupport::kCustomGameData);
  for (const std::string& name : FileNamesIn(cDirectorySupport::kCustomGameData, ".xml")) {
    if (!IsValidGameDataFile((base + name).c_str())) continue;
    if (name == m_current) chosen = static_cast<int>(m_files.size());
    m_files.push_back(name);
  }
  if (list)
    for (const std::string& name : m_files) list->AddLine(name.c_str());
  editor::SetEnabled(this, "butt_okay", true);
  editor::SetEnabled(this, "butt_cancel", true);
  if (list) list->SetSelection(static_cast<int16_t>(chosen), true, false);
  return 0;
}

int16_t cSelectCustomDataMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source != 0 && source != 1) return 0;
  cListBox* list = editor::FindList(this, "list_files");
  const int line = list ? list->GetSelection() : 0;
  // A selection outside the list falls back to the default line, which OnOpen has put in m_files.
  const std::string file = line >= 0 && line < static_cast<int>(m_files.size()) ? m_files[line] : m_files.front();
  Close();
  if (m_callback) m_callback(source == 1, source == 1 ? cString(file.c_str()) : cString(""));
  return 0;
}
