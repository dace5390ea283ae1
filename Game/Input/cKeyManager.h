// The key bindings of "Assets\Keys.xml": keys attached by the game data to an army type, a
// particle system, a spell, a Lua function or a demonstone power. Read once per game, for the
// local side's race at that moment; the game input handler asks for the binding of each key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Input/KeyCode.h"

enum KeyBindingType : int32_t {
  KEY_BINDING_NONE = -1,  // the key has no binding; 0 is the army binding
  KEY_BINDING_ARMY = 0,
  KEY_BINDING_PARTICLE = 1,
  KEY_BINDING_SPELL = 2,
  KEY_BINDING_OTHER = 3,  // no action handles it
  KEY_BINDING_DS_SPELL = 4,
  KEY_BINDING_SCRIPT = 5,
};

struct KeyBinding {
  KeyCode keyCode = 0;
  std::string name;  // empty when the attribute is absent
  int32_t type = KEY_BINDING_OTHER;
  int16_t id = -1;
};

class cKeyManager : public SingletonBase<cKeyManager> {
public:
  virtual ~cKeyManager() = default;

  // The first binding of the key in file order, or null.
  const KeyBinding* FindBinding(KeyCode code) const;
  // KEY_BINDING_NONE when the key has no binding.
  int32_t GetBindingType(KeyCode code) const;
  // Null when the key has no binding.
  const char* GetBindingName(KeyCode code) const;
  int16_t GetBindingCount() const { return m_count; }

private:
  cKeyManager();
  template <class T>
  friend class Singleton;
  // A missing or unreadable file, or one without the root "Keys", leaves no bindings.
  void LoadBindings();

  std::vector<KeyBinding> m_bindings;
  int16_t m_count = 0;
};
