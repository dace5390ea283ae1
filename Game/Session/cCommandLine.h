// The options of the process command line. Its main use is a launch by an external lobby
// program, which passes the multiplayer role, the game rules, the level and the player names.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

class cCommandLine : public SingletonBase<cCommandLine> {
public:
  // Room of the values, without the terminator: longer ones are cut.
  enum { IP_ROOM = 31, QUOTED_ROOM = 63 };

  cCommandLine();
  virtual ~cCommandLine();

  // The defaults; the two names are kept.
  void Reset();
  // Null does nothing.
  void Parse(const char* text);

  uint8_t m_lobby;
  uint8_t m_host;
  int32_t m_numPlayers;
  cString m_ip;
  cString m_level;
  cString m_playerName;
  cString m_hostName;
  int32_t m_victory;
  int32_t m_aiResigns;
  int32_t m_hiddenMap;
  int32_t m_neutrals;
  int32_t m_resource;
  int32_t m_lobbyId;
};
