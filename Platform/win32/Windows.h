// The one header that code written against Windows includes: every part of
// our Win32 stand-in.
#pragma once

#include "Platform/win32/Win32Types.h"
#include "Platform/win32/Win32Handle.h"
#include "Platform/win32/Win32Path.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Shell.h"
#include "Platform/win32/Win32Registry.h"
#include "Platform/win32/Win32Time.h"
#include "Platform/win32/Win32Sync.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Window.h"
#include "Platform/win32/Win32Input.h"
#include "Platform/win32/Win32Dialog.h"
#include "Platform/win32/Win32Process.h"
#include "Platform/win32/CRuntime.h"
