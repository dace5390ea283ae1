// The Windows C runtime where it differs from Linux's: its random generator (the
// sequences of seeded games depend on it), MulDiv, and the case and path helpers.
#pragma once

#include <cstddef>

namespace crt {

// The Windows runtime's RAND_MAX; libc's RAND_MAX is another number, so code that scales a
// draw by the range uses this.
constexpr int kRandMax = 32767;

// Linear congruential generator: seed = seed * 214013 + 2531011, result bits 16..30.
// Each thread has its own seed, starting at 1, as in the Windows runtime.
int rand();
void srand(unsigned int seed);
// The seed the next rand() steps from: srand(rand_seed()) leaves the sequence where it stands.
unsigned int rand_seed();

}  // namespace crt

// number * numerator / denominator with a 64-bit intermediate, rounded to the nearest
// integer (halves away from zero); -1 when the denominator is 0 or the result lies beyond
// +-2147483647.
int MulDiv(int number, int numerator, int denominator);

// ASCII case-insensitive comparisons: the difference of the first differing lower-case bytes.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
// In-place case conversion of ASCII letters; return the text.
char* _strlwr(char* text);
char* _strupr(char* text);

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Splits "C:\dir\name.ext" into "C:", "\dir\", "name" and ".ext"; any out part may be
// null. Each part is cut to its _MAX_ size.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Joins the parts, adding ":" after a drive letter, "\" after a folder that lacks a
// separator and "." before an extension that lacks one. The result is cut to _MAX_PATH.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
