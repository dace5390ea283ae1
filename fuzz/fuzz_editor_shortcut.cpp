// A stored editor shortcut, as the registry holds it: any text either reads as three numbers,
// which read back the same once stored again, or is refused with a reason.
#include "FuzzSupport.h"

#include <cstdio>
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
  if (!ok) return 0;
  // What was read is written back as the registry holds it and reads the same.
  char stored[40];
  std::snprintf(stored, sizeof stored, "%d,%d,%d", read.kind, read.value, read.line);
  EditorShortcut again;
  if (!cEditorInputHandler::ParseShortcut(stored, &again, nullptr) || again.kind != read.kind ||
      again.value != read.value || again.line != read.line)
    std::abort();
  return 0;
}
