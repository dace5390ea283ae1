// STAND-IN bodies for WidgetNeeds.h; the asset system and the font handle replace them.
#include "Framework/Widgets/WidgetNeeds.h"

cAsset::~cAsset() {}

// Filled by the font handle: lays the text out in the box and queues it in the font system.
void cFont::DrawTextBox(int16_t, int16_t, int16_t, int16_t, const char*, uint32_t, uint8_t, int16_t, int16_t,
                        int16_t) const {}

// Filled by the asset system: the singleton that owns the asset library.
cVorlAssetSystem* cVorlAssetSystem::GetInstance() {
  static cVorlAssetSystem instance;
  return &instance;
}

// Filled by the asset system: the lookup by tag in the loaded libraries.
cAsset* cVorlAssetSystem::FindAsset(const char*) { return nullptr; }
