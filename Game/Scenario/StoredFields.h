// The fields of the stored records (scenarios, saved games, settings) as they stand in a stream:
// little-endian, fixed widths, one after another. A record names its fields once, in order, in a
// member template
//
//   template <class F> void Fields(F& f, const StoredContext& at);
//
// and the same list writes it (FieldWriter), reads it (FieldReader) and prints it for logs and
// failing tests (FieldDumper), so the two directions cannot drift apart. Fields that came or
// went with a version are gated inside the list by `at.version`; the live state only a saved
// game carries, by `at.SavedGame()`. A reader stops at the first short read or bad value and
// keeps the reason, so a record reads into a scratch copy and takes it over only when the whole
// record was there (ReadRecord).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class cFile;

// Results of the records' Load and Save: 0 success; -1 stays the loader's "cannot be opened".
enum : int16_t {
  kStoredOk = 0,
  kStoredTruncated = -2,  // the data ended inside a record
  kStoredBadValue = -3,   // a count, length or index out of its range
  kStoredWriteFailed = -4,
};

// The kind of file a record is read from or written to: a saved game carries the live state
// (construction, heading, stock, queues) that a scenario leaves out.
enum class StoredFile : uint8_t { kScenario = 0, kSavedGame = 1 };

// What a field list needs of the file it stands in.
struct StoredContext {
  int32_t version = 0;
  StoredFile file = StoredFile::kScenario;
  bool SavedGame() const { return file == StoredFile::kSavedGame; }
};

inline StoredContext ScenarioAt(int32_t version) { return {version, StoredFile::kScenario}; }
inline StoredContext SavedGameAt(int32_t version) { return {version, StoredFile::kSavedGame}; }

namespace storedfields {
// The plain values a field can hold at its own width.
template <class T>
constexpr bool kPlain =
    std::is_same<T, uint8_t>::value || std::is_same<T, int8_t>::value || std::is_same<T, int16_t>::value ||
    std::is_same<T, uint16_t>::value || std::is_same<T, int32_t>::value || std::is_same<T, uint32_t>::value ||
    std::is_same<T, float>::value;
}  // namespace storedfields

class FieldReader {
public:
  explicit FieldReader(cFile& stream) : m_stream(stream) {}

  // After a failure every read gives 0 and reads nothing more.
  uint8_t U8();
  int16_t I16();
  uint16_t U16() { return static_cast<uint16_t>(I16()); }
  int32_t I32();
  uint32_t U32();
  float F32();
  // A negative count is a value the record cannot take.
  bool Bytes(void* out, int32_t count);
  // Marks a value the record cannot take.
  void Refuse() {
    if (m_status == kStoredOk) m_status = kStoredBadValue;
  }
  // Takes the status of a part that read itself (an embedded record).
  void Take(int16_t status) {
    if (m_status == kStoredOk) m_status = status;
  }

  bool Ok() const { return m_status == kStoredOk; }
  int16_t Status() const { return m_status; }
  cFile& Stream() { return m_stream; }

  // ---- The visitor form a record's Fields calls ----
  static constexpr bool kReading = true;

