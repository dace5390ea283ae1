// Stored fields of the game data records: they are read and written as the scenario records'
// are, one by one, little-endian, at their stated widths, and a reader remembers the first
// short read, so a loader reads its whole record into a copy and takes it only when every
// field was there.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/Scenario/StoredFields.h"

// The version of scenarios and saved games written now; older ones stay readable.
const int32_t kGameDataSaveVersion = 91;

using cFieldReader = FieldReader;
using cFieldWriter = FieldWriter;

// A text of any length in a field list: an int32 length, then that many characters, no
// terminator. A reader refuses a length outside 0..max and keeps the text up to its first
// terminator; a dump shows the text itself.
template <class F>
void CountedText(F& f, const char* name, cString& text, int32_t max) {
  if constexpr (std::is_same<F, FieldReader>::value) {
    const int32_t length = f.I32();
    if (!f.Ok()) return;
    if (length < 0 || length > max) return f.Refuse();
    std::vector<char> read(static_cast<size_t>(length) + 1, '\0');
    if (length > 0 && !f.Bytes(read.data(), length)) return;
    text.Assign(read.data());
  } else if constexpr (std::is_same<F, FieldWriter>::value) {
    const int32_t length = text.GetLength();
    if (length > max) return f.Take(kStoredBadValue);
    f.I32(length);
    if (length > 0) f.Bytes(text.GetText(), length);
  } else {
    char shown[64] = {};
    if (text.GetText()) std::strncpy(shown, text.GetText(), sizeof shown - 1);
    f(name, shown);
  }
}

// A text stored as its length at width W, counting the terminator, then the characters and the
// terminator. A writer cuts the text to keep - 1 characters. A reader refuses a length outside
// minLength..maxLength (a length of 0 or less is an empty text), keeps the first keep - 1
// characters and reads past the rest, and with needTerminator refuses a text whose last stored
// character is not the terminator.
template <class W, class F>
void TerminatedText(F& f, const char* name, cString& text, int32_t minLength, int32_t maxLength, int32_t keep,
                    bool needTerminator) {
  if constexpr (std::is_same<F, FieldReader>::value) {
    W stored = 0;
    f(name, stored);
    const int32_t length = stored;
    if (!f.Ok()) return;
    if (length < minLength || length > maxLength) return f.Refuse();
    if (length <= 0) return text.Clear();
    std::vector<char> read(static_cast<size_t>(keep) + 1, '\0');
    const int32_t kept = length < keep ? length : keep;
    if (!f.Bytes(read.data(), kept)) return;
    for (int32_t rest = length - kept; rest > 0 && f.Ok();) {
      char discard[256];
      const int32_t piece = rest < static_cast<int32_t>(sizeof discard) ? rest : static_cast<int32_t>(sizeof discard);
      f.Bytes(discard, piece);
      rest -= piece;
    }
    if (!f.Ok()) return;
    if (needTerminator && length == kept && read[static_cast<size_t>(kept) - 1] != 0) return f.Refuse();
    read[static_cast<size_t>(keep) - 1] = 0;
    text.Assign(read.data());
  } else if constexpr (std::is_same<F, FieldWriter>::value) {
    const char* chars = text.GetText() ? text.GetText() : "";
    int32_t n = static_cast<int32_t>(std::strlen(chars));
    if (n > keep - 1) n = keep - 1;
    W stored = static_cast<W>(n + 1);
    f(name, stored);
    if (n > 0) f.Bytes(chars, n);
    f.U8(0);
  } else {
    (void)minLength, (void)maxLength, (void)keep, (void)needTerminator;
    char shown[64] = {};
    if (text.GetText()) std::strncpy(shown, text.GetText(), sizeof shown - 1);
    f(name, shown);
  }
}
