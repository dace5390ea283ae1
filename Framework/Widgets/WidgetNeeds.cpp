// STAND-IN bodies for WidgetNeeds.h; the asset kinds and the asset system replace them.
#include "Framework/Widgets/WidgetNeeds.h"

cAsset::~cAsset() {}

// Filled by the asset system: the singleton that owns the asset library.
cVorlAssetSystem* cVorlAssetSystem::GetInstance() {
  static cVorlAssetSystem instance;
  return &instance;
}

// Filled by the asset system: the lookup by tag in the loaded libraries.
cAsset* cVorlAssetSystem::FindAsset(const char*) { return nullptr; }
