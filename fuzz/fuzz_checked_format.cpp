// A translated format used with the values its caller names (the editor's position overlay): any
// text either fills its places with those values or gives an empty line, always terminated
// within its buffer.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/Editor/CheckedFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string format(reinterpret_cast<const char*>(data), size);
  const FormatValue values[] = {
      FormatValue::Int(-2147483647 - 1), FormatValue::Real(-1.0e308), FormatValue::Real(3.5), FormatValue::Real(0.0),
      FormatValue::Real(1.0e308),        FormatValue::Real(-0.5)};
  for (const int room : {1, 7, 256}) {
    char out[256];
    std::memset(out, 'z', sizeof out);
    const bool ok = FormatChecked(format.c_str(), values, 6, out, room);
    if (std::memchr(out, 0, static_cast<size_t>(room)) == nullptr) std::abort();
    if (!ok && out[0] != '\0') std::abort();
  }
  return 0;
}
