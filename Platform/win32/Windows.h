// The one header that code written against the original platform includes: every part of
// our Win32 stand-in. Other parts of the layer (windows, input, dialogs) add theirs here.
#pragma once

#include "Platform/win32/Win32Types.h"
#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32File.h"
