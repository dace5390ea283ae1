// Files and folders of our Win32 stand-in, over POSIX. Every name goes through the path
// layer (Win32Path.h): either separator, any case. Searches list their matches in a fixed
// order (case-insensitive by name, "." and ".." first) so that runs are reproducible.
#pragma once

#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32Types.h"

#include <cstdint>
#include <ctime>

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// Overlapped input and output is not offered: the pointer must be null.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATA;

// Sharing modes are accepted but not enforced: Linux has no mandatory sharing locks.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

BOOL DeleteFileA(LPCSTR name);
BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists);
BOOL MoveFileA(LPCSTR existing, LPCSTR target);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR path);
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
DWORD GetFileAttributesA(LPCSTR name);

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE search);

// The unsuffixed names the code calls, as functions rather than macros.
inline HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE templateFile) {
  return CreateFileA(name, access, share, security, disposition, flags, templateFile);
}
inline BOOL DeleteFile(LPCSTR name) { return DeleteFileA(name); }
inline BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL failIfExists) {
  return CopyFileA(existing, target, failIfExists);
}
inline BOOL MoveFile(LPCSTR existing, LPCSTR target) { return MoveFileA(existing, target); }
inline BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security) { return CreateDirectoryA(path, security); }
inline BOOL RemoveDirectory(LPCSTR path) { return RemoveDirectoryA(path); }
inline DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer) {
  return GetCurrentDirectoryA(bufferLength, buffer);
}
inline DWORD GetFileAttributes(LPCSTR name) { return GetFileAttributesA(name); }
inline HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATAA data) { return FindFirstFileA(pattern, data); }
inline BOOL FindNextFile(HANDLE search, LPWIN32_FIND_DATAA data) { return FindNextFileA(search, data); }

// The C runtime's directory search. Failures return -1 with errno set (ENOENT: no match).
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

typedef uint32_t _fsize_t;

struct _finddata_t {
  unsigned attrib;
  time_t time_create;
  time_t time_access;
  time_t time_write;
  _fsize_t size;
  char name[260];
};

intptr_t _findfirst(const char* pattern, _finddata_t* data);
int _findnext(intptr_t search, _finddata_t* data);
int _findclose(intptr_t search);

namespace win32 {

// Whether a name matches a search pattern as Windows' searches match it: "*" and
// "?" wildcards, case-insensitive, "*.*" matching names without a dot too, "*." matching
// only names without one.
bool MatchPattern(const char* pattern, const char* name);

}  // namespace win32
