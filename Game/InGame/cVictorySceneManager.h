// The scene played over the map when a single-player game ends: the clock stops, the
// strategic map and the floating HUD go, the fog of war lifts, and the camera slowly circles
// and pulls back while the victory/defeat notice waits for the player's choice. While it runs
// the input handlers ignore clicks in the world.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cInputHandler;

class cVictorySceneManager {
public:
  // Null outside a game (run modes 2 and 3); made there on first use.
  static cVictorySceneManager* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  // A scene runs now, in a running game.
  static bool IsSceneRunning();

  virtual ~cVictorySceneManager();

  // Start the scene, in a running single-player game with no scene running. The notice is
  // open by then: the scene keeps its winner and reason to show them again when it reopens.
  void BeginVictory(cString reason);
  void BeginDefeat(cString reason);
  // Ends a running scene: the clock runs again, the strategic map and the HUD come back. The
  // fog of war stays off.
  void Reset();
  // The per-frame step, with the millisecond clock; the first call only records the time.
  void Update(uint32_t now);
  // Opens the notice again, with the outcome, winner and reason the game ended with, when it
  // is not open.
  void ReopenNotice();
  // The camera's drift over one step of dt seconds at height h: the turn in radians and the
  // zoom amount (negative: out).
  static float TurnFor(float dt, float height);
  static float ZoomFor(float dt);

  bool m_active = false;
  bool m_victory = false;
  cString m_reason;
  int32_t m_winner = -1;
  uint32_t m_startTime = 0xFFFFFFFFu;
  uint32_t m_lastUpdate = 0;
  // No Update has recorded a time yet.
  bool m_noUpdateYet = true;

private:
  cVictorySceneManager();
  void Begin(bool victory, const cString& reason);
  static void Drift(cInputHandler* input, float dt);
};
