// Fields of the object records that the shared visitors do not name: texts (a name, a scene, a
// zone's script function) stored as a length at width W and the bytes, and parts of another
// area that still read and write themselves. The three visitors are overloads, so a record's
// Fields writes `TextField<int16_t>(f, "script", m_script, form)` for every direction.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/Scenario/StoredFields.h"

struct StoredTextForm {
  // The stored length counts a terminating zero, which is stored too; an empty text is 0.
  bool countsEnd;
  // The longest length a reader takes; a writer refuses a longer text rather than write a
  // record no reader would take.
  int32_t most;
  // The characters a reader keeps; the rest of the bytes are passed over.
  int32_t kept;
};

namespace storedtext {
inline const char* Chars(const cString& text) { return text.GetText() ? text.GetText() : ""; }
}  // namespace storedtext

template <class W>
void TextField(FieldReader& f, const char*, cString& text, const StoredTextForm& form) {
  W stored = 0;
  f("length", stored);
  if (!f.Ok()) return;
  const int64_t n = static_cast<int64_t>(stored);
  if (n < 0 || n > form.most) return f.Refuse();
  // Read in chunks: a hostile length costs no more memory than the characters kept.
  std::vector<char> kept;
  char chunk[256];
  for (int64_t done = 0; done < n && f.Ok();) {
    const int32_t step = static_cast<int32_t>(n - done < static_cast<int64_t>(sizeof chunk) ? n - done : sizeof chunk);
    if (!f.Bytes(chunk, step)) return;
    for (int32_t i = 0; i < step && done + i < form.kept; ++i) kept.push_back(chunk[i]);
    done += step;
  }
  kept.push_back('\0');
  if (f.Ok()) text = kept.data();
}

template <class W>
void TextField(FieldWriter& f, const char*, cString& text, const StoredTextForm& form) {
  const char* chars = storedtext::Chars(text);
  const int64_t length = static_cast<int64_t>(std::strlen(chars));
  const int64_t n = form.countsEnd && length > 0 ? length + 1 : length;
  if (n > form.most) return f.Take(kStoredBadValue);
  // A text too long for its count's width is stored empty.
  if (n > static_cast<int64_t>(std::numeric_limits<W>::max())) {
    W none = 0;
    f("length", none);
    return;
  }
  W stored = static_cast<W>(n);
  f("length", stored);
  if (n > 0) f.Bytes(chars, static_cast<int32_t>(n));
}

template <class W>
void TextField(FieldDumper& f, const char* name, cString& text, const StoredTextForm&) {
  char shown[80] = {};
  std::strncpy(shown, storedtext::Chars(text), sizeof shown - 1);
  f(name, shown);
}

namespace storedparts {
inline int16_t Status(bool ok, int16_t failure) { return ok ? static_cast<int16_t>(kStoredOk) : failure; }
inline int16_t Status(int16_t status, int16_t) { return status; }
}  // namespace storedparts

// A part stored by its own Save(stream, context) and Load(stream, context), in its place in
// the list; the reader takes its failure as a record cut short.
template <class P>
void SelfStoredPart(FieldReader& f, const char*, P& part, const StoredContext& at) {
  if (f.Ok()) f.Take(storedparts::Status(part.Load(f.Stream(), at), kStoredTruncated));
}

template <class P>
void SelfStoredPart(FieldWriter& f, const char*, P& part, const StoredContext& at) {
  if (f.Ok()) f.Take(storedparts::Status(part.Save(f.Stream(), at), kStoredWriteFailed));
}

template <class P>
void SelfStoredPart(FieldDumper& f, const char* name, P&, const StoredContext&) {
  char shown[] = "(its own record)";
  f(name, shown);
}
