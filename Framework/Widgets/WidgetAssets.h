// Widgets that are built from asset names look each name up in the asset library and keep
// it only when it is of the kind the widget draws or plays with; a name of another kind
// counts as missing, like an unknown one.
#pragma once

#include "Framework/Widgets/WidgetNeeds.h"

inline cGraphicAsset* FindGraphicAsset(const char* tag) {
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(tag);
  return asset && asset->IsGraphic() ? static_cast<cGraphicAsset*>(asset) : nullptr;
}

inline cAudioAsset* FindAudioAsset(const char* tag) {
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(tag);
  return asset && asset->IsAudio() ? static_cast<cAudioAsset*>(asset) : nullptr;
}

inline cAssetFont* FindFontAsset(const char* tag) {
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(tag);
  return asset && asset->IsFont() ? static_cast<cAssetFont*>(asset) : nullptr;
}
