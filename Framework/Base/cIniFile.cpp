/*
 * Parses INI text into parallel arrays indexed by section: a key list, a value list and a name.
 * Open fills them and closes the file. Lookups turn names into indexes through FindSection and
 * FindKey, while edits go through SetIndexed, DeleteIndexed or the section functions, which set
 * m_Changed. Save writes the arrays back only when that flag is set and a file name is held.
 * Section 0 takes the lines before the first header, and a null m_Keys means that no section
 * exists yet.
 */
#include "Framework/Base/cIniFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Path.h"

namespace {

// One line of any length, without its line end. The files are text files: a carriage
// return before the line feed belongs to the line end. False at the end of the file.
bool ReadLine(FILE* f, std::string& line) {
  line.clear();
  int c = std::fgetc(f);
  // Only an end of file before the first byte counts as the end. An empty line returns true with
  // empty text, and a last line without a line feed is still delivered.
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line += char(c);
    c = std::fgetc(f);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

void Trim(std::string& line) {
  size_t start = 0;
  while (start < line.size() && IsSpaceOrTab(line[start])) ++start;
  size_t end = line.size();
  while (end > start && IsSpaceOrTab(line[end - 1])) --end;
  line = line.substr(start, end - start);
}

bool WriteText(FILE* f, const char* text) {
  size_t n = std::strlen(text);
  return std::fwrite(text, 1, n, f) == n;
}

}  // namespace

cIniFile::cIniFile(int growth)
    : m_Keys(nullptr),
      m_Values(nullptr),
      m_Capacity(0),
      m_LastSection(0),
      m_Growth(growth),
      m_IgnoreCase(1),
      m_WriteMode(0),
      m_Backups(0),
      m_Changed(0) {}

cIniFile::~cIniFile() {
  // Saving must come before Clear, which drops the sections, the file name and the changed flag
  // that Save depends on.
  if (m_WriteMode) Save(m_Backups != 0);
  Clear();
}

// Discards unsaved changes along with the contents. The write, case and backup settings and
// m_BackupName are kept.
void cIniFile::Clear() {
  for (int i = 0; i < m_Capacity; ++i) {
    if (m_Keys) delete m_Keys[i];
    if (m_Values) delete m_Values[i];
  }
  std::free(m_Keys);
  std::free(m_Values);
  m_Keys = nullptr;
  m_Values = nullptr;
  m_Capacity = 0;
  m_SectionNames.SetSize(0);
  m_LastSection = 0;
  m_FileName.Clear();
  m_Changed = 0;
}

// Capacity grows in whole steps of m_Growth: with a growth of 4, asking for 5 slots from 4 gives
// 8. A growth of zero or less counts as 1, since the loop would otherwise not end.
bool cIniFile::Reserve(int count) {
  if (count <= m_Capacity) return true;
  int step = m_Growth > 0 ? m_Growth : 1;
  int capacity = m_Capacity;
  while (capacity < count) capacity += step;
  auto** keys = static_cast<cStringArray**>(std::realloc(m_Keys, sizeof(cStringArray*) * size_t(capacity)));
  if (!keys) return false;
  // Stored at once, because realloc may have moved the block. If the second realloc fails,
  // m_Capacity still holds the old count, which both arrays can serve.
  m_Keys = keys;
  auto** values = static_cast<cStringArray**>(std::realloc(m_Values, sizeof(cStringArray*) * size_t(capacity)));
  if (!values) return false;
  m_Values = values;
  // Clear deletes every slot up to m_Capacity, so unused slots must be null.
  for (int i = m_Capacity; i < capacity; ++i) m_Keys[i] = m_Values[i] = nullptr;
  m_Capacity = capacity;
  return true;
}

// A new section at the next index, with empty lists. The unnamed section 0 is made the
// same way when the first section is needed.
bool cIniFile::AddSection(const cString& name) {
  // With no arrays yet the new section gets index 0; afterwards it follows the last one.
  int index = m_Keys ? m_LastSection + 1 : 0;
  if (!Reserve(index + 1)) return false;
  m_Keys[index] = new (std::nothrow) cStringArray();
  m_Values[index] = new (std::nothrow) cStringArray();
  if (!m_Keys[index] || !m_Values[index]) {
    delete m_Keys[index];
    delete m_Values[index];
    // Either allocation may have failed alone, so both are deleted and the slot is emptied.
    // m_LastSection has not moved yet, so the failed section does not count.
    m_Keys[index] = m_Values[index] = nullptr;
    return false;
  }
  m_LastSection = index;
  if (!name.IsEmpty()) m_SectionNames.SetAtGrow(index, name);
  return true;
}

bool cIniFile::Open(const char* name, bool writeMode, bool create, bool ignoreCase, bool backups) {
  // The file held so far is saved without a backup, whatever the write mode, before the new
  // settings replace the old ones.
  if (!m_FileName.IsEmpty()) {
    Save(false);
    Clear();
  }
  m_WriteMode = writeMode ? 1 : 0;
  m_IgnoreCase = ignoreCase ? 1 : 0;
  m_Backups = backups ? 1 : 0;
  if (!name || !*name) return false;

  // A file to be created is opened with "w+" only when it does not exist, as that mode empties an
  // existing one. Write mode keeps "r+", which asks for write access although Open itself only
  // reads.
  const char* mode = "r+";
  if (create && !win32::PathExists(name)) {
    mode = "w+";
  } else if (!writeMode) {
    mode = "r";
  }
  FILE* f = win32::OpenStdioFile(name, mode);
  if (!f) return false;

  m_FileName = name;
  if (!AddSection(cString())) {
    std::fclose(f);
    Clear();
    return false;
  }
  int current = 0;
  cString currentName;
  std::string line;
  while (ReadLine(f, line)) {
    // A line that starts with a zero byte ends the reading, even if more text follows.
    if (!line.empty() && line[0] == '\0') break;
    Trim(line);
    // Blank lines and "//" lines are not kept in memory, so a later Save writes the file without
    // them.
    if (line.empty() || line.compare(0, 2, "//") == 0) continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      if (!AddSection(cString())) break;
      current = m_LastSection;
      currentName = line.substr(1, line.size() - 2).c_str();
      continue;
    }
    size_t equals = line.find('=');
    // The split is at the first "=": "A=1=2" gives key "A" and value "1=2". Trim touched only the
    // ends of the line, so blanks beside the "=" stay in the key and the value. A line without "="
    // becomes a key with an empty value.
    std::string key = equals == std::string::npos ? line : line.substr(0, equals);
    std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
    m_Keys[current]->SetAtGrow(m_Keys[current]->GetSize(), key.c_str());
    m_Values[current]->SetAtGrow(m_Values[current]->GetSize(), value.c_str());
    m_SectionNames.SetAtGrow(current, currentName);
  }
  std::fclose(f);
  return true;
}

