// Helpers shared by the implementation files of the Win32 layer; not for game code.
#pragma once

#include "Platform/win32/Win32Types.h"

#include <ctime>
#include <string>

namespace win32 {

// The error code Windows reports for a failed POSIX call's errno.
DWORD ErrorFromErrno(int error);

// Converts a Linux time stamp to 100-ns intervals since 1601, as Windows stores times.
FILETIME ToFileTime(const timespec& time);

// The folder part of a Linux path ("/" for the root), and the last component.
std::string ParentOf(const std::string& linuxPath);
std::string LeafOf(const std::string& linuxPath);

// The last component of a game path as given (either separator), "" when it ends with one.
std::string GivenLeaf(const char* gamePath);

}  // namespace win32
