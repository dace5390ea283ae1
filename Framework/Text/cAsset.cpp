/*
 * Starts an asset untagged and unlinked, and holds the one depth count that nested draws share.
 */
#include "Framework/Text/cAsset.h"

cAsset::cAsset() : m_Tag(""), m_Kind(kAssetNone), m_Next(nullptr), m_Left(nullptr), m_Right(nullptr) {}

cAsset::~cAsset() = default;

void cAsset::Init(const char* tag, int32_t kind) {
  m_Tag = tag ? tag : "";
  m_Kind = kind;
}

int AssetDrawNesting::s_Depth = 0;
