// The side selection screen: the last step of a skirmish and the lobby of a network game. One
// row per side of the chosen map says who plays it, its race, civilisation or realm, team and
// colour. Every change travels through the host, which checks it and sends it to all, so all
// screens show the same rows.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Text/cAsset.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/FrontEnd/SideRow.h"
#include "Game/Scenario/StoredFields.h"

template <class T>
class Singleton;
class cFile;

class cSideSelection : public cVorlMenu, public SingletonBase<cSideSelection> {
public:
  enum { kRows = 8, kEntries = 10 };
  enum { kStartId = 0, kBackId = 1, kRandomId = 2, kReadyFirstId = 10, kColourFirstId = 80, kChatId = 100 };
  enum { kSideGroup = 20, kTypeGroup = 60, kCivGroup = 40, kTeamGroup = 50 };
  // Codes of the controller drop-down's entries.
  enum { kCodeOpen = 0, kCodeClosed = 1, kCodeOther = 2, kCodeComputer = 3, kCodeLocal = 4 };

  // The open screen, for the preview drawing; null while it does not exist or is closed.
  static cVorlMenu* GetScreen();
  static void OpenScreen(int host, const GameSetup& setup, int singlePlayer);
  // A client learns its role before the lobby's state opens the screen.
  static void SetHostFlag(uint8_t host);
  // The set-up kept by the last opening.
  static const GameSetup& GetKeptSetup();
  // The screen's choices into the game: the sides and rules into the scenario data, the map
  // and scenario names into the application object. A start and a restart both take them.
  static void Start();
  // The side block of a saved game, through the screen (made for it when a game was loaded
  // without it).
  // The saved game's block; the stored status.
  static int16_t Save(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at);

  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnEdit(int32_t source, int32_t value) override;
  int16_t OnDropSel(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  void ApplyRow(const SideRow& row);
  void ReadRow(SideRow* out, int position);
  void InitRowFromScenario(SideRow* out, int side);
  bool CanStart();
  void ApplySidesToScenario();
  // The host's check of a row a client sent: a client takes an open row for itself or
  // releases its own, and changes only the row it holds.
  bool IsRowChangeAllowed(const SideRow& row, int16_t senderIndex);
  void ReceiveCivRealmList(const CivRealmLists& lists);
  void Randomize();
  int16_t SaveSides(cFile& stream, const StoredContext& at);
  // False on a short or damaged block; nothing changes then.
  int16_t LoadSides(cFile& stream, const StoredContext& at);
  // A player left the session: his row opens and every other human row keeps its player,
  // whose index in the session's list may have moved.
  void OnPlayersChanged();
  // The lobby state a joining player gets, and its taking on a client.
  void GetState(SideSelectionState* out) const;
  void TakeState(const SideSelectionState& state);
  // The chat list's new line.
  void AddChatLine(const char* text);
  void RefreshStartButton();

  // The screen position of a side, -1 when it is not listed.
  int PositionOf(int side) const;
  // The next colour, counting up from the row's, that no other listed row uses.
  int16_t NextFreeColour(int position) const;

  SideRow m_Rows[kRows];
  // The session player id of the human holding each side (rows are keyed to it: an index in
  // the session's list moves when a player leaves).
  uint32_t m_RowPlayerIds[kRows] = {};
  cGraphicAsset* m_TeamsImage = nullptr;
  cGraphicAsset* m_ColoursImage = nullptr;
  int16_t m_Order[kRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
  GameSetup m_Setup = {};
  uint8_t m_Host = 1;
  int16_t m_LocalPlayer = 0;
  int16_t m_LocalPosition = -1;
  int16_t m_ListedRows = 0;
  int16_t m_EntryCodes[kRows][kEntries] = {};
  uint8_t m_SinglePlayer = 1;
  struct Civ {
    cString name;
    int16_t age, id;
  };
  struct Realm {
    cString name;
    int16_t id;
  };
  std::vector<Civ> m_Civs;
  std::vector<Realm> m_Realms;
  // Players announced as joining and not yet joined.
  int16_t m_Joining = 0;

private:
  friend class Singleton<cSideSelection>;
  cSideSelection();
  void SendRow(const SideRow& row);
  void RefreshHeader();
  bool IsLocalEditable(const SideRow& row) const;
  // This machine's place in the session's player table, -1 while the session has not given it.
  int16_t LocalPlayer() const;
  // The civilisations listed for the set-up's age, in list order.
  std::vector<const Civ*> ListedCivs() const;
  void FillControllerList(int position, const SideRow& row);
  void FillCivList(int position, const SideRow& row);
  uint32_t PlayerIdOf(int16_t index) const;
};

// The lobby's sends of the screen's data: a row (client to host, host to all with its own
// copy handled at once), the start and the civilisation and realm lists (host to all and
// itself), the lobby state to a joining player.
void LobbySendRow(const SideRow& row);
void LobbySendStart();
void LobbySendCivRealmList(uint32_t target);
void LobbySendState(uint32_t target);

// The named draw callbacks of the team and colour pictures.
void SideSelectionDrawTeams(int32_t value, UserDrawRecord* record);
void SideSelectionDrawColors(int32_t value, UserDrawRecord* record);

// Writes a set-up's rules (victory type, age, strengths, resources, visibility and resign
// flags) into the running game's scenario data.
void ApplyGameRules(const GameSetup& setup);
// The rules, then the map's size, side count, checksum and victory targets.
void ApplyGameSetup(const GameSetup& setup);
