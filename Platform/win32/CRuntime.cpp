/*
 * Stands in for a few Windows C runtime and Win32 helpers: a pseudo-random generator, a rounding
 * multiply-divide, caseless string comparison, in-place case changes, and splitting and joining
 * paths. The random functions share one seed per thread; the rest keep no state and work only on
 * their arguments. Case folding touches ASCII letters alone, so results don't depend on the
 * locale.
 */
#include "Platform/win32/CRuntime.h"

#include "Platform/win32/AsciiCase.h"

#include <cstdint>
#include <cstring>

namespace crt {
namespace {
// Each thread starts from 1, and srand affects only the thread that calls it.
thread_local uint32_t t_seed = 1;
}

int rand() {
  t_seed = t_seed * 214013u + 2531011u;
  // Bits 16 to 30 of the new seed give 0..32767. From seed 1 the seed becomes 2745024, so the
  // first result is 41.
  return static_cast<int>((t_seed >> 16) & 0x7FFFu);
}

void srand(unsigned int seed) { t_seed = seed; }

unsigned int rand_seed() { return t_seed; }

}  // namespace crt

namespace {

// Copies at most limit - 1 bytes of [begin, end) and terminates.
void CopyPart(char* out, size_t limit, const char* begin, const char* end) {
  if (!out) return;
  size_t length = static_cast<size_t>(end - begin);
  // The limit must be at least 1, since limit - 1 would wrap at zero.
  if (length > limit - 1) length = limit - 1;
  std::memcpy(out, begin, length);
  out[length] = '\0';
}

}  // namespace

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  uint64_t magnitude = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
  uint64_t divisor =
      denominator < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(denominator)) : static_cast<uint64_t>(denominator);
  // Adding half the divisor to the magnitude rounds halves away from zero: -7 * 1 / 2 gives (7 +
  // 1) / 2 = 4, returned as -4.
  uint64_t quotient = (magnitude + divisor / 2) / divisor;
  // Windows reports -1 for any result beyond +-2147483647, the most negative one too.
  if (quotient > 0x7FFFFFFFull) return -1;
  return negative ? -static_cast<int>(quotient) : static_cast<int>(quotient);
}

int _stricmp(const char* a, const char* b) {
  // Unsigned bytes make values from 0x80 up sort after ASCII.
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    int cx = win32::LowerAscii(*x);
    int cy = win32::LowerAscii(*y);
    if (cx != cy || cx == 0) return cx - cy;
  }
}

int _strnicmp(const char* a, const char* b, size_t count) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (; count > 0; --count, ++x, ++y) {
    int cx = win32::LowerAscii(*x);
    int cy = win32::LowerAscii(*y);
    if (cx != cy || cx == 0) return cx - cy;
  }
  return 0;
}

char* _strlwr(char* text) {
  for (char* p = text; p && *p; ++p) {
    *p = win32::LowerAscii(*p);
  }
  return text;
}

char* _strupr(char* text) {
  for (char* p = text; p && *p; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - ('a' - 'A'));
  }
  return text;
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  if (!path) path = "";
  const char* p = path;
  if (p[0] != '\0' && p[1] == ':') {
    CopyPart(drive, _MAX_DRIVE, p, p + 2);
    p += 2;
  } else {
    CopyPart(drive, _MAX_DRIVE, p, p);
  }
  const char* lastSeparator = nullptr;
  const char* lastDot = nullptr;
  for (const char* q = p; *q; ++q) {
    if (*q == '/' || *q == '\\') {
      lastSeparator = q;
      // A dot in a directory name starts no extension: "C:\a.b\c.d.e" splits into "C:", "\a.b\",
      // "c.d" and ".e".
      lastDot = nullptr;
    } else if (*q == '.') {
      lastDot = q;
    }
  }
  const char* nameStart = lastSeparator ? lastSeparator + 1 : p;
  CopyPart(dir, _MAX_DIR, p, nameStart);
  const char* end = nameStart + std::strlen(nameStart);
  const char* nameEnd = lastDot ? lastDot : end;
  CopyPart(fname, _MAX_FNAME, nameStart, nameEnd);
  CopyPart(ext, _MAX_EXT, nameEnd, end);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  size_t length = 0;
  auto put = [&](char c) {
    // Excess characters are dropped, keeping one byte for the terminator; path needs room for
    // _MAX_PATH bytes.
    if (length < _MAX_PATH - 1) path[length++] = c;
  };
  auto putText = [&](const char* text) {
    for (; text && *text; ++text) put(*text);
  };
  if (drive && *drive) {
    put(*drive);
    put(':');
  }
  if (dir && *dir) {
    putText(dir);
    char last = dir[std::strlen(dir) - 1];
    if (last != '/' && last != '\\') put('\\');
  }
  putText(fname);
  if (ext && *ext) {
    if (*ext != '.') put('.');
    putText(ext);
  }
  path[length] = '\0';
}
