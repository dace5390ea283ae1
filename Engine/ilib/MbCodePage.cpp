/*
 * Turns a locale name or a code page number into one process-wide state: the current page number
 * and a 256-entry table flagging lead bytes. mb_set_locale only parses the name and picks a
 * number, then passes it to mb_set_code_page, which alone writes the state and refuses a page
 * outside the two built-in lists. A failed call leaves the earlier page and flags in force.
 */
#include "Engine/ilib/MbCodePage.h"

#include "Platform/win32/AsciiCase.h"

#include <cstdlib>
#include <cstring>

namespace {

unsigned g_code_page = 0;
unsigned char g_lead[256] = {};

// Both ends are inclusive. A lo of 0 marks an unused slot, for pages with fewer than three ranges.
struct LeadRange {
  unsigned char lo, hi;
};

struct DbcsPage {
  unsigned code_page;
  LeadRange ranges[3];
};

// The double-byte code pages and the bytes that lead their two-byte characters.
const DbcsPage kDbcsPages[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}, {0, 0}}},         // Japanese (Shift-JIS)
    {936, {{0x81, 0xFE}, {0, 0}, {0, 0}}},               // Simplified Chinese (GBK)
    {949, {{0x81, 0xFE}, {0, 0}, {0, 0}}},               // Korean (Unified Hangul)
    {950, {{0x81, 0xFE}, {0, 0}, {0, 0}}},               // Traditional Chinese (Big5)
    {1361, {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}},  // Korean (Johab)
};

// Single-byte code pages: every byte is a character.
const unsigned kSbcsPages[] = {0,   437, 737, 775, 850,  852,  855,  857,  860,  861,  862,  863,  864,
                               865, 866, 869, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

struct Language {
  const char* name;
  unsigned code_page;
};

// Windows language names and abbreviations with their ANSI code page.
const Language kLanguages[] = {
    {"english", 1252},
    {"american", 1252},
    {"enu", 1252},
    {"eng", 1252},
    {"german", 1252},
    {"deu", 1252},
    {"french", 1252},
    {"fra", 1252},
    {"spanish", 1252},
    {"esp", 1252},
    {"italian", 1252},
    {"ita", 1252},
    {"dutch", 1252},
    {"nld", 1252},
    {"portuguese", 1252},
    {"ptb", 1252},
    {"ptg", 1252},
    {"swedish", 1252},
    {"sve", 1252},
    {"norwegian", 1252},
    {"nor", 1252},
    {"danish", 1252},
    {"dan", 1252},
    {"finnish", 1252},
    {"fin", 1252},
    {"icelandic", 1252},
    {"isl", 1252},
    {"polish", 1250},
    {"plk", 1250},
    {"czech", 1250},
    {"csy", 1250},
    {"hungarian", 1250},
    {"hun", 1250},
    {"slovak", 1250},
    {"sky", 1250},
    {"slovenian", 1250},
    {"croatian", 1250},
    {"romanian", 1250},
    {"russian", 1251},
    {"rus", 1251},
    {"ukrainian", 1251},
    {"bulgarian", 1251},
    {"greek", 1253},
    {"ell", 1253},
    {"turkish", 1254},
    {"trk", 1254},
    {"hebrew", 1255},
    {"arabic", 1256},
    {"lithuanian", 1257},
    {"latvian", 1257},
    {"estonian", 1257},
    {"vietnamese", 1258},
    {"thai", 874},
    {"japanese", 932},
    {"jpn", 932},
    {"chinese", 936},
    {"chinese-simplified", 936},
    {"chs", 936},
    {"chinese-traditional", 950},
    {"cht", 950},
    {"korean", 949},
    {"kor", 949},
};

bool ascii_iequal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    ca = win32::LowerAscii(ca);
    cb = win32::LowerAscii(cb);
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

// Page 0 is in the single-byte list, so it counts as known; UTF-8 (65001) is in neither list and
// is refused.
bool known_code_page(unsigned cp) {
  for (const DbcsPage& p : kDbcsPages)
    if (p.code_page == cp) return true;
  for (unsigned s : kSbcsPages)
    if (s == cp) return true;
  return false;
}

}  // namespace

bool mb_set_code_page(unsigned code_page) {
  if (!known_code_page(code_page)) return false;
  std::memset(g_lead, 0, sizeof g_lead);
  for (const DbcsPage& p : kDbcsPages) {
    if (p.code_page != code_page) continue;
    // Slots with lo 0 are skipped, or byte 0 would be flagged. Page 932 flags 0x81..0x9F and
    // 0xE0..0xFC, 31 + 29 = 60 bytes; a single-byte page matches no entry and keeps the cleared
    // table.
    for (const LeadRange& r : p.ranges)
      for (unsigned b = r.lo; r.lo != 0 && b <= r.hi; ++b) g_lead[b] = 1;
  }
  g_code_page = code_page;
  return true;
}

bool mb_set_locale(const char* name, unsigned code_page_hint) {
  if (name == nullptr) return false;
  // A hint of 0 is a known page, so it selects single-byte mode, not the 1252 fallback.
  if (name[0] == 0)  // the user's default locale
    return mb_set_code_page(known_code_page(code_page_hint) ? code_page_hint : 1252);
  if (ascii_iequal(name, "C")) return mb_set_code_page(0);

  // Language[_Country][.codepage]; names longer than a locale name are refused.
  char language[64];
  size_t len = std::strcspn(name, "_.");
  // The longest language part that fits is 63 characters plus the terminator. An empty one passes
  // only when the name starts with the dot; "_x" is refused.
  if (len >= sizeof language || (len == 0 && name[0] != '.')) return false;
  std::memcpy(language, name, len);
  language[len] = 0;

  unsigned cp = 0;
  bool found = false;
  for (const Language& l : kLanguages) {
    if (ascii_iequal(l.name, language)) {
      cp = l.code_page;
      found = true;
      break;
    }
  }
  // A number after the dot overrides the table's page: "german.1250" gives 1250, not 1252.
  const char* dot = std::strchr(name, '.');
  if (dot != nullptr) {
    const char* digits = dot + 1;
    // strtoul would skip blanks and take a sign, so the first character must be a digit.
    if (*digits < '0' || *digits > '9') return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(digits, &end, 10);
    // A number too big for unsigned long comes back as its maximum, so it fails the range test
    // too.
    if (*end != 0 || v > 0xFFFFu) return false;
    // A code page alone (".932") is a locale too.
    if (!found && len != 0) return false;
    cp = static_cast<unsigned>(v);
    found = true;
  }
  if (!found) return false;
  return mb_set_code_page(cp);
}

unsigned mb_code_page() { return g_code_page; }

int mb_is_lead(unsigned char b) { return g_lead[b]; }

// The pointer is to the live table, so its contents change with the next successful page change.
const unsigned char* mb_lead_table() { return g_lead; }
