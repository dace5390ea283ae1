/*
 * Holds a font built from its index; Init may run again, since it deletes the font it held before.
 */
#include "Framework/Text/cAssetFont.h"

#include <new>

#include "Framework/Text/cFont.h"

cAssetFont::cAssetFont() : m_Index(0), m_Font(nullptr) {}

cAssetFont::~cAssetFont() {
  delete m_Font;
  m_Font = nullptr;
}

void cAssetFont::Init(const char* tag, int32_t index) {
  cAsset::Init(tag, kAssetFont);
  m_Index = index;
  delete m_Font;
  m_Font = new (std::nothrow) cFont(static_cast<int16_t>(index));
}
