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
#include <limits>
#include <type_traits>
#include <vector>

#include "Framework/Base/cString.h"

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

// Who holds a field of a network game's state. What every machine holds alike is the default;
// a field list marks the others (StoredContext::Controller, StoredContext::Machine).
enum class StoredHolder : uint8_t {
  kShared = 0,
  // The machine that controls the object decides it alone and tells the others only what follows
  // from it (the refire clock, the orders, a production queue): the others hold their own copy.
  kController = 1,
  // Each machine keeps its own: how it draws the object or numbers what it keeps of it.
  kMachine = 2,
};

// What a field list needs of the file it stands in.
struct StoredContext {
  int32_t version = 0;
  StoredFile file = StoredFile::kScenario;
  // The holders whose fields a fingerprint leaves out (bit 1 << holder). Files and readers
  // leave nothing out: a record written with a field left out is never read back.
  uint8_t leftOut = 0;
  bool SavedGame() const { return file == StoredFile::kSavedGame; }

  // The marks of a field list: `visit` visits the fields the holder holds, and is left out of a
  // fingerprint that leaves the holder out. Written as
  //   at.Controller([&] { f("refireDelay", m_refireDelay); });
  template <class Visit>
  void Held(StoredHolder holder, Visit visit) const {
    if (!Leaves(holder)) visit();
  }
  template <class Visit>
  void Controller(Visit visit) const {
    Held(StoredHolder::kController, visit);
  }
  template <class Visit>
  void Machine(Visit visit) const {
    Held(StoredHolder::kMachine, visit);
  }
  bool Leaves(StoredHolder holder) const { return (leftOut >> static_cast<uint8_t>(holder)) & 1u; }
  StoredContext Leaving(StoredHolder holder) const {
    StoredContext out = *this;
    out.leftOut = static_cast<uint8_t>(out.leftOut | (1u << static_cast<uint8_t>(holder)));
    return out;
  }
};

inline StoredContext ScenarioAt(int32_t version) { return {version, StoredFile::kScenario}; }
inline StoredContext SavedGameAt(int32_t version) { return {version, StoredFile::kSavedGame}; }

// How a text of stated length is stored: the length at the width the field names, then the
// characters.
struct StoredText {
  // Whether a terminating zero is stored after the characters and counted in the length.
  enum End : uint8_t {
    kNoEnd,
    kEndAfterText,  // an empty text is a length of 0 alone
    kEndAlways,     // an empty text too is a length of 1 and the zero
  };
  // The longest stored length a reader takes; a writer refuses a longer text rather than write a
  // record no reader would take.
  int32_t most;
  // The characters a reader keeps; it passes over the rest.
  int32_t kept = std::numeric_limits<int32_t>::max();
  End end = kNoEnd;
  // A writer cuts the text to `kept` characters rather than refuse it.
  bool cut = false;
  // The shortest stored length a reader takes; a length of 0 or less is an empty text.
  int32_t least = 0;
  // A reader refuses a text it keeps whole whose last stored character is not the zero.
  bool needEnd = false;
};

namespace storedfields {
// The plain values a field can hold at its own width.
template <class T>
constexpr bool kPlain =
    std::is_same<T, uint8_t>::value || std::is_same<T, int8_t>::value || std::is_same<T, int16_t>::value ||
    std::is_same<T, uint16_t>::value || std::is_same<T, int32_t>::value || std::is_same<T, uint32_t>::value ||
    std::is_same<T, float>::value;
// The status of a part that saved or loaded itself, whether it says so as a status or a bool.
inline int16_t Status(int16_t status, int16_t) { return status; }
inline int16_t Status(bool ok, int16_t failure) { return ok ? static_cast<int16_t>(kStoredOk) : failure; }
}  // namespace storedfields

// What a reader and a writer keep alike: the stream, and the first failure, which stays.
class StoredStream {
public:
  explicit StoredStream(cFile& stream) : m_stream(stream) {}

  // Takes the status of a part that read or wrote itself (an embedded record).
  void Take(int16_t status) {
    if (m_status == kStoredOk) m_status = status;
  }
  bool Ok() const { return m_status == kStoredOk; }
  int16_t Status() const { return m_status; }
  cFile& Stream() { return m_stream; }

protected:
  cFile& m_stream;
  int16_t m_status = kStoredOk;
};

class FieldReader : public StoredStream {
public:
  using StoredStream::StoredStream;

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
  void Refuse() { Take(kStoredBadValue); }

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
  // A text of stated length, its length at width W (see StoredText).
  template <class W>
  void Text(const char*, cString& text, const StoredText& form) {
    static_assert(storedfields::kPlain<W> && !std::is_same<W, float>::value, "a stored width");
    W stored = 0;
    Value(stored);
    if (Ok()) TextOf(static_cast<int64_t>(stored), text, form);
  }
  // A text kept in a cString, stored in a field of N bytes: read up to its first zero, all N
  // characters when the field holds none.
  template <size_t N>
  void FixedText(const char*, cString& text) {
    char field[N + 1] = {};
    if (Bytes(field, static_cast<int32_t>(N))) text.Assign(field);
  }
  // A part of another owner that reads itself in its place, `part.Load(stream, at)`, giving a
  // stored status or whether it was read; a part that cannot be read cuts the record short.
  template <class P>
  void Part(const char*, P& part, const StoredContext& at) {
    if (Ok()) Take(storedfields::Status(part.Load(m_stream, at), kStoredTruncated));
  }
  // The same given as two calls on the stream, `save(cFile&)` and `load(cFile&)`.
  template <class Save, class Load>
  void PartBy(const char*, Save, Load load) {
    if (Ok()) Take(storedfields::Status(load(m_stream), kStoredTruncated));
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
  void TextOf(int64_t stored, cString& text, const StoredText& form);
};

class FieldWriter : public StoredStream {
public:
  using StoredStream::StoredStream;