  // A field at the width of its member; arrays field by field; a char array is a text, cut to
  // its size and always terminated.
  template <class T>
  void operator()(const char*, T& v) {
    Value(v);
  }
  // A field stored at width W in a member of another integer, enum or bool type.
  template <class W, class T>
  void As(const char*, T& v) {
    static_assert(storedfields::kPlain<W>, "a stored width");
    W w = 0;
    Value(w);
    v = static_cast<T>(w);
  }
  // A field the record no longer keeps: written as 0, read and dropped.
  template <class W>
  void Unused(const char*) {
    W w = 0;
    Value(w);
  }
  // A counted list: the count at width W, checked against `max` before anything is made, then
  // each element through `each(element)`.
  template <class W, class E, class Each>
  void List(const char*, std::vector<E>& list, int32_t max, Each each) {
    W n = 0;
    Value(n);
    if (!Ok()) return;
    if (static_cast<int64_t>(n) < 0 || static_cast<int64_t>(n) > max) return Refuse();
    list.clear();
    list.resize(static_cast<size_t>(n));
    for (E& e : list) {
      if (!Ok()) return;
      each(e);
    }
  }
  // A part that may be absent: a byte, 1 when the part follows.
  template <class P, class Each>
  void Optional(const char*, std::unique_ptr<P>& part, Each each) {
    if (U8() != 1 || !Ok()) {
      part.reset();
      return;
    }
    part.reset(new P());
    each(*part);
  }
  // An embedded record with a field list of its own.
  template <class R>
  void Record(const char*, R& record, const StoredContext& at) {
    record.Fields(*this, at);
  }
  // A value the record cannot take refuses the whole record; only a reader checks.
  void Check(bool ok) {
    if (!ok) Refuse();
  }

private:
  void Value(uint8_t& v) { v = U8(); }
  void Value(int8_t& v) { v = static_cast<int8_t>(U8()); }
  void Value(int16_t& v) { v = I16(); }
  void Value(uint16_t& v) { v = U16(); }
  void Value(int32_t& v) { v = I32(); }
  void Value(uint32_t& v) { v = U32(); }
  void Value(float& v) { v = F32(); }
  template <size_t N>
  void Value(char (&text)[N]) {
    Bytes(text, static_cast<int32_t>(N));
    text[N - 1] = 0;
  }
  template <class T, size_t N>
  void Value(T (&values)[N]) {
    for (T& v : values) Value(v);
  }

  cFile& m_stream;
  int16_t m_status = kStoredOk;
};

class FieldWriter {
public:
  explicit FieldWriter(cFile& stream) : m_stream(stream) {}

  void U8(uint8_t v);
  void I16(int16_t v);
  void U16(uint16_t v) { I16(static_cast<int16_t>(v)); }
  void I32(int32_t v);
  void U32(uint32_t v);
  void F32(float v);
  // Whether every field so far was written.
  bool Bytes(const void* data, int32_t count);
  void Take(int16_t status) {
    if (m_status == kStoredOk) m_status = status;
  }

  bool Ok() const { return m_status == kStoredOk; }
  int16_t Status() const { return m_status; }
  cFile& Stream() { return m_stream; }

  // ---- The visitor form a record's Fields calls (see FieldReader) ----
  static constexpr bool kReading = false;

  template <class T>
  void operator()(const char*, T& v) {
    Value(v);
  }
  template <class W, class T>
  void As(const char*, T& v) {
    static_assert(storedfields::kPlain<W>, "a stored width");
    W w = static_cast<W>(v);
    Value(w);
  }
  template <class W>
  void Unused(const char*) {
    W w = 0;
    Value(w);
  }
  // A list longer than its count can say, or than a reader takes, is not written.
  template <class W, class E, class Each>
  void List(const char*, std::vector<E>& list, int32_t max, Each each) {
    if (list.size() > static_cast<size_t>(max)) return Take(kStoredBadValue);
    W n = static_cast<W>(list.size());
    Value(n);
    for (E& e : list) each(e);
  }
  template <class P, class Each>
  void Optional(const char*, std::unique_ptr<P>& part, Each each) {
    U8(part ? 1 : 0);
    if (part) each(*part);
  }
  template <class R>
  void Record(const char*, R& record, const StoredContext& at) {
    record.Fields(*this, at);
  }
  void Check(bool) {}

private:
  void Value(uint8_t v) { U8(v); }
  void Value(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void Value(int16_t v) { I16(v); }
  void Value(uint16_t v) { U16(v); }
  void Value(int32_t v) { I32(v); }
  void Value(uint32_t v) { U32(v); }
  void Value(float v) { F32(v); }
  template <size_t N>
  void Value(const char (&text)[N]) {
    // A text always ends inside its field, as a reader leaves it.
    char field[N];
    std::memcpy(field, text, N);
    field[N - 1] = 0;
    Bytes(field, static_cast<int32_t>(N));
  }
  template <class T, size_t N>
  void Value(const T (&values)[N]) {
    for (const T& v : values) Value(v);
  }

  cFile& m_stream;
  int16_t m_status = kStoredOk;
};

// Prints a record's fields, one per line ("name = value", embedded records indented), for logs
// and for a failing test to show where two records part.
class FieldDumper {
public:
  static constexpr bool kReading = false;

