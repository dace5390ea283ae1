/*
 * Supplies the engine's small helpers for random numbers, rounding, headings, texts, fixed-width
 * fields, files, row tables, memory fills and a square spiral of offsets. The random methods share
 * the object's seed, and the field readers share its scratch buffer, so a text from there lasts
 * only until the next field read on that object. The number texts sit in static buffers common to
 * all objects. Positions in texts and row tables count from 1, with 0 for "not found". Output
 * buffers come from the caller, who has to provide room for the result and its terminator.
 */
#include "Engine/ilib/Util.h"

#include "Engine/ilib/FixedString.h"
#include "Engine/ilib/TextFormat.h"
#include "Platform/win32/AsciiCase.h"
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Time.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kSpiralEntries = 900;

// The offsets fit in int8_t because entry 900 lies on the ring 15 cells from the centre. Raising
// kSpiralEntries needs a check of that range.
struct SpiralTable {
  int8_t dx[kSpiralEntries];
  int8_t dy[kSpiralEntries];
  uint16_t marker;  // kSpiralEntries once built
};
SpiralTable g_spiral;

// The table has static storage, so the marker is zero before any constructor runs and the first
// caller builds it, even during start-up. The marker is set last, after the entries are complete.
void build_spiral() {
  if (g_spiral.marker == kSpiralEntries) return;
  for (int e = 1; e <= kSpiralEntries; ++e) {
    int dx, dy;
    // The large width and height keep the index from wrapping within the 900 entries.
    Util::spiral_offset(e, kSpiralEntries, kSpiralEntries, &dx, &dy);
    g_spiral.dx[e - 1] = static_cast<int8_t>(dx);
    g_spiral.dy[e - 1] = static_cast<int8_t>(dy);
  }
  g_spiral.marker = kSpiralEntries;
}

constexpr uint32_t kBitMasks[20] = {1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,  1u << 5,  1u << 6,
                                    1u << 7,  1u << 8,  1u << 9,  1u << 10, 1u << 11, 1u << 12, 1u << 13,
                                    1u << 14, 1u << 15, 1u << 16, 1u << 17, 1u << 18, 1u << 19};

// [dx + 1][dy + 1]
constexpr int kStepHeading[3][3] = {{225, 270, 315}, {180, 0, 0}, {135, 90, 45}};

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Gives the largest whole r with r * r <= a. A double has 53 bits of precision, so the estimate
// can be slightly off for large values; the loops step it down, then up, to the exact root.
uint32_t isqrt64(uint64_t a) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(a)));
  while (r * r > a) --r;
  while ((r + 1) * (r + 1) <= a) ++r;
  return static_cast<uint32_t>(r);
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The last write time of the first match, false when nothing matches.
bool last_write_time(const char* path, FILETIME* out) {
  if (!path || !*path) return false;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path, &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  // Only the first match is wanted, so the search handle is released before the time is used.
  FindClose(search);
  *out = data.ftLastWriteTime;
  return true;
}

}  // namespace

// Objects with an init_priority are constructed before globals without one, so constructors of
// those globals can already use both. Each object has its own seed, roll and scratch.
__attribute__((init_priority(110))) Util util;
__attribute__((init_priority(110))) Util util_second;

// With seed 0 the random sequence is the same in each run until seed_with_time is called.
Util::Util() : scratch(), flag(0), seed(0), roll(0), chance_sum(0) { build_spiral(); }

// --- Random numbers -----------------------------------------------------------------------------

void Util::seed_with_time() { seed = static_cast<uint32_t>(time(nullptr)); }

// A linear congruential step modulo 2^32. Bits 16 to 30 are returned because the low bits of such
// a generator repeat after short periods. From seed 0 the first two results are 0 and 346.
int Util::random15() {
  seed = seed * 22695477u + 1u;
  return static_cast<int>((seed >> 16) & 0x7FFF);
}

