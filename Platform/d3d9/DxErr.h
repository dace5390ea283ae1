// Names of the results the device layer returns, for error texts.
#pragma once

#include "Platform/win32/Win32Types.h"

// The result's name ("D3DERR_INVALIDCALL", "E_OUTOFMEMORY", "S_OK"...), or "Unknown" for a
// code it has no name for.
const char* DXGetErrorString9(HRESULT result);
#define DXGetErrorString9A DXGetErrorString9
