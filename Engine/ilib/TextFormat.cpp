#include "Engine/ilib/TextFormat.h"

#include "Engine/ilib/TextPtr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

char g_text_ring[TEXT_RING_SIZE][TEMP_TEXT_BYTES];
uint32_t g_text_index = 0;
char g_number_ring[TEXT_RING_SIZE][TEMP_NUMBER_BYTES];
uint32_t g_number_index = 0;

// Writes characters of the current mode into a fixed buffer. A character that
// would leave no room for the terminator is not written, nor anything after it,
// so a long result is cut at a character boundary instead of running over.
class Out {
public:
  Out(char* buf, int cap, int unit) : m_buf(buf), m_cap(cap), m_unit(unit) {}

  void put(uint32_t ch) {
    if (m_full) return;
    char tmp[4];
    int n = static_cast<int>(TextPtr(tmp).put(ch).ptr() - tmp);
    if (m_pos + n + m_unit > m_cap) {
      m_full = true;
      return;
    }
    std::memcpy(m_buf + m_pos, tmp, n);
    m_pos += n;
  }
  // A text of the current mode.
  void text(TextPtr s) {
    for (; !m_full && s.get() != 0; s.next()) put(s.get());
  }
  // A byte text (number texts), each byte a character.
  void bytes(const char* s) {
    for (; !m_full && *s != 0; ++s) put(static_cast<unsigned char>(*s));
  }
  void finish() {
    if (m_unit == 2) {
      m_buf[m_pos] = 0;
      m_buf[m_pos + 1] = 0;
    } else {
      m_buf[m_pos] = 0;
    }
  }

private:
  char* m_buf;
  int m_cap;
  int m_unit;
  int m_pos = 0;
  bool m_full = false;
};

// Byte writer of the number ring (number texts are plain bytes in every mode).
class NumOut {
public:
  explicit NumOut(char* buf) : m_buf(buf) {}
  void put(char c) {
    if (m_pos < TEMP_NUMBER_BYTES - 1) m_buf[m_pos++] = c;
  }
  void str(const char* s) {
    while (*s) put(*s++);
  }
  // Digits with "," before every group of three counted from the right.
  void grouped(const char* digits, bool group) {
    size_t n = std::strlen(digits);
    for (size_t i = 0; i < n; ++i) {
      if (group && i > 0 && (n - i) % 3 == 0) put(',');
      put(digits[i]);
    }
  }
  const char* finish() {
    m_buf[m_pos] = 0;
    return m_buf;
  }

private:
  char* m_buf;
  int m_pos = 0;
};

}  // namespace

char* temp_text(const char* source) {
  char* buf = g_text_ring[g_text_index++ % TEXT_RING_SIZE];
  if (source != nullptr) {
    Out out(buf, TEMP_TEXT_BYTES, text_unit_size());
    out.text(source);
    out.finish();
    buf[TEMP_TEXT_BYTES - 1] = 0;
  }
  return buf;
}

char* temp_number_text(const char* source) {
  char* buf = g_number_ring[g_number_index++ % TEXT_RING_SIZE];
  if (source != nullptr) {
    std::strncpy(buf, source, TEMP_NUMBER_BYTES - 1);
    buf[TEMP_NUMBER_BYTES - 1] = 0;
  }
  return buf;
}

const char* text_number(int32_t value, int style) {
  NumOut out(temp_number_text(nullptr));
  bool negative = value < 0;
  long long magnitude = value;
  if (negative) {
    magnitude = -magnitude;
    out.put('(');
  }
  if (style == NUMBER_CURRENCY) out.put('$');
  char digits[24];
  std::snprintf(digits, sizeof digits, "%lld", magnitude);
  out.grouped(digits, style != NUMBER_PLAIN);
  if (style == NUMBER_PERCENT) out.put('%');
  if (negative) out.put(')');
  return out.finish();
}

const char* text_real(double value, int style) {
  NumOut out(temp_number_text(nullptr));
  bool negative = value < 0;
  if (negative) out.put('(');
  if (style == NUMBER_CURRENCY) out.put('$');
  // Rounded to two decimals; a huge value gives many digits, which the ring
  // buffer cuts.
  char fixed[400];
  std::snprintf(fixed, sizeof fixed, "%.2f", std::fabs(value));
  char* point = std::strchr(fixed, '.');
  const char* decimals = "";
  if (point != nullptr) {
    *point = 0;
    decimals = point + 1;
  }
  out.grouped(fixed[0] ? fixed : "0", true);
  if (value > -1000.0 && value < 1000.0) {
    out.put('.');
    out.put(decimals[0] ? decimals[0] : '0');
    out.put(decimals[0] && decimals[1] ? decimals[1] : '0');
  }
  if (style == NUMBER_PERCENT) out.put('%');
  if (negative) out.put(')');
  return out.finish();
}

