// A translated or script-given text filled with the values its caller names: any text gives a
// text within its room, cut on a character boundary, and never reads a value it was not given.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Framework/Text/TextFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string format(reinterpret_cast<const char*>(data), size);
  const FormatValue values[] = {FormatValue::Int(-2147483647 - 1),
                                FormatValue::Real(-1.0e308),
                                FormatValue::Text("\xC3\xA9t\xC3\xA9"),
                                FormatValue::Real(0.0),
                                FormatValue::Real(1.0e308),
                                FormatValue::Int(INT64_MIN)};
  for (const size_t room : {1, 7, 256}) {
    char out[256];
    std::memset(out, 'z', sizeof out);
    FormatChecked(format.c_str(), values, 6, out, room);
    if (std::memchr(out, 0, room) == nullptr) std::abort();
    std::string text;
    FormatChecked(format.c_str(), values, 6, &text, room);
    if (text.size() > room) std::abort();
  }
  return 0;
}
