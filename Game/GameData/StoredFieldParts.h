// Fields that the shared visitors (Game/Scenario/StoredFields.h) do not name themselves, for the
// field lists of the buildings and their parts: a text of stated length, and a part that writes
// and reads itself through its own Save and Load. Each works with all three visitors.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/Scenario/StoredFields.h"

namespace storedparts {

// A text as an int32 length and that many characters, no terminator. A reader refuses a length
// below 0 or above `maxLength`; a stored length of 0 leaves the text as it was, so a name given
// elsewhere (a type's default) stays when the record holds none.
template <class F, size_t kShown = 128>
void Text(F& f, const char* name, cString& text, int32_t maxLength) {
  if constexpr (std::is_same<F, FieldReader>::value) {
    const int32_t length = f.I32();
    if (!f.Ok()) return;
    if (length < 0 || length > maxLength) return f.Refuse();
    if (length == 0) return;
    std::vector<char> chars(static_cast<size_t>(length) + 1, '\0');
    if (f.Bytes(chars.data(), length)) text.Assign(chars.data());
  } else if constexpr (std::is_same<F, FieldWriter>::value) {
    const int32_t length = text.GetLength();
    // A text a reader would refuse is not written.
    if (length > maxLength) return f.Take(kStoredBadValue);
    f.I32(length);
    if (length > 0) f.Bytes(text.GetText(), length);
  } else {
    // The dump shows the text's start: enough to tell two records apart by name.
    char shown[kShown] = {};
    if (text.GetText()) std::strncpy(shown, text.GetText(), kShown - 1);
    f(name, shown);
  }
}

// A part stored by its own `save(stream)` and `load(stream)`, each giving the stored status;
// the dump names it only. It runs only while the record is whole so far.
template <class F, class Save, class Load>
void SelfStored(F& f, const char* name, Save save, Load load) {
  if constexpr (std::is_same<F, FieldReader>::value) {
    if (f.Ok()) f.Take(load(f.Stream()));
  } else if constexpr (std::is_same<F, FieldWriter>::value) {
    if (f.Ok()) f.Take(save(f.Stream()));
  } else {
    char shown[] = "(its own record)";
    f(name, shown);
  }
}

}  // namespace storedparts
