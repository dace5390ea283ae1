/*
 * Loads key bindings from an XML file and looks them up by key code. The constructor fills the
 * table once through LoadBindings, and the lookups then scan it. Entries are filtered by the local
 * side's race during loading, so a change of side shows only after another load.
 */
#include "Game/Input/cKeyManager.h"

#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/Scenario/GameMode.h"
#include "Game/VQRMain/Globals.h"
#include "Game/Rules/cStatisticsManager.h"

cKeyManager::cKeyManager() { LoadBindings(); }

// Scans in file order, so the first of several bindings for one key wins. The pointer refers into
// the table and must not be kept across LoadBindings.
const KeyBinding* cKeyManager::FindBinding(KeyCode code) const {
  for (const KeyBinding& b : m_bindings)
    if (b.keyCode == code) return &b;
  return nullptr;
}

int32_t cKeyManager::GetBindingType(KeyCode code) const {
  const KeyBinding* b = FindBinding(code);
  return b ? b->type : KEY_BINDING_NONE;
}

// Null means the key has no binding; a binding without a name gives an empty string.
const char* cKeyManager::GetBindingName(KeyCode code) const {
  const KeyBinding* b = FindBinding(code);
  return b ? b->name.c_str() : nullptr;
}

namespace {

int32_t TypeOf(const char* text) {
  if (!text) return KEY_BINDING_OTHER;
  if (std::strcmp(text, "army") == 0) return KEY_BINDING_ARMY;
  if (std::strcmp(text, "particle") == 0) return KEY_BINDING_PARTICLE;
  if (std::strcmp(text, "spell") == 0) return KEY_BINDING_SPELL;
  if (std::strcmp(text, "script") == 0) return KEY_BINDING_SCRIPT;
  if (std::strcmp(text, "ds_spell") == 0) return KEY_BINDING_DS_SPELL;
  return KEY_BINDING_OTHER;
}

}  // namespace

void cKeyManager::LoadBindings() {
  int8_t demon = 0;
  const int16_t side = cGameMode::Get().GetLocalSide();
  // A side outside 0 to 7 is treated as not demon.
  if (side >= 0 && side < 8) demon = cStatisticsManager::IsDemonSide(side) ? 1 : 0;
  KeyNameTable names;
  BuildKeyNameTable(names);
  // Cleared before the file is opened, so a failed load leaves no bindings rather than the old
  // ones.
  m_bindings.clear();
  m_count = 0;

  cXMLFile file;
  if (!file.SetFileName("Assets\\Keys.xml") || !file.Load()) return;
  XmlElement* root = file.FindRoot("Keys");
  if (!root) return;
  for (XmlElement* key = file.FirstChild(root); key; key = file.NextChild()) {
    if (!key->name || std::strcmp(key->name, "Key") != 0) continue;
    const char* text = file.GetAttribute(key, "char");
    if (!text) text = "";
    KeyCode code;
    // Key names are tried first, then single characters: "A" becomes 65 unless the table names it.
    auto named = names.find(text);
    if (named != names.end()) {
      code = named->second;
    } else if (std::strlen(text) == 1) {
      // Characters above 127 keep their own code rather than turning negative.
      code = static_cast<KeyCode>(static_cast<unsigned char>(text[0]));
    } else {
      StartupLogLine("WARNING: Unknown key: %s. ignoring...\n", text);
      continue;
    }
    KeyBinding binding;
    binding.keyCode = code;
    if (const char* name = file.GetAttribute(key, "name")) binding.name = name;
    // A Key without a type is treated like an unknown type.
    binding.type = TypeOf(file.GetAttribute(key, "type"));
    binding.id = file.HasAttribute(key, "id") ? static_cast<int16_t>(file.GetAttributeInt(key, "id")) : -1;
    const int race = file.HasAttribute(key, "race") ? file.GetAttributeInt(key, "race") : -1;
    // A race of 1 is kept for demon sides and 0 for the others; -1 or no race suits both.
    if (race != -1 && static_cast<int8_t>(race & 0xFF) != demon) continue;
    if (m_count == INT16_MAX) break;  // the count is 16-bit
    m_bindings.push_back(std::move(binding));
    ++m_count;
  }
}
