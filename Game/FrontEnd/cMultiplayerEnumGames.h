// The game search: the sessions that answer are listed with their players, and one is joined.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Platform/dplay8/DPlay8.h"

template <class T>
class Singleton;
struct cFoundSessionRecord;

class cMultiplayerEnumGames : public cVorlMenu, public SingletonBase<cMultiplayerEnumGames> {
public:
  enum { kContinueId = 1, kBackId = 2, kMaxGames = 16, kNameSize = 32 };

  // One answering session.
  struct FoundGame {
    char name[kNameSize];
    GUID instance;
    int16_t currentPlayers;
    int16_t maxPlayers;
  };

  // Opens centred and starts a new search.
  static void OpenForConnection(int32_t choice);
  // The search's answers: a new session is listed (the table holds 16, a further one is
  // neither kept nor shown), a known one shows its new player counts.
  static void OnGameFound(const cFoundSessionRecord* record, int known);

  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnListDbl(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  static FoundGame s_Games[kMaxGames];
  static int32_t s_GameCount;
  int16_t m_Selected = -1;

private:
  friend class Singleton<cMultiplayerEnumGames>;
  cMultiplayerEnumGames();
  // The list's line for a table entry.
  static void LineOf(const FoundGame& game, char* out, int size);
  void Join();
};
