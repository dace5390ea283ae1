// An INI file held in memory: sections of key/value lines, typed lookups, changes, and a
// save when the object is destroyed in write mode, optionally keeping the previous file as
// a numbered backup ("Font.ini.001", ".002", ...).
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Framework/Base/cStringArray.h"

class cIniFile {
public:
  explicit cIniFile(int growth);
  virtual ~cIniFile();

  cIniFile(const cIniFile&) = delete;
  cIniFile& operator=(const cIniFile&) = delete;

  // Reads the whole file; the file is not kept open. A file already held is saved first.
  bool Open(const char* name, bool writeMode, bool create, bool ignoreCase, bool backups);
  bool OpenInCurrentFolder(const char* name, bool writeMode, bool create, bool ignoreCase, bool backups);

  // The last key of that name in the section; a value is cut before its last ";".
  cString GetValue(const cString& section, const cString& key, const cString& defaultValue);
  cString GetValue(const cString& key);
  int GetInt(const cString& section, const cString& key, const cString& defaultValue);
  int GetInt(const cString& key);
  float GetFloat(const cString& section, const cString& key, const cString& defaultValue);
  float GetFloat(const cString& key);

  void SetValue(const cString& section, const cString& key, const cString& value);
  void SetValue(const cString& key, const cString& value);
  bool DeleteKey(const cString& section, const cString& key);
  bool DeleteKey(const cString& key);
  bool DeleteSection(const cString& section);

  int GetSectionNames(cStringArray& out);
  void GetKeyNames(const cString& section, cStringArray& out);

  // Writes only when something changed; the result is the backup name (empty when none
  // was made or nothing was written).
  cString Save(bool makeBackup);
  void Clear();

  bool IsWriteMode() const { return m_WriteMode != 0; }
  void SetWriteMode(bool writeMode) { m_WriteMode = writeMode ? 1 : 0; }
  void SetBackupName(const char* name) { m_BackupName = name ? name : ""; }
  const cString& GetFileName() const { return m_FileName; }

private:
  int SectionCount() const { return m_Keys ? m_LastSection + 1 : 0; }
  int FindSection(const cString& section) const;
  int FindKey(int section, const cString& key) const;
  bool AddSection(const cString& name);
  bool Reserve(int count);
  void SetIndexed(int section, const cString& key, const cString& value);
  bool DeleteIndexed(int section, const cString& key);
  cString ValueAt(int section, const cString& key, const cString& defaultValue) const;
  bool Same(const cString& a, const cString& b) const { return a.Compare(b, m_IgnoreCase != 0) == 0; }
  void MakeBackupName();

  cStringArray** m_Keys;
  cStringArray** m_Values;
  int32_t m_Capacity;
  cStringArray m_SectionNames;
  int32_t m_LastSection;
  int32_t m_Growth;
  int32_t m_IgnoreCase;
  int32_t m_WriteMode;
  cString m_BackupName;
  cString m_FileName;
  int32_t m_Backups;
  int32_t m_Changed;
};
