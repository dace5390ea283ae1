/*
 * Finds scenarios by title or folder name, tells the game's from the user's, and reads or deletes
 * the language headers beside them. Lookups rest on a title map built by Scan; Classify and
 * DeleteScenario scan afresh, while GetPath keeps its map. Within either scenario folder, a
 * scenario is a subfolder holding a .qsc file of the same name. Its headers share that file's stem
 * and have the language code as extension.
 */
#include "Game/Scenario/cScenarioFiles.h"

#include <cstring>
#include <vector>

#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Scenario/ScenarioTextHeader.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cFileList.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32File.h"

namespace {

std::string UserScenarioFolder() { return cDirectorySupport::FolderText(cDirectorySupport::kScenario); }

std::string LanguageCode(int16_t index) {
  cString code;
  cTextLibrary* library = cTextLibrary::GetInstance();
  if (!library) return "!!";
  library->GetLanguageCode(code, index);
  return code.GetText() ? code.GetText() : "";
}

bool LanguageAvailable(int index) {
  cTextLibrary* library = cTextLibrary::GetInstance();
  return library && library->IsLanguageAvailable(index);
}

// The map's key of the name when it is a title, else the title whose value is the name.
const std::string* FindTitle(const cScenarioFiles::TitleMap& map, const char* name, bool* byFile) {
  *byFile = false;
  // A title match wins over a folder name, and both ignore case. The returned pointer is to the
  // map's own key, so it lasts only as long as that entry.
  auto found = map.find(name);
  if (found != map.end()) return &found->first;
  for (const auto& entry : map)
    if (_stricmp(entry.second.c_str(), name) == 0) {
      *byFile = true;
      return &entry.first;
    }
  return nullptr;
}

}  // namespace

bool cScenarioFiles::TitleLess::operator()(const std::string& a, const std::string& b) const {
  // Two empty texts count as equal, which the map's ordering needs: "Alps" comes before "", while
  // "" comes before neither "Alps" nor "".
  if (a.empty() || b.empty()) return !a.empty() && b.empty();
  return _stricmp(a.c_str(), b.c_str()) < 0;
}

bool cScenarioFiles::Scan(TitleMap* map) {
  if (!map) return false;
  map->clear();
  cScenarioList* list = cScenarioList::GetInstance();
  list->SetLanguageCode(LanguageCode(-1).c_str());
  list->Refresh();
  // Titles are the keys, so of two scenarios with the same title the later one in the list
  // replaces the earlier.
  for (int i = 0; i < list->GetCount(); ++i) {
    const std::string path = list->GetScenarioPath(i);
    if (!cFile::Opens((kGameScenarioFolder + path).c_str()) && !cFile::Opens((UserScenarioFolder() + path).c_str()))
      continue;
    (*map)[list->GetTitle(i)] = list->GetName(i);
  }
  return true;
}

cString cScenarioFiles::GetPath(const char* title) {
  if (!title) return cString("");
  // A map that has entries is not scanned again; it must be cleared before later changes on disk
  // show up here.
  if (m_folders.empty()) Scan(&m_folders);
  auto found = m_folders.find(title);
  return cString(found == m_folders.end() ? title : found->second.c_str());
}

int cScenarioFiles::Classify(const char* name) {
  if (!name) return kUnknown;
  TitleMap map;
  Scan(&map);
  bool byFile = false;
  const std::string* title = FindTitle(map, name, &byFile);
  if (!title) return kUnknown;
  const bool inGame = IsInGameFolder(map[*title].c_str());
  if (byFile) return inGame ? kGameFile : kUserFile;
  return inGame ? kGameTitle : kUserTitle;
}

bool cScenarioFiles::IsInGameFolder(const char* fileName) {
  if (!fileName || !fileName[0]) return false;
  cCompressedFile file;
  const std::string path = std::string(kGameScenarioFolder) + fileName + "\\" + fileName + ".qsc";
  if (!file.Open(path.c_str(), kFileRead)) return false;
  file.Close();
  return true;
}

bool cScenarioFiles::DeleteScenario(const char* name) {
  if (!name) return false;
  TitleMap map;
  Scan(&map);
  bool byFile = false;
  const std::string* title = FindTitle(map, name, &byFile);
  if (!title) return false;
  const std::string folder = map[*title];
  // Only a folder name of its own, never a path that could reach outside the user's folder.
  if (folder.empty() || folder.find_first_of("\\/:") != std::string::npos || folder == "." || folder == "..")
    return false;
  // Built on the user folder even when the title belongs to a game scenario, so the game's copy
  // stays.
  return cDirectorySupport::GetInstance()->DeleteFolder(cString((UserScenarioFolder() + folder).c_str()));
}

int cScenarioFiles::ScenarioFileOpens(const char* title) {
  const cString folder = GetPath(title);
  const std::string name = folder.GetText() ? folder.GetText() : "";
  if (name.empty()) return 0;
  const std::string file = name + "\\" + name + ".qsc";
  for (const std::string& path : {kGameScenarioFolder + file, UserScenarioFolder() + file}) {
    cCompressedFile stream;
    if (!stream.Open(path.c_str(), kFileRead)) continue;
    uint8_t first = 0;
    const bool read = stream.Read(&first, 1) == 1;
    stream.Close();
    // The first file that opens decides, even when it is empty: 0 is returned and the user folder
    // is not tried.
    return read ? first : 0;
  }
  return 0;
}

cString cScenarioFiles::ReadTextHeader(const char* scenarioPath, const char* defaultTitle, bool apply) {
  if (!scenarioPath) return cString(defaultTitle ? defaultTitle : "");
  std::string stem = scenarioPath;
  // Cuts "qsc" but keeps the dot, so "Alps\Alps.qsc" becomes "Alps\Alps." and a language code
  // completes it. A path under three characters leaves an empty stem.
  stem.resize(stem.size() >= 3 ? stem.size() - 3 : 0);

  // A code may be listed twice, which costs only a repeated failed open, as the first header that
  // opens ends the search.
  std::vector<std::string> codes{LanguageCode(-1)};
  for (int16_t i = 0; i < cTextLibrary::kLanguageCount; ++i)
    if (LanguageAvailable(i)) codes.push_back(LanguageCode(i));
  codes.push_back(LanguageCode(0));

  for (const std::string& code : codes) {
    cFile file;
    if (!file.Open((stem + code).c_str(), kFileRead)) continue;
    char bytes[scenario_header::kReadLimit];
    const int32_t got = file.Read(bytes, sizeof(bytes));
    file.Close();
    char title[scenario_header::kTitleSize];
    char description[scenario_header::kDescriptionSize];
    // A failed read is parsed as zero bytes, so a negative count is never cast to a huge size_t.
    scenario_header::Parse(bytes, got > 0 ? static_cast<size_t>(got) : 0, title, description);
    if (apply) cEditorScenarioData::GetInstance()->SetDescription(description);
    return cString(title);
  }
  return cString(defaultTitle ? defaultTitle : scenarioPath);
}

void cScenarioFiles::DeleteTextHeaders(const char* pathWithoutExtension) {
  if (!pathWithoutExtension) return;
  // Missing headers are passed over, as the result of DeleteFileA is not looked at.
  for (int16_t i = 0; i < cTextLibrary::kLanguageCount; ++i)
    if (LanguageAvailable(i)) DeleteFileA((std::string(pathWithoutExtension) + "." + LanguageCode(i)).c_str());
}