// Scales 0..32767 down to 0..n-1 by a multiply and a shift: with n = 100, 16384 gives 50 and 32767
// gives 99. The product stays within 32 bits for n up to 131072.
int Util::random(int n) {
  return static_cast<int>((static_cast<uint32_t>(random15()) * static_cast<uint32_t>(n)) >> 15);
}

// Advances the generator, then hands out the whole 32-bit state instead of the 15 bits.
uint32_t Util::random_raw() {
  random15();
  return seed;
}

// The result stays below 1: the highest value is 32767/32768.
float Util::random_fraction() { return static_cast<float>(random15()) * (1.0f / 32768.0f); }

// Here 1 can be reached: 32767 * 32769 is 2^30 - 1, which rounds to 2^30 as a float. The integer
// product still fits in an int.
float Util::random_unit() { return static_cast<float>(random15() * 32769) / 1073741824.0f; }

// Both ends can occur. For 1 to 6, a draw of 0 gives 1 + int(0.5) = 1 and 32767 gives 1 + int(5.5)
// = 6. The difference hi - lo must fit in an int.
int Util::random_int(int lo, int hi) {
  double r = random15();
  return lo + static_cast<int>(r / 32767.0 * static_cast<double>(hi - lo) + 0.5);
}

float Util::random_float(float lo, float hi) {
  double r = random15();
  return static_cast<float>(lo + r / 32767.0 * (static_cast<double>(hi) - lo));
}

// Starts a weighted choice: one roll is kept and the sum is reset, then add_chance is called for
// each option in turn.
int Util::roll_percent() {
  roll = random(100) + 1;
  chance_sum = 0;
  return roll;
}

int Util::add_chance(int weight) {
  // With a roll of 45 and weights 30 and 50, the first call compares with 30 and gives 0, the
  // second compares with 80 and gives 1. Later non-negative weights give 1 too, so the caller
  // takes the first hit.
  chance_sum += weight;
  return roll < chance_sum ? 1 : 0;
}

// --- Numbers ------------------------------------------------------------------------------------

int32_t Util::round(double x) {
  // Halves go away from zero, alike on both sides: 2.5 gives 3 and -2.5 gives -3. The rounded
  // value must fit in 32 bits.
  return x >= 0 ? static_cast<int32_t>(std::floor(x + 0.5)) : -static_cast<int32_t>(std::floor(0.5 - x));
}

// Halves go towards positive infinity, unlike in round: -2.5 with n = 0 gives -2, and 1.25 with n
// = 1 gives 1.3.
double Util::round_half_up(double x, int n) {
  for (int i = 0; i < n; ++i) x *= 10.0;
  x = std::floor(x + 0.5);
  for (int i = 0; i < n; ++i) x /= 10.0;
  return x;
}

float Util::round_hundredths(float x) {
  float v = x * 100.0f;
  float whole = std::trunc(v);
  float fraction = v - whole;
  // The comparisons are strict, so an exact half is cut towards zero: 0.125 becomes 12.5 and ends
  // as 0.12.
  if (fraction > 0.5f) whole += 1.0f;
  if (fraction < -0.5f) whole -= 1.0f;
  return whole * 0.01f;
}

float Util::round_decimals(float x, int n, int mode) {
  float scale = 1.0f;
  for (int i = 0; i < n; ++i) scale *= 10.0f;
  float v = x * scale;
  float whole = std::trunc(v);
  float fraction = v - whole;
  // Mode 1 rounds down, mode 2 up, and other modes to the nearest with halves towards zero. For
  // -1.25 and n = 1 the scaled value is -12.5, which gives -1.3, -1.2 and -1.2.
  if (mode == 1) {
    if (fraction < 0) whole -= 1.0f;
  } else if (mode == 2) {
    if (fraction > 0) whole += 1.0f;
  } else {
    if (fraction > 0.5f) whole += 1.0f;
    if (fraction < -0.5f) whole -= 1.0f;
  }
  return whole / scale;
}

