/*
 * Implements a byte string that owns a heap buffer. m_Length excludes the terminator and
 * m_Capacity includes it, so a string with a buffer keeps m_Capacity at least m_Length + 1; an
 * empty string may have no buffer at all. Assignments go through RoomFor or copy the source's
 * capacity, while appends and inserts enlarge the buffer and keep its text. Deleting and
 * shortening end in Compact. Each of these may replace the buffer, so a pointer into the text
 * holds only until the next change.
 */
#include "Framework/Base/cString.h"

#include "Platform/win32/AsciiCase.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Framework strings live on the C heap, zero-filled; running out of memory is fatal.
char* AllocText(int capacity) {
  char* p = static_cast<char*>(calloc(static_cast<size_t>(capacity > 0 ? capacity : 1), 1));
  if (!p) {
    fputs("cString: out of memory\n", stderr);
    abort();
  }
  return p;
}

// The multibyte compares of the C runtime in its single-byte code page: ordinal on unsigned
// bytes, case folded over ASCII only, so that trail bytes of other code pages keep their order.
int MbsNbCompare(const char* a, const char* b, size_t n, bool ignoreCase) {
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<unsigned char>(a[i]);
    int cb = static_cast<unsigned char>(b[i]);
    if (ignoreCase) {
      ca = win32::LowerAscii(static_cast<unsigned char>(ca));
      cb = win32::LowerAscii(static_cast<unsigned char>(cb));
    }
    // A text that ends first meets a zero against a larger byte, so "ab" sorts before "abc". Equal
    // zeros end the loop below, which is why MbsCompare can pass the largest size as no limit.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int MbsCompare(const char* a, const char* b, bool ignoreCase) {
  return MbsNbCompare(a, b, static_cast<size_t>(-1), ignoreCase);
}

bool TextEmpty(const char* text) { return text == nullptr || text[0] == 0; }

}  // namespace

cString::cString() : m_Text(nullptr), m_Capacity(0), m_Length(0) {}

cString::cString(const cString& other) : cString() { Assign(other.m_Text); }

cString::cString(const char* text) : cString() { Assign(text); }

cString::cString(const char16_t* text) : cString() {
  if (!text) return;
  AssignWide(text);
}

cString::cString(int count, char fill) : cString() {
  if (count < 0) count = 0;
  m_Capacity = count + 1;
  m_Text = AllocText(m_Capacity);
  memset(m_Text, static_cast<unsigned char>(fill), static_cast<size_t>(count));
  m_Length = count;
}

cString::~cString() { Release(); }

void cString::Release() {
  // Only a buffer with a non-zero capacity is freed; zero capacity marks text that is not owned.
  if (m_Capacity != 0 && m_Text) free(m_Text);
  m_Text = nullptr;
  m_Capacity = 0;
  m_Length = 0;
}

// A buffer for n bytes and the terminator: the one there when it is large enough, else a new one
// whose old contents are gone.
void cString::RoomFor(int n) {
  if (m_Capacity <= 0) {
    m_Capacity = n + 1;
    m_Text = AllocText(m_Capacity);
  } else if (m_Capacity < n + 1) {
    free(m_Text);
    m_Capacity = n + 1;
    m_Text = AllocText(m_Capacity);
  }
}

// Shared by the narrow assignments: the buffer is kept when it is large enough.
void cString::AssignBytes(const char* bytes, int n) {
  // A piece of this string is never longer than m_Length, so RoomFor then keeps the buffer and the
  // source stays valid for the move.
  RoomFor(n);
  // The source may be a part of this very buffer.
  memmove(m_Text, bytes, static_cast<size_t>(n));
  m_Text[n] = 0;
  m_Length = n;
}

// Null releases the buffer, while "" keeps or makes one that holds just the terminator.
void cString::Assign(const char* text) {
  if (!text) {
    Release();
    return;
  }
  AssignBytes(text, static_cast<int>(strlen(text)));
}

void cString::Assign(const cString& other) {
  if (&other == this) return;
  if (other.m_Length <= 0 || !other.m_Text) {
    Release();
    return;
  }
  // A new buffer takes the source's whole capacity, not just its length, so spare room is copied
  // too. A buffer at least that large is reused.
  if (m_Capacity <= 0 || m_Capacity < other.m_Capacity) {
    if (m_Capacity != 0 && m_Text) free(m_Text);
    m_Capacity = other.m_Capacity;
    m_Text = AllocText(m_Capacity);
  }
  memcpy(m_Text, other.m_Text, static_cast<size_t>(other.m_Length));
  m_Text[other.m_Length] = 0;
  m_Length = other.m_Length;
}