  template <class T>
  void operator()(const char* name, T& v) {
    Line(name);
    Value(v);
    m_text += '\n';
  }
  template <class W, class T>
  void As(const char* name, T& v) {
    W w = static_cast<W>(v);
    (*this)(name, w);
  }
  template <class W>
  void Unused(const char* name) {
    Line(name);
    m_text += "(unused)\n";
  }
  template <class W, class E, class Each>
  void List(const char* name, std::vector<E>& list, int32_t, Each each) {
    Line(name);
    m_text += std::to_string(list.size()) + " items\n";
    Nest(list, each);
  }
  template <class P, class Each>
  void Optional(const char* name, std::unique_ptr<P>& part, Each each) {
    Line(name);
    m_text += part ? "present\n" : "absent\n";
    if (!part) return;
    ++m_depth;
    each(*part);
    --m_depth;
  }
  template <class R>
  void Record(const char* name, R& record, const StoredContext& at) {
    Line(name);
    m_text += '\n';
    ++m_depth;
    record.Fields(*this, at);
    --m_depth;
  }
  void Check(bool) {}

  const std::string& Text() const { return m_text; }

private:
  void Line(const char* name);
  template <class E, class Each>
  void Nest(std::vector<E>& list, Each each) {
    ++m_depth;
    for (E& e : list) each(e);
    --m_depth;
  }
  void Value(uint8_t v) { Number(v); }
  void Value(int8_t v) { Number(v); }
  void Value(int16_t v) { Number(v); }
  void Value(uint16_t v) { Number(v); }
  void Value(int32_t v) { Number(v); }
  void Value(uint32_t v) { Number(static_cast<int64_t>(v)); }
  void Value(float v);
  void Number(int64_t v) { m_text += std::to_string(v); }
  template <size_t N>
  void Value(const char (&text)[N]) {
    m_text += '"';
    m_text.append(text, strnlen(text, N));
    m_text += '"';
  }
  template <class T, size_t N>
  void Value(const T (&values)[N]) {
    m_text += '[';
    for (size_t i = 0; i < N; ++i) {
      if (i) m_text += ", ";
      Value(values[i]);
    }
    m_text += ']';
  }

  std::string m_text;
  int m_depth = 0;
};

// Writes a record through its field list.
template <class R>
int16_t WriteRecord(cFile& stream, const R& record, const StoredContext& at) {
  FieldWriter out(stream);
  const_cast<R&>(record).Fields(out, at);
  return out.Status();
}

// Reads a record into a scratch copy (its checks run there) and takes it over only when the
// whole record was read and checked, so a damaged stream leaves the record as it was.
template <class R>
int16_t ReadRecord(cFile& stream, R& record, const StoredContext& at) {
  R scratch(record);
  FieldReader in(stream);
  scratch.Fields(in, at);
  if (!in.Ok()) return in.Status();
  record = std::move(scratch);
  return kStoredOk;
}

template <class R>
std::string DumpRecord(const R& record, const StoredContext& at) {
  FieldDumper out;
  const_cast<R&>(record).Fields(out, at);
  return out.Text();
}

// Reads a scratch copy of a record and takes it over only when the whole record was read, so a
// damaged stream leaves the record as it was. The record's ReadFields reads its whole form.
template <class Record>
int16_t LoadWhole(Record& record, cFile& stream, int32_t version) {
  Record scratch(record);
  FieldReader in(stream);
  scratch.ReadFields(in, version);
  if (!in.Ok()) return in.Status();
  record = scratch;
  return kStoredOk;
}

template <class Record>
int16_t SaveWhole(const Record& record, cFile& stream, int32_t version) {
  FieldWriter out(stream);
  record.WriteFields(out, version);
  return out.Status();
}