bool cIniFile::OpenInCurrentFolder(const char* name, bool writeMode, bool create, bool ignoreCase, bool backups) {
  char path[260];
  DWORD length = GetCurrentDirectoryA(sizeof(path), path);
  // On success the length excludes the terminator; when the buffer is too small the call returns
  // the size it needs, which the second test catches.
  if (length == 0 || length >= sizeof(path)) return false;
  std::snprintf(path + length, sizeof(path) - length, "\\%s", name ? name : "");
  return Open(path, writeMode, create, ignoreCase, backups);
}

// An empty name means section 0. Otherwise the first section of that name wins, and the result is
// -1 when there is none. The name list can be shorter than the section count, because AddSection
// stores no empty name, so both bounds are tested.
int cIniFile::FindSection(const cString& section) const {
  if (section.IsEmpty()) return SectionCount() > 0 ? 0 : -1;
  int count = SectionCount();
  for (int i = 0; i < count && i < m_SectionNames.GetSize(); ++i) {
    if (Same(m_SectionNames.GetAt(i), section)) return i;
  }
  return -1;
}

int cIniFile::FindKey(int section, const cString& key) const {
  if (section < 0 || section >= SectionCount()) return -1;
  // Searching from the end makes the last of several equal keys the one that is read, changed or
  // deleted.
  for (int i = m_Keys[section]->GetSize() - 1; i >= 0; --i) {
    if (Same(m_Keys[section]->GetAt(i), key)) return i;
  }
  return -1;
}

