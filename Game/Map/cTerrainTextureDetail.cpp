/*
 * Keeps a pointer to one registered detail source, without owning it, and answers 0 while there is
 * none; a later registration replaces the earlier.
 */
#include "Game/Map/cTerrainTextureDetail.h"

namespace {
cTerrainTextureDetail* s_detail = nullptr;
}  // namespace

void cTerrainTextureDetail::Register(cTerrainTextureDetail* detail) { s_detail = detail; }

void cTerrainTextureDetail::Unregister(const cTerrainTextureDetail* detail) {
  if (s_detail == detail) s_detail = nullptr;
}

int32_t cTerrainTextureDetail::Current() { return s_detail ? s_detail->GetTerrainTextureDetail() : 0; }