int Util::clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// A NaN fails both comparisons and is returned unchanged.
double Util::clamp_float(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

int Util::isqrt(int32_t a) { return a <= 0 ? 0 : static_cast<int>(isqrt64(static_cast<uint64_t>(a))); }

// Squares are summed in 64 bits, so large sides cannot overflow.
int Util::hypot(int a, int b) {
  // Each side is widened before it is multiplied. The root is rounded down, so sides 1 and 1 give
  // 1.
  uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(a) * a) + static_cast<uint64_t>(static_cast<int64_t>(b) * b);
  return static_cast<int>(isqrt64(s));
}

int Util::distance(int x1, int y1, int x2, int y2) { return hypot(x2 - x1, y2 - y1); }

int Util::chebyshev_distance(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

// The product is formed in 64 bits and the quotient is cut towards zero: -7 * 1 / 2 gives -3. A
// zero divisor gives 0.
int32_t Util::mul_div(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(a) * b / c);
}

int32_t Util::mul_div_round(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  // Magnitudes are taken in 64 bits, where even -2147483648 has a positive counterpart; the sign
  // is put back at the end.
  uint64_t p = static_cast<uint64_t>(std::llabs(a)) * static_cast<uint64_t>(std::llabs(b));
  uint64_t d = static_cast<uint64_t>(std::llabs(c));
  uint64_t q = p / d;
  // Rounds a half away from zero: a remainder of 2 passes for d = 4 (2 > 1) but not for d = 5 (2 >
  // 2 fails).
  if (p % d > (d - 1) / 2) ++q;
  // True when an odd number of the three values is negative.
  bool negative = ((a < 0) != (b < 0)) != (c < 0);
  int64_t r = static_cast<int64_t>(q);
  return static_cast<int32_t>(negative ? -r : r);
}

uint32_t Util::mul_div_unsigned(uint32_t a, uint32_t b, uint32_t c) {
  if (c == 0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(a) * b / c);
}

uint32_t Util::mul_div_unsigned_round(uint32_t a, uint32_t b, uint32_t c) {
  if (c == 0) return 0;
  uint64_t p = static_cast<uint64_t>(a) * b;
  uint64_t q = p / c;
  if (p % c > (c - 1) / 2) ++q;
  return static_cast<uint32_t>(q);
}

bool Util::nearly_equal(float a, float b, float tolerance) {
  // The value of larger magnitude sets the band: 100 with tolerance 0.01 accepts values strictly
  // between 99 and 101. For a negative one the comparisons turn round, as the scaled bounds swap
  // order.
  float large = std::fabs(a) > std::fabs(b) ? a : b;
  float small = std::fabs(a) > std::fabs(b) ? b : a;
  if (large >= 0) return large * (1 - tolerance) < small && small < large * (1 + tolerance);
  return large * (1 - tolerance) > small && small > large * (1 + tolerance);
}

// Takes two codes from 0 to 7 and gives the shorter way round, 0 to 4: codes 1 and 7 differ by 6,
// which becomes 2.
int Util::direction_difference(int a, int b) {
  int d = std::abs(a - b);
  return d < 5 ? d : 8 - d;
}

// Only the signs of the step count. Heading 0 points along positive dy and 90 along positive dx; a
// step of (0, 0) gives 0 as well.
int Util::step_heading(int dx, int dy) { return kStepHeading[sign(dx) + 1][sign(dy) + 1]; }

// The way back from step_heading: 0 gives (0, 1), 90 gives (1, 0) and 180 gives (0, -1). Negative
// headings are first raised by whole turns, so -90 is handled as 270.
void Util::heading_step(int a, int* dx, int* dy) {
  while (a < 0) a += 360;
  a %= 360;
  *dx = (a >= 45 && a <= 135) ? 1 : (a >= 186 && a <= 353) ? -1 : 0;
  *dy = (a >= 96 && a <= 264) ? -1 : (a < 85 || a > 273) ? 1 : 0;
}

