/*
 * Carries out TextPtr's string operations in four text encodings. Small rule types say how one
 * character is read, stepped over and written; the w_ templates build their loops on them, and
 * routines that work on bytes or units directly fill in elsewhere. Each mode has one constant
 * table of function pointers, and the TextPtr methods reach it through g_r. set_code_page switches
 * g_r, the case functions, the unit size and the mode number together; until then the single-byte
 * set is in force. This state is shared by every TextPtr, which holds nothing but an address, so a
 * text must be read in the mode it was written in.
 */
#include "Engine/ilib/TextPtr.h"

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/MbCodePage.h"
#include "Platform/win32/AsciiCase.h"

#include <cctype>
#include <cstring>

namespace {

typedef unsigned char uchar;

// Bytes are handled as unsigned: a plain char may be signed, and a byte of 0x80 or more would then
// turn negative and spoil both comparisons and the index into g_lead3.
inline uchar* U(char* p) { return reinterpret_cast<uchar*>(p); }
inline const uchar* U(const char* p) { return reinterpret_cast<const uchar*>(p); }
inline char* C(uchar* p) { return reinterpret_cast<char*>(p); }

// ---------------------------------------------------------------------------
// Per-character case. The C locale's rules: only the ASCII letters change case,
// and values beyond a byte (two-byte characters, wide units) are their own case.

uint32_t c_tolower(uint32_t ch) { return win32::LowerAscii(ch); }
uint32_t c_toupper(uint32_t ch) { return (ch >= 'a' && ch <= 'z') ? ch - 32 : ch; }

// Lead-byte mode's own rule; the same letters, kept apart since it is its own routine.
uint32_t lead_lower(uint32_t ch) { return win32::LowerAscii(ch); }
uint32_t lead_upper(uint32_t ch) { return (ch >= 'a' && ch <= 'z') ? ch - 32 : ch; }

// Used by the folding compares, the case changes and char_lower/char_upper. set_code_page sets
// both along with g_r.
uint32_t (*g_lower)(uint32_t) = c_tolower;
uint32_t (*g_upper)(uint32_t) = c_toupper;

// Indexed by byte value, nonzero for a lead byte. Filled only when mode 3 is chosen; while it is
// all zero, every byte counts as a character of its own.
uchar g_lead3[256] = {};  // lead bytes of mode 3
// Bytes in one unit, which is also the size of the terminator that byte_size_terminated adds.
int g_unit = 1;
int g_textMode = 0;

// ---------------------------------------------------------------------------
// Character rules of each mode.

struct Single {
  static uint32_t get(const uchar* p) { return p[0]; }
  static uchar* next(uchar* p) { return p + 1; }
  static uchar* put(uchar* p, uint32_t ch) {
    p[0] = static_cast<uchar>(ch);
    return p + 1;
  }
};

// One or two bytes; a lead byte followed by the terminator is a character of its own.
template <class Lead>
struct Dbcs {
  static uint32_t get(const uchar* p) {
    // With 0x81 as a lead byte, 81 40 reads as 0x8140, but 81 00 reads as 0x81 and leaves the zero
    // to end the text. next makes the same test; if the two disagreed, a loop could step over the
    // terminator.
    if (Lead::is_lead(p[0]) && p[1] != 0) return (uint32_t(p[0]) << 8) | p[1];
    return p[0];
  }
  static uchar* next(uchar* p) { return (Lead::is_lead(p[0]) && p[1] != 0) ? p + 2 : p + 1; }
  static uchar* put(uchar* p, uint32_t ch) {
    // The value alone decides the size: 0x8140 writes two bytes, 0x41 or the terminator one. The
    // caller must have room for either.
    if (ch & 0xFF00u) {
      p[0] = static_cast<uchar>(ch >> 8);
      p[1] = static_cast<uchar>(ch);
      return p + 2;
    }
    p[0] = static_cast<uchar>(ch);
    return p + 1;
  }
};

struct CodePageLead {
  static bool is_lead(uchar b) { return mb_is_lead(b) != 0; }
};
struct RangeLead {
  static bool is_lead(uchar b) { return g_lead3[b] != 0; }
};
typedef Dbcs<CodePageLead> CodePage;
typedef Dbcs<RangeLead> LeadByte;

// Two-byte units, high byte first. Every wide operation reads units through these
// two bytes, so searches and comparisons agree with what `put` writes.
struct Wide {
  // Building the unit from bytes makes the result independent of the machine's byte order and of
  // the pointer's alignment. Only two zero bytes end a text; 0x0041 has a zero high byte and is an
  // ordinary character.
  static uint32_t get(const uchar* p) { return (uint32_t(p[0]) << 8) | p[1]; }
  static uchar* next(uchar* p) { return p + 2; }
  static uchar* put(uchar* p, uint32_t ch) {
    p[0] = static_cast<uchar>(ch >> 8);
    p[1] = static_cast<uchar>(ch);
    return p + 2;
  }
};

inline int sign(long d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// ---------------------------------------------------------------------------
// Walks: generic character loops over a mode's rules.

template <class M>
uint32_t w_get(const char* p) {
  return M::get(U(p));
}
template <class M>
char* w_next(char* p) {
  return C(M::next(U(p)));
}
// Stops at the terminator: stepping over it would leave the text.
template <class M>
char* w_advance(char* p, int n) {
  uchar* u = U(p);
  for (int i = 0; i < n && M::get(u) != 0; ++i) u = M::next(u);
  return C(u);
}
template <class M>
char* w_put(char* p, uint32_t ch) {
  return C(M::put(U(p), ch));
}
template <class M>
int w_length(const char* p) {
  uchar* u = const_cast<uchar*>(U(p));
  int n = 0;
  while (M::get(u) != 0) {
    u = M::next(u);
    ++n;
  }
  return n;
}

// Bytes from p to the position of its terminator.
template <class M>
int w_bytes(const char* p) {
  // The terminator is not counted. Wide texts need this walk because strlen would stop at the
  // first zero byte, which may be half of a unit.
  uchar* u = const_cast<uchar*>(U(p));
  uchar* s = u;
  while (M::get(u) != 0) u = M::next(u);
  return static_cast<int>(u - s);
}

template <class M>
char* w_find_char(char* p, uint32_t ch) {
  uchar* u = U(p);
  for (;;) {
    uint32_t v = M::get(u);
    // The match is tested before the end, so searching for 0 finds the terminator, as strchr does.
    // Callers that look up characters in a set must rule out 0 first.
    if (v == ch) return C(u);
    if (v == 0) return nullptr;
    u = M::next(u);
  }
}
template <class M>
char* w_find_last_char(char* p, uint32_t ch) {
  uchar* u = U(p);
  uchar* found = nullptr;
  for (;;) {
    uint32_t v = M::get(u);
    if (v == ch) found = u;
    if (v == 0) return C(found);
    u = M::next(u);
  }
}
// Matches only at character boundaries of the text.
template <class M>
char* w_find_text(char* p, const char* t) {
  uchar* u = U(p);
  for (;;) {
    uchar* a = u;
    uchar* b = const_cast<uchar*>(U(t));
    for (;;) {
      // An empty search text matches at once. The inner loop cannot run past the end of the
      // searched text, since its 0 differs from the nonzero vb and breaks the loop.
      uint32_t vb = M::get(b);
      if (vb == 0) return C(u);
      if (M::get(a) != vb) break;
      a = M::next(a);
      b = M::next(b);
    }
    if (M::get(u) == 0) return nullptr;
    u = M::next(u);
  }
}

// Compares character values. `Fold` lowers both sides; `Limit` stops after n
// characters; `Diff` returns the difference of the first differing values, else
// -1/1. `Flag` (lead-byte mode's limited compares) returns 1 for any difference.
enum CmpResult { kSign, kDiff, kFlag };
template <class M, bool Fold, bool Limit, CmpResult R>
int w_compare(const char* a, const char* b, int n) {
  uchar* x = const_cast<uchar*>(U(a));
  uchar* y = const_cast<uchar*>(U(b));
  // With Limit set, an n of 0 or less compares nothing and gives 0, so callers need no guard of
  // their own.
  for (int i = 0; !Limit || i < n; ++i) {
    uint32_t vx = M::get(x), vy = M::get(y);
    if (Fold) {
      vx = g_lower(vx);
      vy = g_lower(vy);
    }
    // Testing the difference before the end makes a shorter text the smaller one: its 0 meets a
    // nonzero value. Past this test both values are equal, so one check for 0 covers both texts.
    // For 'a' against 'c', kSign gives -1, kDiff -2 and kFlag 1.
    if (vx != vy) {
      if (R == kFlag) return 1;
      if (R == kDiff) return static_cast<int>(static_cast<long>(vx) - static_cast<long>(vy));
      return vx < vy ? -1 : 1;
    }
    if (vx == 0) return 0;
    x = M::next(x);
    y = M::next(y);
  }
  return 0;
}
template <class M, bool Fold, CmpResult R>
int w_compare_all(const char* a, const char* b) {
  return w_compare<M, Fold, false, R>(a, b, 0);
}

template <class M, bool Upper>
void w_change_case(char* p) {
  uchar* u = U(p);
  for (;;) {
    uint32_t v = M::get(u);
    if (v == 0) return;
    uint32_t c = Upper ? g_upper(v) : g_lower(v);
    // Rewriting in place works because only ASCII letters change, and the new letter is as wide as
    // the old. Whole characters are tested, so the 0x61 in a pair 81 61 is not mistaken for 'a'.
    if (c != v) M::put(u, c);
    u = M::next(u);
  }
}

// Copies at most n characters. Stops after n characters without a terminator,
// as the C library's n-copies do; a shorter text is copied with its terminator.
template <class M>
void w_ncopy_open(char* d, const char* s, int n) {
  uchar* src = const_cast<uchar*>(U(s));
  uchar* dst = U(d);
  for (int i = 0; i < n; ++i) {
    // For n = 2, "a" is copied with its terminator, while "ab" fills both places and gets none.
    // Unlike strncpy, nothing is zero-filled after a short text.
    uchar* e = M::next(src);
    if (M::get(src) == 0) {
      M::put(dst, 0);
      return;
    }
    std::memcpy(dst, src, e - src);
    dst += e - src;
    src = e;
  }
}
// Copies at most n characters and always terminates (lead-byte mode).
template <class M>
void w_ncopy_term(char* d, const char* s, int n) {
  // The destination needs room for n characters and the terminator, up to 2n + 1 bytes when all of
  // them are two-byte ones.
  uchar* src = const_cast<uchar*>(U(s));
  uchar* dst = U(d);
  for (int i = 0; i < n && M::get(src) != 0; ++i) {
    uchar* e = M::next(src);
    std::memcpy(dst, src, e - src);
    dst += e - src;
    src = e;
  }
  M::put(dst, 0);
}
// Bytes taken by the first n characters of s (whole characters only, at most
// max_bytes when that is not negative).
template <class M>
int w_char_bytes(const char* s, int n, int max_bytes) {
  uchar* start = const_cast<uchar*>(U(s));
  uchar* src = start;
  for (int i = 0; i < n && M::get(src) != 0; ++i) {
    uchar* e = M::next(src);
    // A character that would cross the limit is left out whole. With characters of 1, 2 and 2
    // bytes and max_bytes 4, the ends fall at 1, 3 and 5, so the result is 3.
    if (max_bytes >= 0 && e - start > max_bytes) break;
    src = e;
  }
  return static_cast<int>(src - start);
}
template <class M>
void w_ncat(char* d, const char* s, int n) {
  char* end = d + w_bytes<M>(d);
  int bytes = w_char_bytes<M>(s, n, -1);
  std::memmove(end, s, bytes);
  // The terminator goes through M::put so that wide text gets both of its zero bytes.
  M::put(U(end + bytes), 0);
}
// Appends whole characters of at most n bytes and terminates.
template <class M>
void w_nbcat(char* d, const char* s, int n) {
  char* end = d + w_bytes<M>(d);
  // A negative n is turned into 0 because a negative max_bytes means no limit. Passing n as the
  // character count too is harmless, since n bytes never hold more than n characters.
  int bytes = w_char_bytes<M>(s, n < 0 ? 0 : n, n < 0 ? 0 : n);
  std::memmove(end, s, bytes);
  M::put(U(end + bytes), 0);
}

// ---------------------------------------------------------------------------
// Mode 0: the byte routines of the C library.

uint32_t s_get(const char* p) { return U(p)[0]; }
char* s_next(char* p) { return p + 1; }
// Plain arithmetic that does not look for the terminator, unlike w_advance, so the caller must
// keep n within the text.
char* s_advance(char* p, int n) { return n > 0 ? p + n : p; }
char* s_put(char* p, uint32_t ch) {
  *p = static_cast<char>(ch);
  return p + 1;
}
int s_length(const char* p) { return static_cast<int>(std::strlen(p)); }
// The length is taken before anything moves, and memmove allows the two texts to overlap. Modes 1
// and 3 share this routine, as their texts also end in a single zero byte.
void s_copy(char* d, const char* s) { std::memmove(d, s, std::strlen(s) + 1); }
void s_ncopy(char* d, const char* s, int n) {
  // A negative n would become a huge size_t, hence the test. strncpy zero-fills after a short text
  // but writes no terminator when the text has n bytes or more.
  if (n > 0) std::strncpy(d, s, n);
}
void s_cat(char* d, const char* s) { s_copy(d + std::strlen(d), s); }
void s_ncat(char* d, const char* s, int n) {
  if (n > 0) std::strncat(d, s, n);
}
// strchr narrows its argument to a char, so without the range test 0x141 would be found as 0x41,
// 'A'.
char* s_find_char(char* p, uint32_t ch) { return ch > 0xFF ? nullptr : std::strchr(p, static_cast<int>(ch)); }
char* s_find_last_char(char* p, uint32_t ch) { return ch > 0xFF ? nullptr : std::strrchr(p, static_cast<int>(ch)); }
char* s_find_text(char* p, const char* t) { return std::strstr(p, t); }
int s_compare(const char* a, const char* b) { return w_compare_all<Single, false, kSign>(a, b); }
// strncmp promises only the sign of its result, so it is reduced to the -1, 0 or 1 that s_compare
// gives.
int s_ncompare(const char* a, const char* b, int n) { return n > 0 ? sign(std::strncmp(a, b, n)) : 0; }
int s_icollate(const char* a, const char* b) { return w_compare_all<Single, true, kSign>(a, b); }
int s_nicollate(const char* a, const char* b, int n) { return w_compare<Single, true, true, kSign>(a, b, n); }

// ---------------------------------------------------------------------------
// Mode 1 specifics: the multibyte code page's n-byte copy never splits a character.

void cp_nbcopy(char* d, const char* s, int n) {
  if (n <= 0) return;
  // With n = 4 and characters of 1, 2 and 2 bytes, three bytes are copied and one is zeroed. A
  // text that fills all n bytes gets no terminator.
  int bytes = w_char_bytes<CodePage>(s, n, n);
  std::memmove(d, s, bytes);
  // A two-byte character cut by the limit leaves a terminator in its place; the
  // rest of the n bytes is zero-filled.
  std::memset(d + bytes, 0, n - bytes);
}

// ---------------------------------------------------------------------------
// Mode 2 specifics: units of two bytes.

int wd_length(const char* p) { return w_length<Wide>(p); }
int wd_byte_size(const char* p) { return w_bytes<Wide>(p); }
void wd_copy(char* d, const char* s) { std::memmove(d, s, w_bytes<Wide>(s) + 2); }
// Copies at most n units and zero-fills the rest of the n units.
void wd_nunits_copy(char* d, const char* s, int n) {
  if (n <= 0) return;
  // With n = 5 and a text of three units, 6 bytes are moved and 4 zeroed. A text of n units or
  // more is left without a terminator.
  int units = w_length<Wide>(s);
  if (units > n) units = n;
  std::memmove(d, s, 2 * units);
  std::memset(d + 2 * units, 0, 2 * (n - units));
}
// The byte count is halved to whole units, so an odd last byte is not touched: n = 7 handles three
// units.
void wd_nbcopy(char* d, const char* s, int n) { wd_nunits_copy(d, s, n / 2); }
void wd_cat(char* d, const char* s) { wd_copy(d + w_bytes<Wide>(d), s); }
void wd_ncat(char* d, const char* s, int n) {
  if (n < 0) n = 0;
  w_ncat<Wide>(d, s, n);
}
void wd_nbcat(char* d, const char* s, int n) { wd_ncat(d, s, n / 2); }
int wd_nbcompare(const char* a, const char* b, int n) { return w_compare<Wide, false, true, kSign>(a, b, n / 2); }

// ---------------------------------------------------------------------------
// Mode 1 and 3: byte routines where all single-unit encodings agree.

int b_byte_size(const char* p) { return static_cast<int>(std::strlen(p)); }
int b_nbcompare(const char* a, const char* b, int n) { return n > 0 ? sign(std::strncmp(a, b, n)) : 0; }
// Bytes and character values can order texts differently. With 0x81 a lead byte and 0xA0 not, a
// lone A0 ranks above the pair 81 40 here, but below it in the mode's collate, which compares 0xA0
// with 0x8140.
int b_compare(const char* a, const char* b) { return w_compare_all<Single, false, kSign>(a, b); }

// ---------------------------------------------------------------------------
// The routine table.

struct Routines {
  // The tables below fill these members by position. A new member needs an entry at the same place
  // in all four, and since neighbours often share a type, the compiler will not notice two that
  // are swapped. The n of the nb routines counts bytes, that of the other n routines characters.
  uint32_t (*get)(const char*);
  char* (*next)(char*);
  char* (*advance)(char*, int);
  char* (*put)(char*, uint32_t);
  int (*length)(const char*);
  int (*byte_size)(const char*);
  void (*copy)(char*, const char*);
  void (*ncopy)(char*, const char*, int);
  void (*nbcopy)(char*, const char*, int);
  void (*cat)(char*, const char*);
  void (*ncat)(char*, const char*, int);
  void (*nbcat)(char*, const char*, int);
  char* (*find_char)(char*, uint32_t);
  char* (*find_last_char)(char*, uint32_t);
  char* (*find_text)(char*, const char*);
  int (*compare)(const char*, const char*);
  int (*ncompare)(const char*, const char*, int);
  int (*nbcompare)(const char*, const char*, int);
  int (*collate)(const char*, const char*);
  int (*ncollate)(const char*, const char*, int);
  int (*icollate)(const char*, const char*);
  int (*nicollate)(const char*, const char*, int);
  void (*lower)(char*);
  void (*upper)(char*);
};

// Collation follows the C locale, where it is the ordinal order.
const Routines kSingle = {
    s_get,
    s_next,
    s_advance,
    s_put,
    s_length,
    s_length,
    s_copy,
    s_ncopy,
    s_ncopy,
    s_cat,
    s_ncat,
    s_ncat,
    s_find_char,
    s_find_last_char,
    s_find_text,
    s_compare,
    s_ncompare,
    s_ncompare,
    s_compare,
    s_ncompare,
    s_icollate,
    s_nicollate,
    w_change_case<Single, false>,
    w_change_case<Single, true>,
};

// Size, copy and cat can work on plain bytes because a zero byte is never taken as the second half
// of a character. Lengths, searches and case changes must go by characters.
const Routines kCodePage = {
    w_get<CodePage>,
    w_next<CodePage>,
    w_advance<CodePage>,
    w_put<CodePage>,
    w_length<CodePage>,
    b_byte_size,
    s_copy,
    w_ncopy_open<CodePage>,
    cp_nbcopy,
    s_cat,
    w_ncat<CodePage>,
    w_nbcat<CodePage>,
    w_find_char<CodePage>,
    w_find_last_char<CodePage>,
    w_find_text<CodePage>,
    w_compare_all<CodePage, false, kSign>,
    w_compare<CodePage, false, true, kSign>,
    b_nbcompare,
    w_compare_all<CodePage, false, kSign>,
    w_compare<CodePage, false, true, kSign>,
    w_compare_all<CodePage, true, kSign>,
    w_compare<CodePage, true, true, kSign>,
    w_change_case<CodePage, false>,
    w_change_case<CodePage, true>,
};

// Uses none of the byte routines of the other modes, since those stop at the first zero byte.
const Routines kWide = {
    w_get<Wide>,
    w_next<Wide>,
    w_advance<Wide>,
    w_put<Wide>,
    wd_length,
    wd_byte_size,
    wd_copy,
    wd_nunits_copy,
    wd_nbcopy,
    wd_cat,
    wd_ncat,
    wd_nbcat,
    w_find_char<Wide>,
    w_find_last_char<Wide>,
    w_find_text<Wide>,
    w_compare_all<Wide, false, kSign>,
    w_compare<Wide, false, true, kSign>,
    wd_nbcompare,
    w_compare_all<Wide, false, kSign>,
    w_compare<Wide, false, true, kSign>,
    w_compare_all<Wide, true, kSign>,
    w_compare<Wide, true, true, kSign>,
    w_change_case<Wide, false>,
    w_change_case<Wide, true>,
};

// The limited routines differ from mode 1: ncopy always terminates, while nbcopy and nbcat count
// raw bytes and may cut a pair. The character-limited compares return only 0 or 1, which tells
// equal from different but gives no order for sorting. find_text matches bytes, not character
// boundaries.
const Routines kLeadByte = {
    w_get<LeadByte>,
    w_next<LeadByte>,
    w_advance<LeadByte>,
    w_put<LeadByte>,
    w_length<LeadByte>,
    b_byte_size,
    s_copy,
    w_ncopy_term<LeadByte>,
    s_ncopy,
    s_cat,
    w_ncat<LeadByte>,
    s_ncat,
    w_find_char<LeadByte>,
    w_find_last_char<LeadByte>,
    s_find_text,
    b_compare,
    w_compare<LeadByte, false, true, kFlag>,
    b_nbcompare,
    w_compare_all<LeadByte, false, kDiff>,
    w_compare<LeadByte, false, true, kFlag>,
    w_compare_all<LeadByte, true, kDiff>,
    w_compare<LeadByte, true, true, kFlag>,
    w_change_case<LeadByte, false>,
    w_change_case<LeadByte, true>,
};

// Never null, so TextPtr methods can be called before set_code_page.
const Routines* g_r = &kSingle;

// Reads a hexadecimal number as "%x" does: blanks, an optional 0x, digits.
// Returns false when no digit was read. Large values saturate.
bool read_hex(const char*& s, unsigned& out) {
  while (*s == ' ' || *s == '\t') ++s;
  // The prefix is skipped only when a digit follows. Otherwise "0x" reads as the number 0 and s
  // stops at the 'x'.
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && std::isxdigit(static_cast<uchar>(s[2]))) s += 2;
  unsigned long long v = 0;
  bool any = false;
  for (;; ++s) {
    uchar c = static_cast<uchar>(*s);
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    any = true;
    v = v * 16 + d;
    // Clamping after each digit keeps the next v * 16 + d well inside 64 bits, however long the
    // number is.
    if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  }
  out = static_cast<unsigned>(v);
  return any;
}

void fill_lead_bytes(const char* ranges) {
  // Clearing first means a new list replaces the old one instead of adding to it; a null list
  // leaves no lead bytes. "81-9f,e0-fc" marks 31 + 29 = 60 bytes.
  std::memset(g_lead3, 0, sizeof g_lead3);
  if (ranges == nullptr) return;
  const char* s = ranges;
  for (;;) {
    const char* item_end = std::strchr(s, ',');
    const char* stop = item_end ? item_end : s + std::strlen(s);
    // Parse within the item only.
    char item[64];
    size_t len = static_cast<size_t>(stop - s);
    // An item longer than 63 bytes is cut, which keeps room for the terminator.
    if (len >= sizeof item) len = sizeof item - 1;
    std::memcpy(item, s, len);
    item[len] = 0;
    const char* q = item;
    unsigned lo = 0, hi = 0;
    if (read_hex(q, lo)) {
      hi = lo;
      // The '-' must follow the first number directly, though blanks may come after it. If no
      // number follows, hi stays equal to lo and just that one byte is marked.
      if (*q == '-') {
        ++q;
        unsigned h;
        if (read_hex(q, h)) hi = h;
      }
      // hi can be as large as 0xFFFFFFFF, so the second test keeps the index inside the table. b
      // is wider than a byte and reaches 0x100 to end the loop. A backwards range such as "9f-81"
      // marks nothing.
      for (unsigned b = lo; b <= hi && b <= 0xFF; ++b) g_lead3[b] = 1;
    }
    if (!item_end) break;
    s = item_end + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

void set_code_page(const char* locale_name, unsigned code_page, int mode, const char* lead_ranges) {
  // The code page is tried only when the locale name is null or refused. Success of either call
  // overrides the mode passed in, which therefore counts only when both fail.
  if (locale_name != nullptr && mb_set_locale(locale_name, code_page)) {
    mode = 1;
  } else if (mb_set_code_page(code_page)) {
    mode = 1;
  } else {
    ErrorHandler::message_box("Code Page %u not supported", code_page);
  }
  // An invalid mode returns before any shared state here is touched, so the previous table, case
  // functions and unit size stay in force together.
  if (mode < 0 || mode > 3) return;

  g_textMode = mode;
  g_unit = mode == 2 ? 2 : 1;
  switch (mode) {
    case 0: g_r = &kSingle; break;
    case 1: g_r = &kCodePage; break;
    case 2: g_r = &kWide; break;
    case 3: g_r = &kLeadByte; break;
  }
  if (mode == 3) {
    // Other modes leave the old lead-byte table as it is, because only the mode 3 routines read
    // it.
    fill_lead_bytes(lead_ranges);
    g_lower = lead_lower;
    g_upper = lead_upper;
  } else {
    g_lower = c_tolower;
    g_upper = c_toupper;
  }
}

int text_mode() { return g_textMode; }
int text_unit_size() { return g_unit; }
uint32_t char_lower(uint32_t ch) { return g_lower(ch); }
uint32_t char_upper(uint32_t ch) { return g_upper(ch); }

uint32_t TextPtr::get() const { return g_r->get(m_p); }
TextPtr& TextPtr::next() {
  m_p = g_r->next(m_p);
  return *this;
}
TextPtr TextPtr::advance(int n) const { return n < 0 ? *this : TextPtr(g_r->advance(m_p, n)); }
TextPtr TextPtr::put(uint32_t ch) const { return TextPtr(g_r->put(m_p, ch)); }
int TextPtr::length() const { return g_r->length(m_p); }
int TextPtr::byte_size() const { return g_r->byte_size(m_p); }
int TextPtr::byte_size_terminated() const { return g_r->byte_size(m_p) + g_unit; }

TextPtr TextPtr::copy(TextPtr text) const {
  g_r->copy(m_p, text.m_p);
  return *this;
}
TextPtr TextPtr::copy_end(TextPtr text) const {
  // Measured before the copy, which may overwrite the source if the two overlap. The result points
  // at the terminator, so the next copy_end there appends.
  int n = g_r->byte_size(text.m_p);
  g_r->copy(m_p, text.m_p);
  return TextPtr(m_p + n);
}
TextPtr TextPtr::copy_range(TextPtr begin, TextPtr end) const {
  // A null end stands for the terminator of begin, so the whole rest of the text is copied.
  if (end.m_p == nullptr) return copy_end(begin);
  // A range given backwards copies nothing rather than a huge length.
  long n = end.m_p > begin.m_p ? static_cast<long>(end.m_p - begin.m_p) : 0;
  std::memmove(m_p, begin.m_p, n);
  TextPtr at(m_p + n);
  // Writes the terminator in the size of the mode; the destination needs room for it beyond the n
  // bytes.
  at.put(0);
  return at;
}
void TextPtr::copy_trimmed(TextPtr text, int n) const {
  TextPtr p = text;
  // Any other character resets it to -1, so at the end it is set only for blanks that reach the
  // end of the text or the limit. For "a b  " with n = 5, the blank at 1 is forgotten at 'b' and
  // run ends as 3.
  long run = -1;  // byte position where the latest run of blanks began
  while (p.m_p - text.m_p < n) {
    uint32_t v = p.get();
    if (v == 0) break;
    if (v == ' ') {
      if (run < 0) run = static_cast<long>(p.m_p - text.m_p);
    } else {
      run = -1;
    }
    p.next();
  }
  if (run < 0) {
    // Nothing to trim: the mode's own nbcopy rules apply, so a text that fills n bytes may end
    // without a terminator.
    g_r->nbcopy(m_p, text.m_p, n);
  } else {
    g_r->nbcopy(m_p, text.m_p, static_cast<int>(run));
    // nbcopy adds no terminator when the text goes on past its limit, as it does here with the
    // blanks. An all-blank text has run 0 and becomes empty.
    TextPtr(m_p + run).put(0);
  }
}
void TextPtr::ncopy(TextPtr text, int n) const { g_r->ncopy(m_p, text.m_p, n); }
void TextPtr::nbcopy(TextPtr text, int n) const { g_r->nbcopy(m_p, text.m_p, n); }
void TextPtr::cat(TextPtr text) const { g_r->cat(m_p, text.m_p); }
void TextPtr::ncat(TextPtr text, int n) const { g_r->ncat(m_p, text.m_p, n); }
void TextPtr::nbcat(TextPtr text, int n) const { g_r->nbcat(m_p, text.m_p, n); }

TextPtr TextPtr::find_char(uint32_t ch) const { return TextPtr(g_r->find_char(m_p, ch)); }
TextPtr TextPtr::find_last_char(uint32_t ch) const { return TextPtr(g_r->find_last_char(m_p, ch)); }
TextPtr TextPtr::find_text(TextPtr text) const { return TextPtr(g_r->find_text(m_p, text.m_p)); }

int TextPtr::compare(TextPtr text) const { return g_r->compare(m_p, text.m_p); }
int TextPtr::ncompare(TextPtr text, int n) const { return g_r->ncompare(m_p, text.m_p, n); }
int TextPtr::nbcompare(TextPtr text, int n) const { return g_r->nbcompare(m_p, text.m_p, n); }
int TextPtr::collate(TextPtr text) const { return g_r->collate(m_p, text.m_p); }
int TextPtr::ncollate(TextPtr text, int n) const { return g_r->ncollate(m_p, text.m_p, n); }
int TextPtr::icollate(TextPtr text) const { return g_r->icollate(m_p, text.m_p); }
int TextPtr::nicollate(TextPtr text, int n) const { return g_r->nicollate(m_p, text.m_p, n); }

TextPtr TextPtr::find_any(TextPtr set) const {
  for (TextPtr p = *this;; p.next()) {
    uint32_t v = p.get();
    // The end must be ruled out before the lookup: find_char(0) would find the terminator of the
    // set and report a match.
    if (v == 0) return TextPtr();
    if (!set.find_char(v).is_null()) return p;
  }
}
int TextPtr::span_not(TextPtr set) const {
  // Counts characters, not bytes, so the result suits advance. Without a match it is the length of
  // the text.
  int n = 0;
  for (TextPtr p = *this;; p.next(), ++n) {
    uint32_t v = p.get();
    if (v == 0 || !set.find_char(v).is_null()) return n;
  }
}
int TextPtr::span(TextPtr set) const {
  int n = 0;
  for (TextPtr p = *this;; p.next(), ++n) {
    uint32_t v = p.get();
    if (v == 0 || set.find_char(v).is_null()) return n;
  }
}
TextPtr TextPtr::skip_set(TextPtr set) const {
  for (TextPtr p = *this;; p.next()) {
    uint32_t v = p.get();
    // Gives null rather than the position of the terminator when only members of the set are left;
    // token relies on this to see that the text is used up.
    if (v == 0) return TextPtr();
    if (set.find_char(v).is_null()) return p;
  }
}
TextPtr TextPtr::token(TextPtr delimiters) {
  if (m_p == nullptr) return TextPtr();
  // With "," as delimiter, ",a,,b" gives "a", then "b", then null: leading and repeated delimiters
  // produce no empty tokens. The text is changed on the way, so it must be writable.
  TextPtr start = skip_set(delimiters);
  if (start.is_null()) {
    m_p = nullptr;
    return TextPtr();
  }
  TextPtr end = start.find_any(delimiters);
  if (end.is_null()) {
    m_p = nullptr;
  } else {
    *this = end.skip_set(delimiters);
    // Written only after the receiver has moved past the delimiters. Done earlier, the new
    // terminator would stop skip_set at once and the rest of the text would be lost.
    end.put(0);
  }
  return start;
}

void TextPtr::lower() const { g_r->lower(m_p); }
void TextPtr::upper() const { g_r->upper(m_p); }