void cString::AssignWide(const char16_t* text) {
  if (!text) {
    Release();
    return;
  }
  int n = 0;
  while (text[n]) ++n;
  RoomFor(n);
  // Only the low byte of each unit is kept, so U+0141 becomes 0x41, the letter A.
  for (int i = 0; i < n; ++i) m_Text[i] = static_cast<char>(text[i] & 0xFF);
  m_Text[n] = 0;
  m_Length = n;
}

void cString::Clear() { Assign(static_cast<const char*>(nullptr)); }

// An empty string sorts after any other, the reverse of strcmp: empty against "a" gives 1. Null
// and "" compare equal.
int cString::Compare(const char* other, bool ignoreCase) const {
  bool thisEmpty = IsEmpty();
  bool otherEmpty = TextEmpty(other);
  if (thisEmpty && !otherEmpty) return 1;
  if (!thisEmpty && otherEmpty) return -1;
  if (thisEmpty) return 0;
  return MbsCompare(m_Text, other, ignoreCase);
}

int cString::Compare(const cString& other, bool ignoreCase) const {
  bool thisEmpty = IsEmpty();
  bool otherEmpty = other.IsEmpty();
  if (thisEmpty && !otherEmpty) return 1;
  if (!thisEmpty && otherEmpty) return -1;
  if (thisEmpty) return 0;
  return MbsCompare(m_Text, other.m_Text, ignoreCase);
}

namespace {

bool FindBytes(const char* text, int length, const char* needle, int n, int* pos, bool ignoreCase) {
  // A needle longer than the text makes the bound negative, so nothing is compared. After a miss
  // *pos is no index: a 5-byte text and a 2-byte needle leave 4. Callers must test the result
  // first.
  for (*pos = 0; *pos <= length - n; ++*pos) {
    if (MbsNbCompare(text + *pos, needle, static_cast<size_t>(n), ignoreCase) == 0) return true;
  }
  *pos = length - n + 1;
  return false;
}

bool FindLastBytes(const char* text, int length, const char* needle, int n, int* pos, bool ignoreCase) {
  // Starts at the last place where the needle fits and walks back, ending at -1 on a miss.
  for (*pos = length - n; *pos >= 0; --*pos) {
    if (MbsNbCompare(text + *pos, needle, static_cast<size_t>(n), ignoreCase) == 0) return true;
  }
  *pos = -1;
  return false;
}

}  // namespace

bool cString::Find(const char* needle, int* pos, bool ignoreCase) const {
  if (IsEmpty() || TextEmpty(needle) || !pos) return false;
  return FindBytes(m_Text, m_Length, needle, static_cast<int>(strlen(needle)), pos, ignoreCase);
}

bool cString::Find(const cString& needle, int* pos, bool ignoreCase) const {
  if (IsEmpty() || needle.IsEmpty() || !pos) return false;
  return FindBytes(m_Text, m_Length, needle.m_Text, needle.m_Length, pos, ignoreCase);
}

bool cString::FindLast(const char* needle, int* pos, bool ignoreCase) const {
  if (IsEmpty() || TextEmpty(needle) || !pos) return false;
  return FindLastBytes(m_Text, m_Length, needle, static_cast<int>(strlen(needle)), pos, ignoreCase);
}

bool cString::FindLast(const cString& needle, int* pos, bool ignoreCase) const {
  if (IsEmpty() || needle.IsEmpty() || !pos) return false;
  return FindLastBytes(m_Text, m_Length, needle.m_Text, needle.m_Length, pos, ignoreCase);
}

void cString::AppendBytes(const char* bytes, int n) {
  if (n <= 0) return;
  if (Owns(bytes)) {
    // Growing frees the old buffer, so a piece of this string is copied out first.
    cString copy;
    copy.AssignBytes(bytes, n);
    AppendBytes(copy.m_Text, n);
    return;
  }
  // Grow takes the number of bytes to add, not the new size. With capacity 4, length 3 and 2 new
  // bytes, 6 are needed, so it is asked for 2.
  if (m_Length + n + 1 > m_Capacity) Grow(m_Length + n + 1 - m_Capacity);
  memcpy(m_Text + m_Length, bytes, static_cast<size_t>(n));
  m_Length += n;
  m_Text[m_Length] = 0;
}

void cString::Append(const char* text) {
  if (TextEmpty(text)) return;
  AppendBytes(text, static_cast<int>(strlen(text)));
}

void cString::Append(const cString& other) {
  if (other.m_Length <= 0 || !other.m_Text) return;
  AppendBytes(other.m_Text, other.m_Length);
}

cString operator+(const cString& a, const cString& b) {
  cString result;
  result.Append(a);
  result.Append(b);
  return result;
}

