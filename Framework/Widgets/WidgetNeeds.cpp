#include "Framework/Widgets/WidgetNeeds.h"

// The HUD toolkit will own the table and fill it from its texture list.
cFloatingManager* cFloatingManager::GetInstance() {
  static cFloatingManager instance;
  return &instance;
}

cVorlTexture* cFloatingManager::GetTexture(int16_t index) const {
  if (index < 0 || index >= kMaxTextures) return nullptr;
  return m_Textures[index];
}

// The HUD will draw its floating items.
void cFloatingManager::Draw() {}

void cFloatingManager::SetTexture(int16_t index, cVorlTexture* texture) {
  if (index >= 0 && index < kMaxTextures) m_Textures[index] = texture;
}
