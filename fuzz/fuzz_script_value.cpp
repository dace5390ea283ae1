// The stored script values of scheduled calls. The first byte picks the file version (15 or 16),
// the rest is the stream. A refused value is left as it was; an accepted one saves and loads
// again to the same value.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Scripting/ScriptValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t version = (data[0] & 1) ? 16 : 15;
  cMemoryFile in;
  in.Open("values", 0);
  in.Write(data + 1, static_cast<int32_t>(size - 1));
  in.Seek(0, 0);
  for (int i = 0; i < 64; ++i) {
    ScriptValue value(7.0);
    std::string error;
    if (!value.Load(in, version, &error)) {
      if (value.GetType() != ScriptValue::TYPE_NUMBER || value.GetNumber() != 7.0 || error.empty()) std::abort();
      break;
    }
    cMemoryFile out;
    out.Open("again", 0);
    if (!value.Save(out, version)) std::abort();
    out.Seek(0, 0);
    ScriptValue again;
    if (!again.Load(out, version)) std::abort();
    if (again.GetType() != value.GetType()) std::abort();
    const double a = again.GetNumber(), b = value.GetNumber();
    if (std::memcmp(&a, &b, sizeof a) != 0) std::abort();
    const char* s1 = again.GetString();
    const char* s2 = value.GetString();
    if ((s1 == nullptr) != (s2 == nullptr) || (s1 && std::strcmp(s1, s2) != 0)) std::abort();
  }
  return 0;
}
