// One player of a session as the peer wrapper keeps it.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cNetPlayer {
public:
  cString m_Name;
  cString m_SecondName;   // every writer gives it the name's text; it travels separately
  uint32_t m_Id = 0;      // the session's player id (DPNID)
  int32_t m_LobbyId = 0;  // the value a lobby gave this player, 0 otherwise
};
