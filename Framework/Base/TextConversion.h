// Conversions between the system's ANSI code page and 16-bit wide text, for the network layer.
// Each returns S_OK, E_INVALIDARG for a null pointer or a size below 1, or E_FAIL when nothing
// could be converted; the buffer always ends with a zero.
#pragma once

#include "Platform/win32/Win32Types.h"

HRESULT ConvertAnsiToWide(char16_t* buffer, const char* text, int size);
HRESULT ConvertWideToAnsi(char* buffer, const char16_t* text, int size);
HRESULT CopyAnsiString(char* buffer, const char* text, int size);