cString cIniFile::ValueAt(int section, const cString& key, const cString& defaultValue) const {
  int index = FindKey(section, key);
  if (index < 0) return defaultValue;
  cString value = m_Values[section]->GetAt(index);
  int semicolon = -1;
  // The cut is at the last semicolon: "5;speed" reads as "5" and "a;b;c" as "a;b". The stored
  // value keeps its tail, so Save still writes it. A default value is returned uncut.
  if (value.FindLast(";", &semicolon, false)) {
    cString cut;
    value.Left(semicolon, cut);
    return cut;
  }
  return value;
}

cString cIniFile::GetValue(const cString& section, const cString& key, const cString& defaultValue) {
  return ValueAt(FindSection(section), key, defaultValue);
}

cString cIniFile::GetValue(const cString& key) { return ValueAt(0, key, cString()); }

// The default is text and is converted like a stored value. Text that does not start with a number
// gives 0, and "12abc" gives 12.
int cIniFile::GetInt(const cString& section, const cString& key, const cString& defaultValue) {
  return std::atoi(TextOf(GetValue(section, key, defaultValue)));
}

int cIniFile::GetInt(const cString& key) { return std::atoi(TextOf(GetValue(key))); }

float cIniFile::GetFloat(const cString& section, const cString& key, const cString& defaultValue) {
  return float(std::atof(TextOf(GetValue(section, key, defaultValue))));
}

float cIniFile::GetFloat(const cString& key) { return float(std::atof(TextOf(GetValue(key)))); }

// Adds a missing key at the end of the section or replaces the value of the last match. m_Changed
// is set only when the lists really change, so setting an equal value causes no rewrite of the
// file.
void cIniFile::SetIndexed(int section, const cString& key, const cString& value) {
  if (section < 0 || section >= SectionCount()) return;
  int index = FindKey(section, key);
  if (index < 0) {
    m_Keys[section]->SetAtGrow(m_Keys[section]->GetSize(), key);
    m_Values[section]->SetAtGrow(m_Values[section]->GetSize(), value);
    m_Changed = 1;
    return;
  }
  if (!Same(m_Values[section]->GetAt(index), value)) {
    m_Values[section]->SetAtGrow(index, value);
    m_Changed = 1;
  }
}

void cIniFile::SetValue(const cString& section, const cString& key, const cString& value) {
  // Section 0 has to exist before a named section is added, or the named one would take index 0,
  // the place of the unnamed section.
  if (SectionCount() == 0 && !AddSection(cString())) return;
  int index = FindSection(section);
  if (index < 0) {
    if (!AddSection(section)) return;
    index = m_LastSection;
    m_Changed = 1;
  }
  SetIndexed(index, key, value);
}

void cIniFile::SetValue(const cString& key, const cString& value) { SetValue(cString(), key, value); }

bool cIniFile::DeleteIndexed(int section, const cString& key) {
  int index = FindKey(section, key);
  if (index < 0) return false;
  // Both lists lose the same index, so that key and value stay paired.
  m_Keys[section]->RemoveAt(index);
  m_Values[section]->RemoveAt(index);
  m_Changed = 1;
  return true;
}

bool cIniFile::DeleteKey(const cString& section, const cString& key) {
  return DeleteIndexed(FindSection(section), key);
}

bool cIniFile::DeleteKey(const cString& key) { return DeleteIndexed(0, key); }