// Takes corners ordered low to high. An axis on which the rectangles overlap or touch counts 0,
// and the larger gap is the result: x spans 0..10 and 15..20 give 5 if the y spans overlap.
int Util::rect_gap(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
  int h = bx2 < ax1 ? ax1 - bx2 : ax2 < bx1 ? bx1 - ax2 : 0;
  int v = by2 < ay1 ? ay1 - by2 : ay2 < by1 ? by1 - ay2 : 0;
  return std::max(h, v);
}

void Util::set_bit(uint32_t& word, int i) {
  // The range check matches the 20 entries of kBitMasks; other bit numbers leave the word
  // unchanged.
  if (i >= 0 && i < 20) word |= kBitMasks[i];
}

uint64_t Util::available_memory() {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure, which gives 0 here.
  return pages > 0 && page > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) : 0;
}

// A wait in wall time, taken from the millisecond timer: the C runtime's clock counts the
// process's processor time on Linux, which a busy wait would not measure against the wall.
void Util::delay(float seconds) {
  // The unsigned difference stays right when the millisecond timer wraps past 2^32, which
  // comparing against an end time would not.
  DWORD start = timeGetTime();
  DWORD wait = seconds > 0 ? static_cast<DWORD>(seconds * 1000.0f) : 0;
  while (timeGetTime() - start < wait) {
  }
}

// --- Number texts -------------------------------------------------------------------------------

const char* Util::format_number(int32_t value, int style) {
  // The result lasts until the next call, from whichever Util object, so two results cannot be
  // held at once without copying the first.
  static char buffer[TEMP_NUMBER_BYTES];
  std::snprintf(buffer, sizeof buffer, "%s", text_number(value, style));
  return buffer;
}

const char* Util::format_real(double value, int style) {
  static char buffer[TEMP_NUMBER_BYTES];
  std::snprintf(buffer, sizeof buffer, "%s", text_real(value, style));
  return buffer;
}

const char* Util::int_text(int32_t value) {
  static char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

const char* Util::guid_text_parts(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t d4[8]) {
  // The last eight bytes follow one another without a hyphen, which makes 37 characters and the
  // terminator.
  static char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X}", d1, d2, d3, d4[0], d4[1],
                d4[2], d4[3], d4[4], d4[5], d4[6], d4[7]);
  return buffer;
}

// Goes through format_number and therefore overwrites that method's buffer too. The result lives
// in a static of its own until the next call.
const char* Util::ordinal_text(int32_t n) {
  static FixedString text;
  text = format_number(n, NUMBER_GROUPED);
  if (n >= 11 && n <= 13)
    text += "th";
  else
    switch (n % 10) {
      case 1: text += "st"; break;
      case 2: text += "nd"; break;
      case 3: text += "rd"; break;
      default: text += "th"; break;
    }
  return text;
}

// --- Strings ------------------------------------------------------------------------------------

int Util::substring(char* out, const char* text, int start, int n) {
  // "ABCDEF" with start 3 and n 2 gives "CD". A negative n takes the rest of the text, and a start
  // behind the end gives an empty one. memmove lets out overlap text.
  int len = static_cast<int>(std::strlen(text));
  if (start < 1) start = 1;
  int from = start - 1;
  int take = from >= len ? 0 : len - from;
  if (n >= 0 && n < take) take = n;
  std::memmove(out, text + (take > 0 ? from : 0), static_cast<size_t>(take));
  out[take] = 0;
  return 1;
}

int Util::find_char(const char* text, char c, int start, int last) {
  int len = static_cast<int>(std::strlen(text));
  // A negative last, or one behind the end, searches to the end of the text.
  if (last < 0 || last > len) last = len;
  for (int i = start < 1 ? 1 : start; i <= last; ++i)
    if (text[i - 1] == c) return i;
  return 0;
}

