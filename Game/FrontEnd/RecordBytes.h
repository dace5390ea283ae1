// The front end's records (a side row, the game set-up, the map rules) travel both in lobby
// messages, as fixed blocks of bytes, and in saved games. These run a record's one field list
// over such a block, so that a message and a file read and write the same fields.
#pragma once

#include <cstring>

#include "Game/Multiplayer/NetMessages.h"
#include "Game/Scenario/StoredFields.h"

// A message's writer or reader taking the named fields of a stored record.
template <class V, bool Reading>
class NetFieldVisitor {
public:
  static constexpr bool kReading = Reading;
  explicit NetFieldVisitor(V& v) : m_v(v) {}
  template <class T>
  void operator()(const char*, T& x) {
    m_v(x);
  }
  // A text is sent cut to its field, terminated, and zero after its end, so nothing that
  // followed it in memory reaches a peer (as a FieldWriter leaves a file).
  template <size_t N>
  void operator()(const char*, char (&text)[N]) {
    if (Reading) return m_v(text);
    char field[N] = {};
    std::memcpy(field, text, strnlen(text, N - 1));
    m_v(field);
  }
  template <class R>
  void Record(const char*, R& record, const StoredContext& at) {
    record.Fields(*this, at);
  }
  void Check(bool ok) {
    if (!ok) m_refused = true;
  }
  bool Refused() const { return m_refused; }

private:
  V& m_v;
  bool m_refused = false;
};

template <class R>
void WriteRecordBytes(NetWriter& w, const R& record, const StoredContext& at) {
  NetFieldVisitor<NetWriter, false> f(w);
  const_cast<R&>(record).Fields(f, at);
}

// A copy of the record is read and its checks run on it; `out` changes only when all passed.
template <class R>
bool ReadRecordBytes(NetReader& r, R* out, const StoredContext& at) {
  R scratch = *out;
  NetFieldVisitor<NetReader, true> f(r);
  scratch.Fields(f, at);
  if (!r.Ok() || f.Refused()) return false;
  *out = scratch;
  return true;
}
