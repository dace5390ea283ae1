// The briefing of a series battle: its title, description (read aloud as a row of voice files),
// picture, size, players and victory type, the rules the scenario leaves open, the player's side
// and the number of opponents; its start button starts the battle as a one-player game, its
// back button returns to the series screen.
#pragma once

#include <cstdint>
#include <string>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cScenarioInfoMenu : public cVorlMenu, public SingletonBase<cScenarioInfoMenu> {
public:
  enum { kStartId = 1, kBackId = 2 };
  enum { kVictoryId = 400, kAgeId = 401, kResourceId = 404, kTimeId = 405, kPointId = 406 };
  enum { kPlayerSideId = 407, kOpponentsId = 408, kHiddenMapId = 500, kFogId = 501, kAIResignsId = 502 };
  // The voice: a part waits this long after the one before has ended.
  enum { kVoiceGapMs = 800, kVoiceCategory = 2 };
  enum { kVoiceStart = -1, kVoiceFinished = -2 };
  // "drop_victory" grows by this when neither time nor points are shown beside it.
  enum { kVictoryWidening = 128 };

  // The screen, null while it does not exist or is closed.
  static cVorlMenu* GetScreen();
  // After a device reset: the preview of the scenario info again.
  static void RebuildPreview();

  virtual void OpenScreen();
  // The battle of the running episode with the rules and sides chosen here; false when it
  // could not start (the player was told).
  bool StartScenario();
  void ShowVictoryOptions(int victoryType);
  // The voice file of a part of the running episode's first info tag; empty when the tag is
  // not a plain name.
  static std::string VoiceFile(const char* infoTag, int32_t part);

  ~cScenarioInfoMenu() override;
  int16_t Close() override;
  int16_t Update(uint32_t time) override;
  int16_t OnMouse(int32_t source, int16_t x, int16_t y, int16_t flag) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnHover(int32_t source, int16_t x, int16_t y, int16_t value) override;
  int16_t OnDropSel(int32_t source, int32_t value) override;
  int16_t OnOpen() override;
  int16_t OnClose() override;

  int16_t m_mapWidth = 0;
  int16_t m_mapHeight = 0;
  int16_t m_maxPlayers = 0;
  int16_t m_scenarioVictory = 0;
  int16_t m_victoryType = 0;
  int32_t m_timeLimit = 0;
  int32_t m_pointTarget = 0;
  int32_t m_victoryWidth = -1;
  int16_t m_age = 0;
  int16_t m_playerSide = -1;
  int16_t m_opponents = 0;
  int16_t m_resourceSetup = 1;
  uint8_t m_hiddenMap = 0;
  uint8_t m_fogOfWar = 0;
  uint8_t m_aiResigns = 0;
  cString m_description;
  int32_t m_voicePart = kVoiceStart;
  int32_t m_voiceSample = -1;
  int32_t m_voiceChannel = -1;
  uint32_t m_voiceDue = 0;

private:
  friend class Singleton<cScenarioInfoMenu>;
  cScenarioInfoMenu();
  void FillSides();
  // The help pair of a rule widget, by its id; false for another id.
  bool HelpFor(int32_t id);
  void StopVoice();
};
