// The HUD scoreboard of the scored victory types (king of the hill, the boss kill and
// domination): one box per side with its colour and score along the top of the screen, and a
// central box with the hold time left or the target score. It also runs the king-of-the-hill
// countdown that the victory conditions read, and keeps the boss-kill game's final scores for
// the victory screen. For the other victory types it is an empty panel.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"
#include "Game/Map/InstanceId.h"

class cPointPanel final : public cFloatingPanel, public GamePanelInstance<cPointPanel> {
public:
  enum { kSides = 8, kBossClass = 6, kBoxWidth = 96, kBoxY = 42 };

  // The level loader's calls around a level's start and a change of resolution.
  static void ShowInstance();
  static void HideInstance();
  // A game finished loading: the countdown measures game time from now (game ms).
  static void SetStartTime(float gameMs);
  // For the victory screen: the final score while final scores are set, else the boss's tally
  // for the side while the boss lives, else 0.
  static float GetSideScore(int side);
  // The boss's death sets the final scores, which then replace the live tallies.
  static void SetFinalScore(int side, float value);
  // "m:ss" of a time in ms, 0 for a negative time; an hour or more wraps.
  static void FormatTime(int32_t ms, char* out, int size);
  // A side colour's 16 x 16 cell in "VQR Skin.tga"; false for a colour outside 0..8, which has
  // none. The agents' board shows the same swatches.
  static bool SwatchCell(int16_t colour, int16_t* x, int16_t* y);
  // Where the j-th present side's box stands among n present sides.
  static int16_t BoxX(int present, int j);

  ~cPointPanel() override;
  void Update(uint32_t now) override;
  void OnClose() override;
  void Show() override;
  void Hide() override;

  // Scores and the countdown; nothing once the game is over.
  void Refresh();
  // The hover tip of a side's box, swatch or score text.
  static void OnSideHover(int16_t id, int32_t entered);

  uint8_t m_victoryType = 0;
  int16_t m_texture = -1;
  int16_t m_centralBox = -1;
  int16_t m_centralText = -1;
  int16_t m_sideBox[kSides] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int16_t m_sideSwatch[kSides] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int16_t m_sideText[kSides] = {-1, -1, -1, -1, -1, -1, -1, -1};
  InstanceId m_boss = kNoInstance;
  uint8_t m_finalScores = 0;
  float m_finalScore[kSides] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
  int32_t m_lastStamp = 0;

private:
  cPointPanel();
  friend class Singleton<cPointPanel>;
  bool Scored() const { return m_victoryType >= 1 && m_victoryType <= 3; }
  void FindBoss();
  void BuildSides();
  // The boss's tally for a side, or 0 when there is no living boss.
  float BossTally(int side) const;
  int32_t ScoreOf(int side) const;
  void SetText(int16_t child, const char* text);
};