  void U8(uint8_t v);
  void I16(int16_t v);
  void U16(uint16_t v) { I16(static_cast<int16_t>(v)); }
  void I32(int32_t v);
  void U32(uint32_t v);
  void F32(float v);
  // Whether every field so far was written.
  bool Bytes(const void* data, int32_t count);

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
  // A text longer than its count's width can say is stored empty.
  template <class W>
  void Text(const char*, cString& text, const StoredText& form) {
    static_assert(storedfields::kPlain<W> && !std::is_same<W, float>::value, "a stored width");
    TextOf(text, form, static_cast<int64_t>(std::numeric_limits<W>::max()), [&](int64_t n) {
      W stored = static_cast<W>(n);
      Value(stored);
    });
  }
  // Written cut to N - 1 characters and zero to the field's end.
  template <size_t N>
  void FixedText(const char*, cString& text) {
    char field[N] = {};
    if (text.GetText()) std::strncpy(field, text.GetText(), N - 1);
    Bytes(field, static_cast<int32_t>(N));
  }
  template <class P>
  void Part(const char*, P& part, const StoredContext& at) {
    if (Ok()) Take(storedfields::Status(part.Save(m_stream, at), kStoredWriteFailed));
  }
  template <class Save, class Load>
  void PartBy(const char*, Save save, Load) {
    if (Ok()) Take(storedfields::Status(save(m_stream), kStoredWriteFailed));
  }
  void Check(bool) {}

private:
  template <class Count>
  void TextOf(cString& text, const StoredText& form, int64_t widest, Count count) {
    const char* chars = text.GetText() ? text.GetText() : "";
    int64_t length = static_cast<int64_t>(std::strlen(chars));
    if (form.cut && length > form.kept) length = form.kept;
    const bool end = form.end == StoredText::kEndAlways || (form.end == StoredText::kEndAfterText && length > 0);
    const int64_t n = length + (end ? 1 : 0);
    if (n > form.most) return Take(kStoredBadValue);
    if (n > widest) return count(0);
    count(n);
    Bytes(chars, static_cast<int32_t>(length));
    if (end) U8(0);
  }
  void Value(uint8_t v) { U8(v); }
  void Value(int8_t v) { U8(static_cast<uint8_t>(v)); }
  void Value(int16_t v) { I16(v); }
  void Value(uint16_t v) { U16(v); }
  void Value(int32_t v) { I32(v); }
  void Value(uint32_t v) { U32(v); }
  void Value(float v) { F32(v); }
  template <size_t N>
  void Value(const char (&text)[N]) {
    // A text always ends inside its field, as a reader leaves it, and the field is zero after
    // it, so nothing that followed the text in memory reaches a file.
    char field[N] = {};
    std::memcpy(field, text, strnlen(text, N - 1));
    Bytes(field, static_cast<int32_t>(N));
  }
  template <class T, size_t N>
  void Value(const T (&values)[N]) {
    for (const T& v : values) Value(v);
  }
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
  template <class W>
  void Text(const char* name, cString& text, const StoredText&) {
    Quoted(name, text);
  }
  template <size_t N>
  void FixedText(const char* name, cString& text) {
    Quoted(name, text);
  }
  // A part with a field list of its own is printed through it; one that only reads and writes
  // its own stream is named.
  template <class P>
  void Part(const char* name, P& part, const StoredContext& at) {
    Line(name);
    PartFields(part, at, 0);
  }
  template <class Save, class Load>
  void PartBy(const char* name, Save, Load) {
    Line(name);
    m_text += "(its own record)\n";
  }
  void Check(bool) {}

  const std::string& Text() const { return m_text; }

private:
  template <class P>
  auto PartFields(P& part, const StoredContext& at, int) -> decltype(part.Fields(*this, at), void()) {
    m_text += '\n';
    ++m_depth;
    part.Fields(*this, at);
    --m_depth;
  }
  template <class P>
  void PartFields(P&, const StoredContext&, long) {
    m_text += "(its own record)\n";
  }
  void Line(const char* name);
  void Quoted(const char* name, const cString& text);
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

// A class whose records are kept behind a pointer to their base: its Save and Load, and the
// three visits through which a list of such records reaches the class's one field list.
#define QM_STORED_RECORD()                                                                                       \
  int16_t Save(cFile& stream, const StoredContext& at) const override { return WriteRecord(stream, *this, at); } \
  int16_t Load(cFile& stream, const StoredContext& at) override { return ReadRecord(stream, *this, at); }        \
  void VisitFields(FieldReader& f, const StoredContext& at) override { Fields(f, at); }                          \
  void VisitFields(FieldWriter& f, const StoredContext& at) override { Fields(f, at); }                          \
  void VisitFields(FieldDumper& f, const StoredContext& at) override { Fields(f, at); }

// The base's side of QM_STORED_RECORD.
#define QM_STORED_BASE()                                                  \
  virtual int16_t Save(cFile& stream, const StoredContext& at) const = 0; \
  virtual int16_t Load(cFile& stream, const StoredContext& at) = 0;       \
  virtual void VisitFields(FieldReader& f, const StoredContext& at) = 0;  \
  virtual void VisitFields(FieldWriter& f, const StoredContext& at) = 0;  \
  virtual void VisitFields(FieldDumper& f, const StoredContext& at) = 0;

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
