// The buttons' sounds are found by tag like the widgets' pictures and fonts: an asset of
// another kind counts as missing, as an unknown tag does.
#pragma once

#include "Framework/Text/cAsset.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/WidgetAssetLookup.h"

inline cAudioAsset* FindAudioAsset(const char* tag) {
  if (tag == nullptr) return nullptr;
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(tag);
  return asset && asset->IsAudio() ? static_cast<cAudioAsset*>(asset) : nullptr;
}