// Position m_Length is allowed and appends; a position outside 0 to m_Length leaves the string
// unchanged. Inserting "XY" at 1 into "abc" gives "aXYbc".
void cString::InsertBytes(int pos, const char* bytes, int n) {
  if (pos < 0 || pos > m_Length || n <= 0) return;
  if (Owns(bytes)) {
    // The tail moves under the inserted bytes when they come from this string.
    cString copy;
    copy.AssignBytes(bytes, n);
    InsertBytes(pos, copy.m_Text, n);
    return;
  }
  int need = m_Length + n + 1;
  if (need > m_Capacity) {
    // The new buffer is filled in three parts, head, inserted bytes and tail, before the old one
    // is freed.
    char* buffer = AllocText(need);
    if (m_Text) memcpy(buffer, m_Text, static_cast<size_t>(pos));
    memcpy(buffer + pos, bytes, static_cast<size_t>(n));
    if (m_Text) memcpy(buffer + pos + n, m_Text + pos, static_cast<size_t>(m_Length - pos));
    if (m_Capacity != 0 && m_Text) free(m_Text);
    m_Text = buffer;
    m_Capacity = need;
  } else {
    // The tail moves first, terminator included, with memmove because source and target overlap.
    memmove(m_Text + pos + n, m_Text + pos, static_cast<size_t>(m_Length - pos + 1));
    memcpy(m_Text + pos, bytes, static_cast<size_t>(n));
  }
  m_Length += n;
  m_Text[m_Length] = 0;
}

void cString::Insert(int pos, const char* text) {
  if (TextEmpty(text)) return;
  InsertBytes(pos, text, static_cast<int>(strlen(text)));
}

void cString::Insert(int pos, const cString& other) {
  if (other.IsEmpty()) return;
  InsertBytes(pos, other.m_Text, other.m_Length);
}

void cString::InsertChar(int pos, char c) {
  if (pos < 0 || pos > m_Length) return;
  // Adds a byte on every call, even when there is room; this also creates the buffer of an empty
  // string.
  Grow(1);
  memmove(m_Text + pos + 1, m_Text + pos, static_cast<size_t>(m_Length - pos));
  m_Text[pos] = c;
  ++m_Length;
  m_Text[m_Length] = 0;
}

void cString::Delete(int pos, int count) {
  // A negative position or count would move bytes from outside the buffer.
  if (pos < 0 || pos > m_Length || count <= 0 || !m_Text) return;
  // A count past the end is cut: Delete(3, 10) on "hello" removes 2 bytes and leaves "hel".
  if (pos + count > m_Length) count = m_Length - pos;
  memmove(m_Text + pos, m_Text + pos + count, static_cast<size_t>(m_Length - pos - count));
  m_Length -= count;
  m_Text[m_Length] = 0;
  Compact();
}

// The piece of `count` bytes at `from`, given back and also left in `result`; with `from` null the
// piece is empty.
cString cString::Piece(const char* from, int count, cString& result) {
  if (!from) {
    result.Assign("");
    return cString(result);
  }
  // The bytes are copied before result changes, because result may be the very string that from
  // points into.
  cString piece;
  piece.AssignBytes(from, count);
  result.Assign(piece.m_Text);
  return piece;
}

cString cString::Mid(int start, int count, cString& result) const {
  if (start < 0 || start >= m_Length || count <= 0) return Piece(nullptr, 0, result);
  // Mid(3, 10) on "abcde" gives "de". Subtracting from the length avoids the overflow that start +
  // count could have.
  if (count > m_Length - start) count = m_Length - start;
  return Piece(m_Text + start, count, result);
}

cString cString::Left(int count, cString& result) const {
  if (count <= 0) return Piece(nullptr, 0, result);
  if (count > m_Length) count = m_Length;
  return Piece(m_Text ? m_Text : "", count, result);
}

cString cString::Right(int count, cString& result) const {
  if (count <= 0) return Piece(nullptr, 0, result);
  if (count > m_Length) count = m_Length;
  return Piece(m_Text ? m_Text + m_Length - count : "", count, result);
}

void cString::TrimLeft() {
  if (IsEmpty()) return;
  int count = 0;
  while (count < m_Length && (m_Text[count] == ' ' || m_Text[count] == '\t')) ++count;
  Delete(0, count);
}

void cString::TrimRight() {
  if (IsEmpty()) return;
  int i = m_Length - 1;
  while (i >= 0 && (m_Text[i] == ' ' || m_Text[i] == '\t')) --i;
  // In a string of blanks only, i ends at -1 and the whole text is deleted. With nothing to trim
  // the count is 0 and Delete returns at once.
  Delete(i + 1, m_Length - i - 1);
}

