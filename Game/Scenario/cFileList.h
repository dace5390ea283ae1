// Fixed-capacity lists of found files for the screens: the saved games, and the scenario
// folders of the game and of the user with their titles.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"

// The game folder's scenario folders, relative to the game folder.
inline constexpr char kGameScenarioFolder[] = "Scenario\\";

template <class T>
class Singleton;

class cFileList {
public:
  enum { kMaxEntries = 1024, kNameSize = 80 };
  using Filter = bool (*)(const char* name);

  cFileList() { cFileList::Clear(); }
  virtual ~cFileList() = default;
  virtual void Clear();

  // Appends the names matching the pattern that the filter accepts, newest first; names written
  // at the same time follow each other by name, so every machine lists them alike. True.
  bool Fill(const char* pattern, Filter filter, int32_t userValue, bool clearFirst);
  int16_t GetCount() const { return m_count; }
  // Null for an index outside the list.
  const char* GetName(int index) const;

  Filter m_filter;
  int32_t m_userValue;
  int16_t m_count;
  char m_names[kMaxEntries][kNameSize];
};

class cSaveGameList : public cFileList, public SingletonBase<cSaveGameList> {
public:
  void Clear() override;
  void Refresh();
  const char* GetDisplayName(int index) const;

  char m_displayNames[kMaxEntries][kNameSize];

private:
  friend class Singleton<cSaveGameList>;
  cSaveGameList() { cSaveGameList::Clear(); }
};

class cScenarioList : public cFileList, public SingletonBase<cScenarioList> {
public:
  enum { kLanguageCodeSize = 8 };
  void Clear() override;
  // The scenario folders of the game, newest first, then the user's.
  void Refresh();
  const char* GetTitle(int index) const;
  // "entry\entry.qsc" and "entry\entry.code", each in a buffer of its own that the next call
  // overwrites; null for an index outside the list.
  const char* GetScenarioPath(int index) const;
  const char* GetHeaderPath(int index) const;
  void SetLanguageCode(const char* code);

  char m_titles[kMaxEntries][kNameSize];
  char m_languageCode[kLanguageCodeSize] = {};

private:
  friend class Singleton<cScenarioList>;
  cScenarioList() { cScenarioList::Clear(); }
};

// The name without folder and extension, cut to the list's field.
void FileListBaseName(const char* path, char (&out)[cFileList::kNameSize]);
// Whether a scenario of that folder name opens, in the game folder or the user's.
bool ScenarioFolderFilter(const char* name);
