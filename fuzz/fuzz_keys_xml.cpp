// The key bindings file "Assets\Keys.xml", which a player may edit by hand. Whatever it holds,
// the reader keeps only bindings whose type is one of the six, and every lookup finds the first
// binding of its key.
#include "FuzzSupport.h"

#include <cstdlib>

#include "Game/Input/cKeyManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  if (!fuzz::only_file("Assets/Keys.xml", data, size)) return 0;
  cKeyManager* keys = cKeyManager::GetInstance();
  for (int code = -300; code < 1000; ++code) {
    const KeyBinding* b = keys->FindBinding(static_cast<KeyCode>(code));
    if (!b) continue;
    if (b->keyCode != code || b->type < 0 || b->type > KEY_BINDING_SCRIPT) std::abort();
    if (keys->GetBindingName(static_cast<KeyCode>(code)) != b->name.c_str()) std::abort();
  }
  cKeyManager::DestroyInstance();
  return 0;
}
