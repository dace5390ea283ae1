// The map selection screen: the scenarios of the game's and the user's folders with their size
// and player count, the rules the chosen scenario leaves open, and on continue the session and
// the side selection for the chosen map.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/FrontEnd/MapListEntry.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/Scenario/StoredFields.h"

template <class T>
class Singleton;
class cAssetFont;
class cFile;

class cMapSelection : public cVorlMenu, public SingletonBase<cMapSelection> {
public:
  enum {
    kContinueId = 1,
    kBackId = 2,
    kSortNameId = 10,
    kSortSizeId = 11,
    kSortPlayersId = 12,
    kMapListId = 302,
    kDefaultRulesId = 303,
    kVictoryId = 400,
    kAgeId = 401,
    kNeutralId = 403,
    kResourceId = 404,
    kTimeId = 405,
    kPointId = 406,
    kHiddenMapId = 500,
    kFogId = 501,
    kAIResignsId = 502,
  };

  // The open screen, for the preview drawing; null while it does not exist or is closed.
  static cVorlMenu* GetScreen();
  // Reads the selected map's info again after a device reset, for its preview.
  static void RebuildPreview();
  // The chosen rules into the game scenario data again, for a new start of the same game.
  static void ApplyRules();
  // The rule block of a saved game, through the screen (made for it when a game was loaded
  // without it).
  // The saved game's block; the stored status.
  static int16_t Save(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at);
  // (1, -1, 1) for a skirmish; (0, protocol choice, players) for a network host.
  static void OpenScreen(int singlePlayer, int protocol, int sessionSize);

  int16_t Close() override;
  int16_t OnTimer(uint32_t time) override;
  int16_t OnMouse(int32_t source, int16_t x, int16_t y, int16_t flag) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnHover(int32_t source, int16_t x, int16_t y, int16_t value) override;
  int16_t OnListSel(int32_t source, int32_t value) override;
  int16_t OnListDbl(int32_t source, int32_t value) override;
  int16_t OnDropSel(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  void FillMapList(bool withOwnGameData);
  void ShowSelectedMap();
  void FillRuleLists();
  void ShowVictoryOptions(int victoryType);
  void BuildSetup(GameSetup* out);
  void ApplySetup(const GameSetup& setup);
  void ApplyRulesToScenario();
  void RereadSelectedMapInfo();
  // Reads one entry's size and players; false when its file cannot be read.
  bool ReadMapEntryInfo(MapListEntry* entry);
  // The saved game's rule block; false on a short or damaged block (nothing changes).
  int16_t SaveSetup(cFile& stream, const StoredContext& at);
  int16_t LoadSetup(cFile& stream, const StoredContext& at);
  // Continue: the set-up, the session and the side selection.
  void Continue();

  // The chosen victory type: the map's own while entry 0 is chosen, else annihilation.
  int ChosenVictoryType();
  // The draw callback of the list's rows.
  static void DrawRow(int16_t x, int16_t y, int16_t line, bool selected);

  uint8_t m_SinglePlayer = 1;
  int16_t m_MapWidth = 0, m_MapHeight = 0, m_MaxPlayers = 0;
  int16_t m_Protocol = -1;
  int16_t m_SessionSize = 1;
  // The selected map can be played: an editor's map saved before it had two sides with a start
  // is shown, with the reason, and goes no further.
  bool m_SelectedPlayable = false;
  uint32_t m_Checksum = 0;
  cScenarioFiles::TitleMap m_Catalogue;
  std::vector<MapListEntry> m_Entries;
  int32_t m_SortKey = kSortByName;
  cAssetFont* m_Fonts[3] = {};
  int16_t m_ScenarioVictory = 0;
  uint8_t m_HiddenMap = 0, m_FogOfWar = 0, m_AIResigns = 0;
  int16_t m_RememberedLine = 0;
  int16_t m_RememberedResource = -1, m_RememberedAge = -1, m_RememberedPoints = -1, m_RememberedTime = -1,
          m_RememberedVictory = -1;

private:
  friend class Singleton<cMapSelection>;
  cMapSelection();
  void SortAndFill();
  // The chat and player widgets of the shared layout, which this screen never shows.
  void HideLobbyWidgets();
  void ShowHelp(int32_t source);
  const char* SelectedLineText();
};
