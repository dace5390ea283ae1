#include "Framework/Text/cAssetFont.h"

#include "Framework/Text/AssetNeeds.h"

cAssetFont::cAssetFont() : m_Index(0), m_Font(nullptr) {}

cAssetFont::~cAssetFont() {
  AssetNeeds::FontDelete(m_Font);
  m_Font = nullptr;
}

void cAssetFont::Init(const char* tag, int32_t index) {
  cAsset::Init(tag, kAssetFont);
  m_Index = index;
  AssetNeeds::FontDelete(m_Font);
  m_Font = AssetNeeds::FontCreate(static_cast<int16_t>(index));
}
