#include "Engine/ilib/TextTable.h"

#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/FileMem.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/TextFormat.h"
#include "Engine/ilib/TextPtr.h"

#include <cstdlib>
#include <cstring>

TextTable text_table;
const char* const TEXT_TABLE_FILE = "RESOURCE\\T_BASIC.TXR";

namespace {

// ---------------------------------------------------------------------------
// File and memory: the table's only contact with the engine's files and heap.

const char* const kTextTableTag = "Engine\\ilib\\text";

// The whole file in memory. A file that cannot be opened stops the program
// ("Error opening file %s."), as every engine file does.
bool read_table_file(const char* name, FileMem& data) { return data.open(name, 1, 0) == 1 && data.buffer != nullptr; }
TextRecord* alloc_records(int n) {
  return static_cast<TextRecord*>(
      Mem::alloc_zeroed(sizeof(TextRecord) * static_cast<size_t>(n), kTextTableTag, __LINE__));
}
void free_records(TextRecord* r) { Mem::del(r, kTextTableTag, __LINE__); }

// ---------------------------------------------------------------------------
// Lines of the engine's text files: the text ends at the end mark 0x1A (or the
// end of the data), a line at CR with an optional LF (a lone LF ends one too),
// and blanks, commas, colons, tabs and equals signs before a line are passed over.

class LineReader {
public:
  LineReader(const unsigned char* data, int size) : m_pos(data), m_end(data + size) {
    const void* mark = std::memchr(data, 0x1A, size);
    if (mark) m_end = static_cast<const unsigned char*>(mark);
  }
  bool at_end() const { return m_pos >= m_end; }

  // Copies the next line (at most n characters, the rest of a longer line is
  // passed over) and terminates it. An empty result at the end of the text.
  void read_line(char* out, int n) {
    skip_separators();
    if (at_line_end()) next_line();
    int i = 0;
    while (!at_end() && !at_line_end()) {
      if (i < n) out[i++] = static_cast<char>(*m_pos);
      ++m_pos;
    }
    out[i] = 0;
    next_line();
  }

  // Line ends ahead of the read position, plus one: no more lines than this remain.
  int lines_left() const {
    int lines = 1;
    for (const unsigned char* p = m_pos; p < m_end; ++p)
      if (*p == '\n' || (*p == '\r' && !(p + 1 < m_end && p[1] == '\n'))) ++lines;
    return lines;
  }

private:
  static bool separator(unsigned char c) { return c == ' ' || c == ',' || c == ':' || c == '\t' || c == '='; }
  bool at_line_end() const { return !at_end() && (*m_pos == '\r' || *m_pos == '\n'); }
  void skip_separators() {
    while (!at_end() && separator(*m_pos)) ++m_pos;
  }
  void next_line() {
    while (!at_end() && !at_line_end()) ++m_pos;
    if (!at_end()) {
      if (*m_pos == '\r') ++m_pos;
      if (!at_end() && *m_pos == '\n') ++m_pos;
    }
    skip_separators();
  }

  const unsigned char* m_pos;
  const unsigned char* m_end;
};

// Appends the bytes of the character at p to a buffer of `cap` bytes, whole or not at all.
void append_char(char* buf, int cap, int& len, TextPtr p) {
  TextPtr e = p;
  e.next();
  int n = static_cast<int>(e.ptr() - p.ptr());
  if (len + n + 1 > cap) return;
  std::memcpy(buf + len, p.ptr(), n);
  len += n;
  buf[len] = 0;
}

// Reads a decimal integer as atoi does, saturating instead of overflowing.
int read_int(const char* s) {
  long long v = std::strtoll(s, nullptr, 10);
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

TextTable::~TextTable() { clear(); }

void TextTable::clear() {
  if (records) free_records(records);
  records = nullptr;
  count = 0;
}

void TextTable::parse_record(TextRecord& r) {
  char id[12] = {}, number[12] = {};
  int id_len = 0, key_len = 0, number_len = 0;
  std::memset(r.key, 0, sizeof r.key);
  r.text[0] = 0;
  int field = 1;
  TextPtr p(r.raw_line);
  for (; p.get() != 0; p.next()) {
    parse_pos = p.ptr();
    uint32_t c = p.get();
    if (field == 1) {
      append_char(id, sizeof id, id_len, p);
    } else if (field == 2) {
      // The key's "|" is not part of it; a key longer than 8 characters is cut.
      if (c != '|') append_char(r.key, sizeof r.key, key_len, p);
    } else {
      append_char(number, sizeof number, number_len, p);
    }
    if (c == '|' && ++field > 3) {
      p.next();
      break;
    }
  }
  if (field > 3) {
    // The text is the rest of the line; it fits, as the raw line has the same size.
    TextPtr(r.text).copy(p);
  }
  r.id = read_int(id);
  r.number = read_int(number);
  parse_pos = nullptr;
}

bool TextTable::load(const char* file_name) {
  FileMem data;
  if (!read_table_file(file_name, data)) return false;

  LineReader in(data.buffer, data.size);
  char line[TEXT_LINE_BYTES];
  in.read_line(line, 10);  // not used
  in.read_line(line, 10);
  int wanted = read_int(line);

  bool heading = false;
  while (!in.at_end()) {
    in.read_line(line, TEXT_LINE_BYTES - 1);
    if (line[0] == '#') {
      heading = true;
      break;
    }
  }
  if (!heading) return false;

  // The count comes from the file: never more records than lines are left.
  int capacity = wanted < 0 ? 0 : wanted;
  int lines = in.lines_left();
  if (capacity > lines) capacity = lines;

  TextRecord* table = alloc_records(capacity);
  int n = 0;
  while (n < capacity && !in.at_end()) {
    in.read_line(table[n].raw_line, TEXT_LINE_BYTES - 1);
    if (table[n].raw_line[0] == 0) break;
    ++n;
  }
  data.close();

  clear();
  records = table;
  count = n;
  for (int i = 0; i < count; ++i) parse_record(records[i]);
  return true;
}

// A record's format comes from the file, so it is checked against the arguments the caller
// gives; one that does not fit is reported once and gives `refused` in place of its text.
const char* TextTable::format_record(TextRecord& r, const char* refused, const char* kinds, va_list args) {
  const char* text = text_vformat_checked(r.text, kinds, args);
  if (text) return text;
  if (!r.refused) {
    r.refused = 1;
    ErrorHandler::message_box("Text %d (%s %d) does not fit the arguments \"%s\".", r.id, r.key, r.number,
                              kinds ? kinds : "");
  }
  return refused;
}

const char* TextTable::vget(const char* key, int number, const char* kinds, va_list args) {
  if (key == nullptr) return "";
  for (int i = 0; i < count; ++i) {
    if (records[i].number == number && std::strcmp(records[i].key, key) == 0)
      return format_record(records[i], key, kinds, args);
  }
  return key;
}

const char* TextTable::get(const char* key, int number, const char* kinds, ...) {
  va_list args;
  va_start(args, kinds);
  const char* r = vget(key, number, kinds, args);
  va_end(args);
  return r;
}

const char* TextTable::get_by_id(int id, const char* kinds, ...) {
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (records[mid].id == id) {
      va_list args;
      va_start(args, kinds);
      const char* r = format_record(records[mid], "", kinds, args);
      va_end(args);
      return r;
    }
    if (records[mid].id < id)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return "";
}
