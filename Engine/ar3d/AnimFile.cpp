/*
 * Reads little-endian fields from a FileMem with a bounds check before each read, and formats the
 * reports. The typed reads end in bytes, which checks left before touching the data; fail reports
 * the first error and clears m_ok, after which bytes and skip refuse to go on. A caller can
 * therefore chain reads and test only the combined result.
 */
#include "Engine/ar3d/AnimFile.h"

#include "Engine/ar3d/ReportLine.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"
#include "Platform/win32/LittleEndian.h"

#include <cstdarg>
#include <cstring>

namespace anim_file {

void (*log_output)(const char* line) = nullptr;

namespace {
// Declared apart from its definition because GCC does not accept the format attribute after the
// declarator of a definition.
void report_to(void (*output)(const char* line), const char* format, ...) __attribute__((format(printf, 2, 3)));
void report_to(void (*output)(const char* line), const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_line(output, format, args);
  va_end(args);
}
}  // namespace

void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_line(log_output, format, args);
  va_end(args);
}

// Folds only A to Z, whatever the locale, and compares as unsigned bytes, so values from 128 up
// sort after ASCII. A prefix comes first: "run" before "run2".
int compare_nocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

int64_t Reader::left() const {
  if (m_f->is_pass_through()) {
    // A pass-through file is measured at its source; a position past the end counts as nothing
    // left.
    const int64_t n = static_cast<int64_t>(m_f->source_file->size()) - m_f->source_file->tell();
    return n > 0 ? n : 0;
  }
  return m_f->remaining();
}

int64_t Reader::offset() const { return m_f->tell(); }

bool Reader::fail(const char* field, const char* what) {
  // Later failures stay silent, as they only follow from the first. The false result lets callers
  // return the call directly.
  if (m_ok)
    report_to(*m_output, "%s %s: %s at offset %lld: %s", m_kind, m_f->name[0] ? m_f->name : "(memory)", field,
              static_cast<long long>(offset()), what);
  m_ok = false;
  return false;
}

bool Reader::bytes(void* out, int64_t n, const char* field) {
  if (!m_ok) return false;
  // Checked before reading, so the position is still the start of the field when fail reports it.
  if (n < 0 || n > left()) return fail(field, m_ends);
  if (n > 0 && !m_f->read(out, static_cast<int>(n))) return fail(field, "cannot be read");
  return true;
}

bool Reader::skip(int64_t n, const char* field) {
  if (!m_ok) return false;
  if (n < 0 || n > left()) return fail(field, m_ends);
  if (n > 0 && m_f->seek(static_cast<int>(n), 1) < 0) return fail(field, "cannot be skipped");
  return true;
}

bool Reader::i32(int32_t& out, const char* field) {
  uint8_t b[4] = {};
  if (!bytes(b, 4, field)) return false;
  out = le_i32(b);
  return true;
}

bool Reader::u16(uint16_t& out, const char* field) {
  uint8_t b[2] = {};
  if (!bytes(b, 2, field)) return false;
  out = le16(b);
  return true;
}

bool Reader::i16(int16_t& out, const char* field) {
  uint16_t v = 0;
  if (!u16(v, field)) return false;
  out = static_cast<int16_t>(v);
  return true;
}

bool Reader::f32(float& out, const char* field) {
  int32_t v = 0;
  if (!i32(v, field)) return false;
  // Copies the bits unchanged, so NaN and infinity pass through to the caller.
  std::memcpy(&out, &v, 4);
  return true;
}

bool Reader::floats(float* out, int n, const char* field) {
  for (int i = 0; i < n; ++i)
    if (!f32(out[i], field)) return false;
  return true;
}

bool Reader::count(int32_t& out, const char* field, int64_t max, int64_t record) {
  const int64_t at = offset();
  if (!i32(out, field)) return false;
  if (out < 0 || out > max || (record > 0 && static_cast<int64_t>(out) * record > left())) {
    // Steps back over the count so that the report names its own offset: a count at 100 leaves the
    // position at 104. The product above is taken in 64 bits and cannot wrap.
    m_f->seek(static_cast<int>(at), 0);
    return fail(field, "count out of range");
  }
  return true;
}

bool Reader::text(char* out, int n, const char* field) {
  if (!bytes(out, n, field)) {
    // A failed read still leaves a terminated, empty string.
    out[0] = 0;
    return false;
  }
  out[n] = 0;
  return true;
}

}  // namespace anim_file