bool cIniFile::DeleteSection(const cString& section) {
  int index = FindSection(section);
  if (index < 0) return false;
  delete m_Keys[index];
  delete m_Values[index];
  // The later sections move down one slot, and the freed last slot is nulled so that no list is
  // owned twice. With sections 0 to 3, deleting 1 moves 2 to 1 and 3 to 2.
  for (int i = index; i < m_LastSection; ++i) {
    m_Keys[i] = m_Keys[i + 1];
    m_Values[i] = m_Values[i + 1];
  }
  m_Keys[m_LastSection] = m_Values[m_LastSection] = nullptr;
  if (index < m_SectionNames.GetSize()) m_SectionNames.RemoveAt(index);
  if (m_LastSection > 0) {
    --m_LastSection;
  } else {
    // The only section is gone: an empty unnamed one takes its place.
    std::free(m_Keys);
    std::free(m_Values);
    m_Keys = m_Values = nullptr;
    m_Capacity = 0;
    AddSection(cString());
  }
  m_Changed = 1;
  return true;
}

// Appends to out without emptying it first; the result counts only the names added by this call.
int cIniFile::GetSectionNames(cStringArray& out) {
  int count = m_SectionNames.GetSize();
  for (int i = 0; i < count; ++i) out.SetAtGrow(out.GetSize(), m_SectionNames.GetAt(i));
  return count;
}

void cIniFile::GetKeyNames(const cString& section, cStringArray& out) {
  int index = FindSection(section);
  if (index < 0) return;
  for (int i = 0; i < m_Keys[index]->GetSize(); ++i) out.SetAtGrow(out.GetSize(), m_Keys[index]->GetAt(i));
}

// Picks the next free number by scanning the folder. For "Font.ini" the pattern is "Font*.*"; if
// "Font.ini.001" and "Font.ini.002" are found, the name becomes "Font.ini.003".
void cIniFile::MakeBackupName() {
  std::string name = TextOf(m_FileName);
  size_t dot = name.find_last_of('.');
  size_t separator = name.find_last_of("\\/");
  std::string pattern = name;
  // A dot in a folder name is not the file's extension.
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) pattern = name.substr(0, dot);
  pattern += "*.*";

  int highest = 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      size_t length = std::strlen(found.cFileName);
      // Only the last three characters are read as a number, so an ending such as "ini" gives 0
      // and does not raise the highest.
      int number = std::atoi(found.cFileName + (length > 3 ? length - 3 : 0));
      if (number > highest) highest = number;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  m_BackupName.Format("%s.%.3d", name.c_str(), highest + 1);
}

cString cIniFile::Save(bool makeBackup) {
  if (!m_Changed || m_FileName.IsEmpty()) return cString();
  if (makeBackup) {
    // The name is chosen once and then reused, so later saves by this object copy to the same
    // backup.
    if (m_BackupName.IsEmpty()) MakeBackupName();
    // The copy has to precede the open below, because "w+" empties the file.
    CopyFileA(TextOf(m_FileName), TextOf(m_BackupName), FALSE);
  }
  FILE* f = win32::OpenStdioFile(TextOf(m_FileName), "w+");
  if (!f) return cString();
  bool ok = true;
  // Each line ends with CR LF, as in the game's own INI files, so a rewritten file keeps their form.
  for (int s = 0; s < SectionCount(); ++s) {
    if (s < m_SectionNames.GetSize() && !m_SectionNames.GetAt(s).IsEmpty()) {
      // "ok" stands last so that the writes still run after an earlier failure; in front it would
      // skip them.
      ok = WriteText(f, "[") && WriteText(f, TextOf(m_SectionNames.GetAt(s))) && WriteText(f, "]\r\n") && ok;
    }
    for (int k = 0; k < m_Keys[s]->GetSize(); ++k) {
      cString key = m_Keys[s]->GetAt(k);
      if (!key.IsEmpty()) ok = WriteText(f, TextOf(key)) && WriteText(f, "=") && ok;
      ok = WriteText(f, TextOf(m_Values[s]->GetAt(k))) && WriteText(f, "\r\n") && ok;
    }
  }
  // Buffered text may reach the disk only at fclose, so its result counts as well. After a failure
  // m_Changed stays set and a later Save tries again.
  ok = std::fclose(f) == 0 && ok;
  // Once on disk the data is no longer changed: a second save (the destructor's) must not
  // copy the new file over the backup of the old one.
  if (!ok) return cString();
  m_Changed = 0;
  return m_BackupName;
}
