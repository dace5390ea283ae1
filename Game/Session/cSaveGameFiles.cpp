/*
 * Lists the saved games, finds them by display name, and starts saving and loading. The lookups go
 * through EachSave, which refreshes the shared list and passes on the saves whose file opens. Save
 * and Load take a path and hand the work to the scenario loader and the application, remembering
 * the base name for later use.
 */
#include "Game/Session/cSaveGameFiles.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cFileList.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

std::string SavedGamesFolder() { return cDirectorySupport::FolderText(cDirectorySupport::kSavedGames); }

// Index and display name of every listed save whose file opens.
template <class Add>
void EachSave(Add add) {
  cSaveGameList* list = cSaveGameList::GetInstance();
  list->Refresh();
  const std::string folder = SavedGamesFolder();
  for (int i = 0; i < list->GetCount(); ++i) {
    const char* file = list->GetName(i);
    const char* display = list->GetDisplayName(i);
    // Folder and file are joined without a separator, so the folder text has to end with one. The
    // index passed on is the list position, so skipped files leave gaps in the numbering.
    if (file && display && cFile::Opens((folder + file).c_str())) add(i, display);
  }
}

}  // namespace

bool cSaveGameFiles::GetNameMap(NameMap* map) {
  if (!map) return false;
  map->clear();
  EachSave([map](int, const char* display) { (*map)[display] = display; });
  return true;
}

bool cSaveGameFiles::GetIndexMap(IndexMap* map) {
  if (!map) return false;
  map->clear();
  EachSave([map](int index, const char* display) { (*map)[index] = {display, display}; });
  return true;
}

// The map is built anew on each call, which refreshes the list and opens every listed file; avoid
// calling this in a loop.
bool cSaveGameFiles::Exists(const char* name) {
  NameMap map;
  GetNameMap(&map);
  return name && map.count(name) != 0;
}

// The result is a display name, not a full path. Its use is the spelling on disk: asking for
// "AUTUMN" returns "Autumn" if the save is listed that way.
std::string cSaveGameFiles::GetPath(const char* name) {
  NameMap map;
  GetNameMap(&map);
  const std::string given = name ? name : "";
  const auto found = map.find(given);
  return found != map.end() ? found->second : given;
}

void cSaveGameFiles::Remember(const char* path) {
  char name[cFileList::kNameSize];
  FileListBaseName(path ? path : "", name);
  // A name longer than 79 characters is cut to fit the array with its terminator.
  std::snprintf(m_lastName, sizeof m_lastName, "%s", name);
}

int16_t cSaveGameFiles::Save(const char* path) {
  const int16_t status = cScenarioLoader::GetInstance()->SaveGame(path);
  // A failed save left the earlier file in place, so the last name still names it.
  if (status == 0) Remember(path);
  return status;
}

bool cSaveGameFiles::Load(const char* path) {
  std::vector<uint8_t> rows;
  // The rows are read only to check the file and are dropped afterwards; LoadMainGame is given the
  // path, not the data.
  if (savedgame::ReadChecked(path, &rows) != 0) {
    // Nothing of the running game or the screens has changed: the player is told and stays.
    if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
      box->Show(frontend::Text("[LEVELNOTLOADED]"), frontend::Text("[LEVELFILEBAD]"), nullptr, frontend::Text("[OKAY]"),
                nullptr);
    return false;
  }
  Remember(path);
  ORVMain::GetInstance()->LoadMainGame(path, StoredFile::kSavedGame);
  // True means the request was handed over; the outcome of LoadMainGame is not reported.
  return true;
}
