// The shell's user folders and folder deletion, mapped to the Linux user folders.
//
//   documents, application data  $XDG_DATA_HOME/Quelmarch (default ~/.local/share/Quelmarch)
//   internet cache               $XDG_CACHE_HOME/Quelmarch (default ~/.cache/Quelmarch)
//   config (the registry files)  $XDG_CONFIG_HOME/Quelmarch (default ~/.config/Quelmarch)
//   runtime (lock files)         $XDG_RUNTIME_DIR/Quelmarch (default: the cache folder's "run")
//
// When QUELMARCH_HOME is set it replaces all of them: $QUELMARCH_HOME/data, /cache,
// /config and /run. Tests point it at a temporary folder.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <string>

#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_FLAG_CREATE 0x8000

// Fills path (MAX_PATH bytes) with the folder; creates it when create is set or the
// folder id carries CSIDL_FLAG_CREATE. FALSE for an unknown folder, or a missing one not
// to be created.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);

#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_SILENT 0x0004
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400

typedef WORD FILEOP_FLAGS;

struct SHFILEOPSTRUCTA {
  HWND hwnd;
  UINT wFunc;
  LPCSTR pFrom;  // names, each zero-terminated, the list ended by an empty name
  LPCSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCSTR lpszProgressTitle;
};
typedef SHFILEOPSTRUCTA* LPSHFILEOPSTRUCTA;

// Only FO_DELETE is offered: it removes the named files and folder trees, without
// confirmation. It refuses (ERROR_ACCESS_DENIED, nothing deleted) an empty list, a root,
// and anything not strictly inside the user folders or the game folder. Links are
// removed, never followed. 0 on success.
int SHFileOperationA(LPSHFILEOPSTRUCTA operation);

namespace win32 {

// The Linux folders of the table above (no trailing separator; not created here).
std::string GetUserDataFolder();
std::string GetUserCacheFolder();
std::string GetUserConfigFolder();
std::string GetUserRuntimeFolder();

// The folder of the executable, where the game's data lies. Tests set another.
std::string GetGameFolder();
void SetGameFolder(const std::string& linuxPath);

// Creates a Linux folder and the folders above it; true when it exists afterwards.
bool MakeFolders(const std::string& linuxPath);

}  // namespace win32
