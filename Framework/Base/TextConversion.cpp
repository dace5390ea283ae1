#include "Framework/Base/TextConversion.h"

#include <cstring>

namespace {

// The ANSI code page is Windows-1252: Latin-1 except for 0x80 to 0x9F. The five bytes it
// leaves undefined map to the control characters of the same value, as the system does.
const char16_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t AnsiToWide(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kHighBlock[c - 0x80];
  return c;
}

// Characters the code page lacks become its default character.
char WideToAnsi(char16_t w) {
  if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) return static_cast<char>(w);
  for (int i = 0; i < 32; ++i) {
    if (kHighBlock[i] == w) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// The whole text, terminator included, must fit: a cut conversion is a failure.
template <class To, class From, class Convert>
HRESULT ConvertWhole(To* buffer, const From* text, int size, Convert convert) {
  if (!buffer || !text || size < 1) return E_INVALIDARG;
  bool complete = false;
  for (int i = 0; i < size; ++i) {
    buffer[i] = convert(text[i]);
    if (text[i] == 0) {
      complete = true;
      break;
    }
  }
  buffer[size - 1] = 0;
  return complete ? S_OK : E_FAIL;
}

}  // namespace

HRESULT ConvertAnsiToWide(char16_t* buffer, const char* text, int size) {
  return ConvertWhole(buffer, text, size, [](char c) { return AnsiToWide(static_cast<unsigned char>(c)); });
}

HRESULT ConvertWideToAnsi(char* buffer, const char16_t* text, int size) {
  return ConvertWhole(buffer, text, size, WideToAnsi);
}

HRESULT CopyAnsiString(char* buffer, const char* text, int size) {
  if (!buffer || !text || size < 1) return E_INVALIDARG;
  strncpy(buffer, text, static_cast<size_t>(size));
  buffer[size - 1] = 0;
  return S_OK;
}