int Util::find_text(const char* text, const char* pattern, int start, int limit) {
  int len = static_cast<int>(std::strlen(text));
  int plen = static_cast<int>(std::strlen(pattern));
  if (limit < 0 || limit > len) limit = len;
  if (plen == 0) return 0;
  // The whole match has to lie within limit: "bc" in "abcabc" from 3 is found at 5, but not with
  // limit 5, as it ends at 6.
  for (int i = start < 1 ? 1 : start; i + plen - 1 <= limit; ++i)
    if (std::strncmp(text + i - 1, pattern, static_cast<size_t>(plen)) == 0) return i;
  return 0;
}

char* Util::cut_at_word(char* out, const char* text, int n) {
  if (n < 0) n = 0;
  // Looks one character beyond n, enough to tell whether the text is longer without measuring all
  // of it.
  int len = static_cast<int>(strnlen(text, static_cast<size_t>(n) + 1));
  int take = std::min(len, n);
  std::memmove(out, text, static_cast<size_t>(take));
  out[take] = 0;
  // A blank right behind the cut means the last word is complete: "red green" gives "red" for n =
  // 3, and for n = 5 "red g" is cut back to "red". A single long word stays cut at n. text[n] is
  // read after out is written, so out needs to be a separate buffer.
  if (len <= n || text[n] == ' ') return out;
  char* blank = std::strrchr(out, ' ');
  if (blank) *blank = 0;
  return out;
}

char Util::to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Util::to_lower(char c) { return win32::LowerAscii(c); }

namespace {
// The n characters from the 1-based start, never past the terminator.
int span_of(const char* text, int start, int n, const char** from) {
  int len = static_cast<int>(std::strlen(text));
  if (start < 1) start = 1;
  int rest = start - 1 >= len ? 0 : len - (start - 1);
  *from = text + (rest > 0 ? start - 1 : len);
  return n < 0 || n > rest ? rest : n;
}
}  // namespace

// Measures within the span only: "  ab c" with start 1 and n 4 covers "  ab" and gives 2.
int Util::length_without_leading_blanks(const char* text, int start, int n) {
  const char* p;
  n = span_of(text, start, n, &p);
  int i = 0;
  while (i < n && p[i] == ' ') ++i;
  return n - i;
}

int Util::length_without_trailing_blanks(const char* text, int start, int n) {
  const char* p;
  n = span_of(text, start, n, &p);
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

char* Util::copy_trim_left(char* out, const char* text) {
  while (*text == ' ') ++text;
  // The terminator moves along with the text, and memmove allows out and text to be the same
  // buffer, which trim_left relies on.
  std::memmove(out, text, std::strlen(text) + 1);
  return out;
}

char* Util::copy_trim_right(char* out, const char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  std::memmove(out, text, n);
  out[n] = 0;
  return out;
}

char* Util::copy_first_word(char* out, const char* text) {
  while (*text == ' ') ++text;
  size_t n = 0;
  while (text[n] && text[n] != ' ') ++n;
  std::memmove(out, text, n);
  out[n] = 0;
  return out;
}

char* Util::trim_left(char* text) { return copy_trim_left(text, text); }
char* Util::trim_right(char* text) { return copy_trim_right(text, text); }
char* Util::first_word(char* text) { return copy_first_word(text, text); }

char* Util::blanks(char* out, int n) {
  if (n < 0) n = 0;
  std::memset(out, ' ', static_cast<size_t>(n));
  out[n] = 0;
  return out;
}

int Util::is_blank(const char* text, int n) {
  // With n of 0 or less the whole text is checked; an empty text counts as blank.
  for (int i = 0; (n <= 0 || i < n) && text[i]; ++i)
    if (text[i] != ' ') return 0;
  return 1;
}

// Makes the text exactly n characters long, so the buffer needs n + 1 bytes. Blanks start at the
// first c when one is given and found, else at the end of the text: "AB;CD" with n = 6 and ';'
// becomes "AB" and four blanks.
char* Util::pad(char* text, int n, char c) {
  if (n < 0) n = 0;
  int len = static_cast<int>(strnlen(text, static_cast<size_t>(n)));
  int from = len;
  if (c) {
    const char* at = static_cast<const char*>(std::memchr(text, c, static_cast<size_t>(len)));
    if (at) from = static_cast<int>(at - text);
  }
  for (int i = from; i < n; ++i) text[i] = ' ';
  text[n] = 0;
  return text;
}

bool Util::is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == ':' ||
         c == '\\' || c == '_';
}

