/*
 * Builds the lists of saved games and scenarios from directory searches. Refresh empties a list,
 * Fill adds the names that pass a filter, and a second array is then filled with the text to show
 * for each name. Both arrays share the index and m_count, so the shown texts have to be made after
 * the names are sorted. The getters give null for an index outside the list.
 */
#include "Game/Scenario/cFileList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Game/Scenario/ScenarioTextHeader.h"
#include "Platform/win32/CRuntime.h"
#include "Platform/win32/Win32File.h"

namespace {

std::string UserFolder(int index) { return cDirectorySupport::FolderText(index); }

// Cuts the text to N - 1 characters and always ends it with a zero; null gives an empty string.
template <size_t N>
void CopyBounded(char (&out)[N], const char* text) {
  std::snprintf(out, N, "%s", text ? text : "");
}

// True means keep. The leading dot also rules out the "." and ".." entries that a folder search
// returns.
bool RejectHidden(const char* name) { return name && name[0] != '.'; }

// A scenario file opens when its version and one byte more can be read.
bool ScenarioOpens(const std::string& path) {
  cCompressedFile file;
  if (!file.Open(path.c_str(), kFileRead)) return false;
  uint8_t head[5];
  const bool read = file.Read(head, 5) == 5;
  file.Close();
  return read;
}

// An empty file still counts as read, with *got 0, and a negative read result is raised to 0
// because the caller casts the count to size_t. The bytes get no closing zero.
bool ReadFirstBytes(const std::string& path, char* out, int32_t limit, int32_t* got) {
  cFile file;
  if (!file.Open(path.c_str(), kFileRead)) return false;
  *got = std::max<int32_t>(0, file.Read(out, limit));
  file.Close();
  return true;
}

}  // namespace

void cFileList::Clear() {
  m_filter = nullptr;
  m_userValue = 0;
  m_count = 0;
  std::memset(m_names, 0, sizeof(m_names));
}

// Without clearFirst the names are added after those already listed. Each call sorts only its own
// finds, and finding nothing still returns true.
bool cFileList::Fill(const char* pattern, Filter filter, int32_t userValue, bool clearFirst) {
  // Clear also wipes the filter and user value, so it has to come before they are set.
  if (clearFirst) Clear();
  m_filter = filter;
  m_userValue = userValue;
  struct Found {
    time_t written;
    std::string name;
  };
  std::vector<Found> found;
  _finddata_t data;
  const intptr_t search = pattern ? _findfirst(pattern, &data) : -1;
  if (search != -1) {
    do {
      // Names from earlier calls count towards the limit. The break still reaches _findclose.
      if (m_count + static_cast<int>(found.size()) >= kMaxEntries) break;
      // In a do-while loop, continue goes to the condition, so the search still moves on to the
      // next entry.
      if (filter && !filter(data.name)) continue;
      found.push_back({data.time_write, data.name});
    } while (_findnext(search, &data) == 0);
    _findclose(search);
  }
  // Newest first; equal times by name, not by the file system's order, which differs between
  // machines.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.written != b.written) return a.written > b.written;
    return _stricmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  for (const Found& f : found) {
    if (m_count >= kMaxEntries) break;
    CopyBounded(m_names[m_count], f.name.c_str());
    ++m_count;
  }
  return true;
}

const char* cFileList::GetName(int index) const { return index >= 0 && index < m_count ? m_names[index] : nullptr; }

// The folder part goes first, so that a dot in it is not taken for the extension:
// "maps.old/duel.v2.sav" becomes "duel.v2".
void FileListBaseName(const char* path, char (&out)[cFileList::kNameSize]) {
  std::string name = path ? path : "";
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  CopyBounded(out, name.c_str());
}

void cSaveGameList::Clear() {
  cFileList::Clear();
  std::memset(m_displayNames, 0, sizeof(m_displayNames));
}

void cSaveGameList::Refresh() {
  Clear();
  Fill((UserFolder(cDirectorySupport::kSavedGames) + "*.sav").c_str(), RejectHidden, 0, false);
  for (int i = 0; i < m_count; ++i) FileListBaseName(m_names[i], m_displayNames[i]);
}

const char* cSaveGameList::GetDisplayName(int index) const {
  return index >= 0 && index < m_count ? m_displayNames[index] : nullptr;
}

// Fill passes only the name, not the folder searched, so both places are tried. "Duel" is kept if
// Duel\Duel.qsc opens in either one.
bool ScenarioFolderFilter(const char* name) {
  if (!RejectHidden(name)) return false;
  const std::string file = std::string(name) + "\\" + name + ".qsc";
  return ScenarioOpens(kGameScenarioFolder + file) || ScenarioOpens(UserFolder(cDirectorySupport::kScenario) + file);
}

void cScenarioList::Clear() {
  cFileList::Clear();
  std::memset(m_titles, 0, sizeof(m_titles));
}

// The code serves as the extension of the header files, so it has to be set before Refresh reads
// the titles. Clear leaves it alone.
void cScenarioList::SetLanguageCode(const char* code) { CopyBounded(m_languageCode, code); }

void cScenarioList::Refresh() {
  Clear();
  // The pattern "*." finds names without an extension, as folders usually have.
  Fill((std::string(kGameScenarioFolder) + "*.").c_str(), ScenarioFolderFilter, 0, true);
  // Passing false keeps the game's own scenarios, which therefore stand before the user's.
  Fill((UserFolder(cDirectorySupport::kScenario) + "*.").c_str(), ScenarioFolderFilter, 0, false);
  for (int i = 0; i < m_count; ++i) {
    // Copied because GetHeaderPath returns a static buffer that its next call overwrites.
    const std::string header = GetHeaderPath(i);
    char bytes[scenario_header::kListReadLimit];
    int32_t got = 0;
    // The game's folder is tried first. If the header opens in neither, the title falls back to
    // the folder's name.
    if (ReadFirstBytes(kGameScenarioFolder + header, bytes, sizeof(bytes), &got) ||
        ReadFirstBytes(UserFolder(cDirectorySupport::kScenario) + header, bytes, sizeof(bytes), &got))
      scenario_header::ParseListTitle(bytes, static_cast<size_t>(got), m_titles[i]);
    else
      FileListBaseName(m_names[i], m_titles[i]);
  }
}

const char* cScenarioList::GetTitle(int index) const {
  return index >= 0 && index < m_count ? m_titles[index] : nullptr;
}

// The path is relative, "Duel\Duel.qsc" for "Duel", and the caller puts the folder in front. It is
// valid only until the next call, on whichever list.
const char* cScenarioList::GetScenarioPath(int index) const {
  static char s_path[2 * kNameSize + 8];
  if (index < 0 || index >= m_count) return nullptr;
  char base[kNameSize];
  FileListBaseName(m_names[index], base);
  std::snprintf(s_path, sizeof(s_path), "%s\\%s.qsc", m_names[index], base);
  return s_path;
}

const char* cScenarioList::GetHeaderPath(int index) const {
  // The room covers two names, the code, the separators and the closing zero. The buffer is
  // separate from GetScenarioPath's, so one call does not disturb the other's result.
  static char s_path[2 * kNameSize + kLanguageCodeSize + 8];
  if (index < 0 || index >= m_count) return nullptr;
  char base[kNameSize];
  FileListBaseName(m_names[index], base);
  std::snprintf(s_path, sizeof(s_path), "%s\\%s.%s", m_names[index], base, m_languageCode);
  return s_path;
}
