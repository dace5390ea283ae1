/*
 * Tracks the table last constructed and forwards loads to it.
 */
#include "Game/GameData/PortraitTextures.h"

namespace {
cPortraitTextures* s_table = nullptr;
}  // namespace

cPortraitTextures* cPortraitTextures::Get() { return s_table; }

int16_t cPortraitTextures::Load(const char* file) { return s_table && file ? s_table->LoadTexture(file) : -1; }

cPortraitTextures::cPortraitTextures() { s_table = this; }

cPortraitTextures::~cPortraitTextures() {
  // An older table's end must not unregister a newer one.
  if (s_table == this) s_table = nullptr;
}