const char* text_roman(int32_t value) {
  static const char* const kUnits[10] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
  static const char* const kTens[10] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
  static const char* const kHundreds[10] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
  NumOut out(temp_number_text(nullptr));
  if (value > 0) {
    // Only the four lowest decimal positions are written; a thousands digit above
    // 3 repeats "M" (4000 is MMMM).
    int thousands = (value / 1000) % 10;
    for (int i = 0; i < thousands; ++i) out.put('M');
    out.str(kHundreds[(value / 100) % 10]);
    out.str(kTens[(value / 10) % 10]);
    out.str(kUnits[value % 10]);
  }
  return out.finish();
}

// ---------------------------------------------------------------------------
// The formatter.

namespace {

enum ArgType { ARG_SLOT = 0, ARG_INT, ARG_REAL, ARG_TEXT };

struct Arg {
  ArgType type = ARG_SLOT;
  int i = 0;
  double f = 0;
  const char* s = nullptr;
};

// A number given where a text is wanted (or the other way round) is never
// dereferenced: numbers convert, texts count as 0 and non-texts as nothing.
int int_of(const Arg& a) {
  if (a.type == ARG_REAL) {
    if (!(a.f == a.f)) return 0;
    if (a.f >= 2147483647.0) return 2147483647;
    if (a.f <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(a.f);
  }
  return a.type == ARG_INT || a.type == ARG_SLOT ? a.i : 0;
}
double real_of(const Arg& a) {
  if (a.type == ARG_REAL) return a.f;
  return a.type == ARG_TEXT ? 0.0 : a.i;
}
const char* text_of(const Arg& a) { return a.type == ARG_TEXT ? a.s : nullptr; }

bool is_digit(uint32_t c) { return c >= '0' && c <= '9'; }
bool is_section_letter(uint32_t c) { return c == '?' || c == 'p' || c == 'q' || c == 'j'; }

enum DirectiveKind { DIR_END, DIR_PERCENT, DIR_OTHER, DIR_ARG };

struct Directive {
  DirectiveKind kind;
  int number = 0;  // argument number; large values saturate
  int style = 0;
  uint32_t letter = 0;
  TextPtr after;  // position behind the specifier
};

int read_decimal(TextPtr& q) {
  int v = 0;
  while (is_digit(q.get())) {
    if (v < 100000) v = v * 10 + static_cast<int>(q.get() - '0');
    q.next();
  }
  return v;
}

// p stands on a "%".
Directive parse_directive(TextPtr p) {
  Directive s;
  TextPtr q = p;
  q.next();
  uint32_t c = q.get();
  if (c == 0) {
    s.kind = DIR_END;
    s.after = q;
  } else if (c == '%') {
    s.kind = DIR_PERCENT;
    s.after = q.next();
  } else if (!is_digit(c)) {
    s.kind = DIR_OTHER;
    s.after = q.next();
  } else {
    s.kind = DIR_ARG;
    s.number = read_decimal(q);
    if (q.get() == ',') {
      q.next();
      s.style = read_decimal(q);
    }
    s.letter = q.get();
    if (s.letter != 0) q.next();
    s.after = q;
  }
  return s;
}

// p stands behind a section letter: the position behind the section's "}" (or the
// terminator of a section left open), or p itself when no section follows.
TextPtr skip_section(TextPtr p) {
  if (p.get() != '{') return p;
  for (p.next(); p.get() != 0; p.next()) {
    if (p.get() == '}') return p.next();
  }
  return p;
}

void expand_section(Out& out, const Directive& s, const Arg& arg, TextPtr& pos) {
  TextPtr open = s.after;
  if (open.get() != '{') {
    pos = open;
    return;
  }
  int alternatives = 1;
  for (TextPtr p = open.advance(1); p.get() != 0 && p.get() != '}'; p.next())
    if (p.get() == '|') ++alternatives;

  int v = int_of(arg);
  int k = 0;
  switch (s.letter) {
    case '?': k = v != 0 ? 0 : 1; break;
    case 'p': k = (v == 0 || v == 1) ? 0 : 1; break;
    case 'q': k = v == 0 ? 0 : (v == 1 ? 1 : 2); break;
    case 'j': k = (v >= 1 && v <= alternatives) ? v - 1 : alternatives - 1; break;
  }
  if (k >= alternatives) {
    // The section lacks the alternative: it stays in the text as written.
    pos = open;
    return;
  }
  TextPtr p = open.advance(1);
  for (int skipped = 0; skipped < k; p.next())
    if (p.get() == '|') ++skipped;
  for (; p.get() != 0 && p.get() != '|' && p.get() != '}'; p.next()) out.put(p.get());
  pos = skip_section(open);
}

}  // namespace

namespace {

// The argument a specifier's letter takes; ARG_SLOT for a letter that takes none.
ArgType letter_type(uint32_t letter) {
  switch (letter) {
    case 'd':
    case 'z':
    case 'r':
    case '?':
    case 'p':
    case 'q':
    case 'j': return ARG_INT;
    case 'f': return ARG_REAL;
    case 's': return ARG_TEXT;
    default: return ARG_SLOT;
  }
}

struct Scan {
  ArgType types[10] = {};  // by argument number, from the format's letters
  int highest = 0;
  bool work = false;
  bool fits = true;  // every specifier takes an argument of the kind given
};

// With `given`, each specifier is also checked against the caller's arguments 1..given_count.
Scan scan_format(const char* format, const ArgType* given, int given_count) {
  Scan scan;
  for (TextPtr p(format); p.get() != 0;) {
    if (p.get() != '%') {
      p.next();
      continue;
    }
    Directive s = parse_directive(p);
    p = s.after;
    if (s.kind == DIR_PERCENT) scan.work = true;
    if (s.kind != DIR_ARG) continue;
    scan.work = true;
    if (s.number > scan.highest) scan.highest = s.number;
    const ArgType type = letter_type(s.letter);
    if (s.number >= 1 && s.number <= 9 && type != ARG_SLOT) {
      scan.types[s.number] = type;
      if (given && (s.number > given_count || given[s.number] != type)) scan.fits = false;
    }
    if (is_section_letter(s.letter)) p = skip_section(p);
  }
  return scan;
}

// Arguments 1..count are in `arg`.
const char* expand(const char* format, const Arg* arg, int count) {
  char* buf = temp_text(nullptr);
  Out out(buf, TEMP_TEXT_BYTES, text_unit_size());
  for (TextPtr p(format); p.get() != 0;) {
    uint32_t c = p.get();
    if (c != '%') {
      out.put(c);
      p.next();
      continue;
    }
    Directive s = parse_directive(p);
    p = s.after;
    if (s.kind == DIR_PERCENT || s.kind == DIR_OTHER) {
      out.put('%');
      continue;
    }
    if (s.kind != DIR_ARG) continue;
    // Argument numbers outside 1..9, or beyond those read, write nothing.
    if (s.number < 1 || s.number > count) {
      if (is_section_letter(s.letter)) p = skip_section(p);
      continue;
    }
    const Arg& a = arg[s.number];
    int style = s.style == 0 ? 1 : s.style;
    switch (s.letter) {
      case 'd': out.bytes(text_number(int_of(a), style)); break;
      case 'z':
        if (int_of(a) != 0) out.bytes(text_number(int_of(a), style));
        break;
      case 'f': out.bytes(text_real(real_of(a), style)); break;
      case 's':
        if (text_of(a) != nullptr) out.text(text_of(a));
        break;
      case 'r':
        if (s.number <= 8 && int_of(a) != 0) out.bytes(text_roman(int_of(a)));
        break;
      case '?':
      case 'p':
      case 'q':
      case 'j': expand_section(out, s, a, p); break;
      default: break;
    }
  }
  out.finish();
  return buf;
}

void read_args(Arg* arg, const ArgType* types, int count, va_list args) {
  for (int n = 1; n <= count; ++n) {
    arg[n].type = types[n];
    switch (types[n]) {
      case ARG_REAL: arg[n].f = va_arg(args, double); break;
      case ARG_TEXT: arg[n].s = va_arg(args, const char*); break;
      default: arg[n].i = va_arg(args, int); break;
    }
  }
}

}  // namespace

const char* text_vformat(const char* format, va_list args) {
  if (format == nullptr) return "";
  // The format's letters decide the type of every argument.
  const Scan scan = scan_format(format, nullptr, 0);
  if (!scan.work) return format;
  const int count = scan.highest < 9 ? scan.highest : 9;
  Arg arg[10];
  read_args(arg, scan.types, count, args);
  return expand(format, arg, count);
}

const char* text_vformat_checked(const char* format, const char* kinds, va_list args) {
  if (format == nullptr) return "";
  ArgType given[10] = {};
  int count = 0;
  for (const char* k = kinds ? kinds : ""; *k; ++k) {
    const ArgType type = (*k == 'd' || *k == 'f' || *k == 's') ? letter_type(static_cast<unsigned char>(*k)) : ARG_SLOT;
    if (type == ARG_SLOT || count == 9) return nullptr;
    given[++count] = type;
  }
  const Scan scan = scan_format(format, given, count);
  if (!scan.fits) return nullptr;
  if (!scan.work) return format;
  Arg arg[10];
  read_args(arg, given, count, args);
  return expand(format, arg, count);
}

const char* text_format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* r = text_vformat(format, args);
  va_end(args);
  return r;
}
