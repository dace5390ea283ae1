/*
 * Holds the current player in one pointer: construction replaces it, destruction clears it if
 * still current.
 */
#include "Game/Objects/ObjectSounds.h"

namespace {
cObjectSoundPlayer* s_player = nullptr;
}  // namespace

cObjectSoundPlayer* cObjectSoundPlayer::Get() { return s_player; }

cObjectSoundPlayer::cObjectSoundPlayer() { s_player = this; }

cObjectSoundPlayer::~cObjectSoundPlayer() {
  if (s_player == this) s_player = nullptr;
}
