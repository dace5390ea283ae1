// A stored editor shortcut, as the registry holds it: any text either reads as three numbers or
// is refused with a reason, and a refused text changes no field it did not read.
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

#include "Game/Input/cEditorInputHandler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  EditorShortcut read{-7, -7, -7};
  const char* error = nullptr;
  const bool ok = cEditorInputHandler::ParseShortcut(text.c_str(), &read, &error);
  if (ok != (error == nullptr)) std::abort();
  if (ok && (read.kind == -7 || read.value == -7 || read.line == -7) && text.find("-7") == std::string::npos)
    std::abort();
  return 0;
}
