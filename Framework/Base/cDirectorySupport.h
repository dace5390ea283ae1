// The folders the game writes to: the user folder under the user's documents with its
// sub-folders for saved games, music, scenarios and so on. Its initialisation also picks
// the text library's language from the language folders present. It zips a folder into
// one archive and unzips one into a folder (the multiplayer scenario transfer), deletes
// folder trees and copies folders.
//
// Beside it stand plain file-system helpers. The path helpers return a shared static
// buffer that the next path-helper call overwrites; the tree walk keeps its state in
// static storage too: one caller at a time, on the main thread.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Platform/win32/Win32File.h"

template <class T>
class Singleton;

class cDirectorySupport : public SingletonBase<cDirectorySupport> {
public:
  enum {
    kUserFolder = 0,
    kShellFolder = 1,
    kGameFolder = 2,
    kSavedGames = 3,
    kMusic = 4,
    kScenario = 5,
    kCustomGameData = 6,
    kHeightMaps = 7,
    kColorMaps = 8,
    kCache = 9,
    kBlockingData = 10,
    kTemp = 11,
    kFolderCount = 12
  };

  // Fills the table, creates the folders and chooses the language; true.
  bool Init(bool userFolders);
  // The game's start-up names the same operation so.
  bool CreateFolders(bool userFolders) { return Init(userFolders); }
  // Indexes 0 and 3 to 11 end with "\"; null for an index outside the table.
  cString* GetDirectory(int index);
  // The folder's path as text, "" for an empty entry or an index outside the table.
  static const char* FolderText(int index);

  // Entries are named by their path below the folder, with "\" between folders.
  bool ZipFolder(const cString& folder, const cString& zipName);
  // Refuses, with nothing written, an archive with an entry that would land outside the
  // folder: a name with "..", an absolute name or a drive letter, or whose entries declare
  // more than maxBytes unpacked in all. Writing stops at maxBytes whatever the entries say.
  bool UnzipFile(const cString& zipName, const cString& folder, uint64_t maxBytes = kMaxUnzipBytes);
  // What an archive may unpack to unless the caller expects less: a transferred scenario
  // is at most 65,534,000 bytes zipped, and its files (already compressed scenario streams,
  // scripts, maps) unpack to a few times that at most.
  static const uint64_t kMaxUnzipBytes = 256ull << 20;
  // Removes the folder tree without confirmation. Refuses an empty, root or too short
  // path and anything not inside the user folders or the game folder.
  bool DeleteFolder(const cString& folder);
  // Copies the files directly in source (not its sub-folders) into destination, whose
  // folders are created first.
  bool CopyFolder(const cString& source, const cString& destination);

  cString GetLanguageName();
  cString GetLanguageCode();

private:
  cDirectorySupport();
  cDirectorySupport(const cDirectorySupport&) = delete;
  cDirectorySupport& operator=(const cDirectorySupport&) = delete;

  void CreateSubFolders();
  void ChooseLanguage();
  bool IsDeletable(const char* folder);

  cString m_Folders[kFolderCount];
  int16_t m_Language;

  friend class Singleton<cDirectorySupport>;
};

// Drives. On Linux the one file system is drive C, a fixed drive; other letters are absent.
int16_t GetDriveKind(char letter);
bool IsDriveReady(char letter);
char FindDriveWithFile(const char* path, int kindMask);
// Capped at the largest 32-bit count.
int32_t GetDiskFreeBytes(const char* root);
int32_t GetDiskTotalBytes(const char* root);

bool FileExists(const char* name);
bool DirectoryExists(const char* path);
// Creates every folder along the path that does not exist yet.
void CreateDirectoryTree(const char* path);
bool CreateFolder(const char* path);
bool RemoveFolder(const char* path);
bool FileMove(const char* from, const char* to);
bool FileCopy(const char* from, const char* to);
bool FileDelete(const char* name);
// 0 when the file cannot be opened.
int32_t GetFileSizeByName(const char* name);

// One directory search at a time per handle slot; null slots use a shared default.
const char* FindFirstEntry(const char* pattern, _finddata_t* copy = nullptr, intptr_t* slot = nullptr);
const char* FindNextEntry(_finddata_t* copy = nullptr, intptr_t* slot = nullptr);
void FindCloseEntry(intptr_t* slot = nullptr);

// A walk over a folder tree, at most three levels below the folder (which ends with a
// separator). Sub-folders whose names hold a dot are not entered.
const char* FindFirstInTree(const char* folder, const char* pattern);
const char* FindNextInTree();
// The folder, ending with a separator, of the name last returned.
const char* GetTreeFindFolder();
void FindCloseTree();

// Path helpers; "\" and "/" both separate.
const char* GetFolderPart(const char* path);
const char* GetDrivePart(const char* path);
const char* GetPathWithoutDrive(const char* path);
const char* GetBaseFileName(const char* path);
const char* GetExtension(const char* path);
const char* GetFileNamePart(const char* path);
