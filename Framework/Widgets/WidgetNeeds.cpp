#include "Framework/Widgets/WidgetNeeds.h"

// Minimal bodies until their owners exist; see the header for who replaces which.

// The asset kinds will make the font handle from the font list's index.
cAssetFont::cAssetFont() : m_Index(0), m_Font(nullptr) {}
cAssetFont::~cAssetFont() { delete m_Font; }
void cAssetFont::Init(const char*, int32_t index) {
  m_Index = index;
  delete m_Font;
  m_Font = new cFont(static_cast<int16_t>(index));
}

// The asset library will look the tag up in its index.
cVorlAssetSystem* cVorlAssetSystem::GetInstance() {
  static cVorlAssetSystem instance;
  return &instance;
}
cAsset* cVorlAssetSystem::FindAsset(const char*) { return nullptr; }

// The HUD toolkit will own the table and fill it from its texture list.
cFloatingManager* cFloatingManager::GetInstance() {
  static cFloatingManager instance;
  return &instance;
}

cVorlTexture* cFloatingManager::GetTexture(int16_t index) const {
  if (index < 0 || index >= kMaxTextures) return nullptr;
  return m_Textures[index];
}

void cFloatingManager::SetTexture(int16_t index, cVorlTexture* texture) {
  if (index >= 0 && index < kMaxTextures) m_Textures[index] = texture;
}