// Lengthening appends fill characters and shortening cuts the text; a negative length is ignored.
void cString::SetLength(int n, char fill) {
  if (n < 0 || n == m_Length) return;
  if (n > m_Length) {
    cString fillText(n - m_Length, fill);
    Insert(m_Length, fillText);
    return;
  }
  m_Text[n] = 0;
  m_Length = n;
  Compact();
}

void cString::Format(const char* format, ...) {
  if (!format) return;
  // Formatted into a work area of its own first: the arguments may point into this string.
  va_list args;
  va_start(args, format);
  char local[4096];
  int n = vsnprintf(local, sizeof local, format, args);
  va_end(args);
  if (n < 0) return;
  char* work = local;
  // The result excludes the terminator, so 4095 characters still fit the local area. Longer text
  // needs a second pass, with the argument list started again because the first pass used it up.
  if (n >= static_cast<int>(sizeof local)) {
    work = AllocText(n + 1);
    va_start(args, format);
    vsnprintf(work, static_cast<size_t>(n) + 1, format, args);
    va_end(args);
  }
  int need = n + 1;
  char* old = nullptr;
  if (need > m_Capacity) {
    // When the new text does not fit, the buffer is replaced without copying the old text, which
    // is about to be overwritten anyway.
    old = (m_Capacity != 0) ? m_Text : nullptr;
    m_Text = AllocText(need);
    m_Capacity = need;
  }
  memcpy(m_Text, work, static_cast<size_t>(need));
  m_Length = n;
  free(old);
  if (work != local) free(work);
}

// An index at or past the end lengthens the string: At(5) on "abc" makes the length 6, with zero
// bytes from index 3 on. A negative index gives the start, which is null when there is no buffer.
char* cString::At(int index) {
  if (index < 0) return m_Text;
  if (index >= m_Length) {
    Grow(index + 2);
    m_Length = index + 1;
  }
  return m_Text + index;
}

char* cString::CopyTo(char* buffer, int size) const {
  if (size <= 0 || !buffer) return nullptr;
  // The size includes the terminator, so a size of 4 turns "hello" into "hel". An empty string may
  // have no buffer, so the copy is skipped for 0 bytes.
  int n = m_Length < size - 1 ? m_Length : size - 1;
  if (n > 0) memcpy(buffer, m_Text, static_cast<size_t>(n));
  buffer[n] = 0;
  return buffer;
}

char16_t* cString::CopyToWide(char16_t* buffer, int size) const {
  if (size <= 0 || !buffer) return nullptr;
  int n = m_Length < size - 1 ? m_Length : size - 1;
  for (int i = 0; i < n; ++i) {
    // Bytes from 0x80 up are sign-extended: 0xE9 becomes 0xFFE9. AssignWide keeps the low byte and
    // so restores 0xE9.
    buffer[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(m_Text[i])));
  }
  buffer[n] = 0;
  return buffer;
}

int cString::ToInt() const { return IsEmpty() ? 0 : atoi(m_Text); }

int cString::ToIntOrZero() const { return IsEmpty() ? 0 : atoi(m_Text); }

long cString::ToLong() const { return IsEmpty() ? 0 : atol(m_Text); }

double cString::ToDouble() const { return IsEmpty() ? 0.0 : atof(m_Text); }

float cString::ToFloat() const { return static_cast<float>(ToDouble()); }

// Enlarges the capacity by n bytes and keeps the text; m_Length is left for the caller to update.
// A capacity of 0 counts as 1 to leave room for the terminator.
void cString::Grow(int n) {
  int oldCapacity = m_Capacity;
  int capacity = (m_Capacity == 0 ? 1 : m_Capacity) + n;
  char* buffer = AllocText(capacity);
  if (m_Text) {
    // The copy stops at the first zero, bounded by the old buffer even when the terminator
    // was overwritten through At.
    size_t keep = strnlen(m_Text, static_cast<size_t>(oldCapacity));
    if (keep > static_cast<size_t>(capacity - 1)) keep = static_cast<size_t>(capacity - 1);
    memcpy(buffer, m_Text, keep);
    if (oldCapacity != 0) free(m_Text);
  }
  m_Text = buffer;
  m_Capacity = capacity;
}

// Shrinks the buffer to exactly the length plus terminator. The caller must set m_Length first,
// since it decides how much is kept. The zero-filled new buffer supplies the terminator.
void cString::Compact() {
  if (m_Capacity <= m_Length + 1) return;
  int capacity = m_Length + 1;
  char* buffer = AllocText(capacity);
  if (m_Text) {
    size_t keep = strnlen(m_Text, static_cast<size_t>(m_Length));
    memcpy(buffer, m_Text, keep);
    free(m_Text);
  }
  m_Text = buffer;
  m_Capacity = capacity;
}