int Util::word_equal(const char* text, const char* word) {
  size_t n = std::strlen(word);
  if (std::strncmp(text, word, n) != 0) return 0;
  // The word must end where the text ends or a blank follows: "load" equals "load file" but not
  // "loader".
  return text[n] == 0 || text[n] == ' ' ? 1 : 0;
}

int Util::begins_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0 ? 1 : 0;
}

int Util::begins_with_nocase(const char* text, const char* prefix) {
  // A text shorter than the prefix stops at its terminator, which differs from the prefix
  // character.
  for (; *prefix; ++text, ++prefix)
    if (to_upper(*text) != to_upper(*prefix)) return 0;
  return 1;
}

uint32_t Util::hash(const char* text, int n) {
  if (n < 0) n = static_cast<int>(std::strlen(text));
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    // The explicit signed char gives the same hash on platforms where plain char is unsigned.
    // Earlier characters and the position enter each step: "AB" gives 65, then 65 + 66 * 67 =
    // 4487, while "BA" gives 4486.
    int32_t c = static_cast<signed char>(text[i]);
    sum += static_cast<uint32_t>(c) * (sum + static_cast<uint32_t>(i) + 1u);
  }
  return sum;
}

// --- Fields -------------------------------------------------------------------------------------

const char* Util::field_text(const char* field, int n) {
  // A field has a fixed width and no terminator of its own, so at most 120 bytes are copied and
  // terminated in scratch.
  int take = n < 0 ? 0 : std::min(n, 120);
  std::memcpy(scratch, field, static_cast<size_t>(take));
  scratch[take] = 0;
  size_t len = std::strlen(scratch);
  while (len > 0 && scratch[len - 1] == ' ') scratch[--len] = 0;
  return scratch;
}

char* Util::copy_field(char* out, const char* field, int n) {
  if (n < 0) n = 0;
  // Trims by length alone, without scratch and its limit of 120; out needs up to n + 1 bytes.
  int len = n;
  while (len > 0 && field[len - 1] == ' ') --len;
  std::memmove(out, field, static_cast<size_t>(len));
  out[len] = 0;
  return out;
}

int Util::field_int(const char* field, int n) {
  int take = n < 0 ? 0 : std::min(n, 120);
  std::memcpy(scratch, field, static_cast<size_t>(take));
  scratch[take] = 0;
  // Leading blanks are passed over and a field without a number gives 0. The earlier text in
  // scratch is gone after this call.
  return std::atoi(scratch);
}

double Util::field_real(const char* field, int n) {
  int take = n < 0 ? 0 : std::min(n, 120);
  std::memcpy(scratch, field, static_cast<size_t>(take));
  scratch[take] = 0;
  return std::atof(scratch);
}

// --- Files --------------------------------------------------------------------------------------

bool Util::file_exists(const char* name) {
  if (!name || !*name) return false;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(name, &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool Util::is_directory(const char* path) {
  if (!path || !*path) return false;
  char copy[MAX_PATH + 1];
  size_t len = std::strlen(path);
  if (len > MAX_PATH) return false;
  std::memcpy(copy, path, len + 1);
  // One trailing separator is dropped before the query, but a path that is only a separator is
  // kept.
  if (len > 1 && is_separator(copy[len - 1])) copy[len - 1] = 0;
  DWORD attributes = GetFileAttributesA(copy);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int Util::compare_file_times(const char* path, const char* other) {
  FILETIME a, b;
  bool has_a = last_write_time(path, &a);
  bool has_b = last_write_time(other, &b);
  // Two existing files give the sign of first against second, negative when the first is older. 2
  // or -2 says that only the first or only the second exists; 0 also covers neither.
  if (has_a && has_b) return static_cast<int>(CompareFileTime(&a, &b));
  if (has_a) return 2;
  if (has_b) return -2;
  return 0;
}

char* Util::file_name_part(char* out, const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (is_separator(*p)) name = p + 1;
  // A path that ends in a separator gives an empty name. Longer names are cut to MAX_PATH
  // characters.
  std::snprintf(out, MAX_PATH + 1, "%s", name);
  return out;
}

char* Util::replace_extension(char* out, const char* name, const char* extension) {
  const char* dot = std::strchr(name, '.');
  // The dot is kept from the name, so the extension comes without one: "map.dat" and "txt" give
  // "map.txt". The search takes the first dot.
  size_t keep = dot ? static_cast<size_t>(dot - name) + 1 : 0;
  size_t ext = std::strlen(extension);
  std::memmove(out, name, keep);
  std::memmove(out + keep, extension, ext + 1);
  return out;
}

// The millisecond count wraps after about 49.7 days; compare times by unsigned subtraction, as
// delay does.
uint32_t Util::get_time() { return timeGetTime(); }

// --- Row tables ---------------------------------------------------------------------------------

void Util::delete_row(void* table, int n, int size, int r) {
  if (r < 1 || r > n || size <= 0) return;
  char* rows = static_cast<char*>(table);
  // Closes the gap by moving the later rows down one place. The old last row stays in memory, and
  // the caller has to lower its own count.
  std::memmove(rows + static_cast<size_t>(r - 1) * size, rows + static_cast<size_t>(r) * size,
               static_cast<size_t>(n - r) * size);
}

void* Util::insert_row(void* table, int n, int size, int r, const void* row) {
  if (r < 1) r = 1;
  if (r > n + 1) r = n + 1;
  char* rows = static_cast<char*>(table);
  char* at = rows + static_cast<size_t>(r - 1) * size;
  // The table needs room for n + 1 rows. The shift comes before the new row is copied, so a row
  // pointer into the shifted part would then see other data.
  if (r <= n) std::memmove(at + size, at, static_cast<size_t>(n - r + 1) * size);
  if (row)
    std::memmove(at, row, static_cast<size_t>(size));
  else
    std::memset(at, 0, static_cast<size_t>(size));
  return at;
}

int Util::binary_search(const void* key, const void* table, int n, int size, RowCompare compare, int* position) {
  const char* rows = static_cast<const char*>(table);
  auto row = [&](int i) { return rows + static_cast<size_t>(i) * size; };
  // First row not below the key, then first row above it (0-based).
  int lo = 0, hi = n < 0 ? 0 : n;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (compare(key, row(mid)) > 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  int first = lo;
  hi = n < 0 ? 0 : n;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (compare(key, row(mid)) >= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The position lies behind any equal rows and suits insert_row. In rows 10, 20, 20, 30 the key
  // 20 returns 2 with position 4, and 25 returns 0 with position 4.
  if (position) *position = lo + 1;
  return first < lo ? first + 1 : 0;
}

// --- Fills --------------------------------------------------------------------------------------

void Util::fill16(void* target, uint16_t value, int count) {
  unsigned char* p = static_cast<unsigned char*>(target);
  // Copying two bytes at a time lets the target have any alignment; count is in values, not bytes.
  for (int i = 0; i < count; ++i) std::memcpy(p + 2 * static_cast<size_t>(i), &value, 2);
}

void Util::fill_except(void* target, int byte, int size, int count, ...) {
  if (size <= 0) return;
  unsigned char* base = static_cast<unsigned char*>(target);
  struct Range {
    size_t from, to;
  };
  std::vector<Range> ranges;
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) {
    // The arguments come as count pairs of a pointer and an int length, read in that order. Ranges
    // outside the target are left out and others are clipped to it.
    const unsigned char* at = static_cast<const unsigned char*>(va_arg(args, const void*));
    int length = va_arg(args, int);
    if (length <= 0 || at + length <= base || at >= base + size) continue;
    size_t from = at < base ? 0 : static_cast<size_t>(at - base);
    size_t to = std::min(static_cast<size_t>(at + length - base), static_cast<size_t>(size));
    ranges.push_back({from, to});
  }
  va_end(args);
  // Earliest start first, and of those the longest, as the ranges are skipped in that order.
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.from != b.from ? a.from < b.from : a.to > b.to; });
  size_t pos = 0;
  for (const Range& r : ranges) {
    // A range that ends inside the part already passed must not move pos back, or kept bytes would
    // be filled. With size 10 and ranges 2..4 and 4..5, bytes 0..1 and 6..9 are filled.
    if (r.to <= pos) continue;
    if (r.from > pos) std::memset(base + pos, byte, r.from - pos);
    pos = r.to;
  }
  if (pos < static_cast<size_t>(size)) std::memset(base + pos, byte, static_cast<size_t>(size) - pos);
}

// --- Spiral -------------------------------------------------------------------------------------

void Util::spiral_offset(int index, int width, int height, int* dx, int* dy) {
  int m = static_cast<int16_t>(std::min(width, height) + 1);
  int64_t cells = static_cast<int64_t>(m) * m;
  *dx = 0;
  *dy = 0;
  if (cells <= 0) return;
  int e = static_cast<int>((static_cast<int64_t>(index) - 1) % cells + 1);
  // Index 1 is the centre; an index below 1 ends here too, as its remainder is not positive.
  if (e <= 1) return;
  int i = 1;
  while (i < 210 && i * i < e) i += 2;
  // h is the ring's distance from the centre and i its side length. The rings inside hold (i -
  // 2)^2 cells, so k counts from 1 within this one.
  int h = (i - 1) / 2;
  int k = e - (i - 2) * (i - 2);
  // Shifts the start so that a ring begins beside its corner (-h, h) and ends on it, next to the
  // following ring. Indexes 2 to 4 give (0, 1), (1, 1), (1, 0), index 9 gives (-1, 1) and 10 gives
  // (-1, 2). A negative remainder leaves k at 0 or below, which the first branch below handles.
  k = (k - 1 - (i - 3) / 2) % (4 * i - 4) + 1;
  int t;
  if (k < i)
    t = k - 1;
  else if (k <= 3 * (i - 1))
    t = 2 * i - 1 - k;
  else
    t = k + 3 - 4 * i;
  *dx = Util::clamp(t, -h, h);
  // t swings between -2h and 2h. While |t| is above h, dx rests on a side and dy moves; otherwise
  // dy rests, so the path is a square.
  int u = std::min((i - 1) - std::abs(t), h);
  *dy = (i < k && k <= 3 * i - 3) ? -u : u;
}

void Util::spiral_lookup(int index, int width, int height, int* dx, int* dy) {
  int64_t side = std::min(width, height);
  int64_t cells = side * side;
  if (cells <= 0) {
    *dx = 0;
    *dy = 0;
    return;
  }
  int64_t e = (static_cast<int64_t>(index) - 1) % cells + 1;
  // Indexes below 1 also end up here, which keeps the table subscript e - 1 from going negative.
  if (e <= 1) {
    *dx = 0;
    *dy = 0;
    return;
  }
  // The order of cells does not depend on the width and height, only the wrapping does, so one
  // table serves all sizes.
  if (e <= kSpiralEntries) {
    build_spiral();
    *dx = g_spiral.dx[e - 1];
    *dy = g_spiral.dy[e - 1];
    return;
  }
  spiral_offset(index, width, height, dx, dy);
}
