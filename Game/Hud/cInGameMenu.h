// The menu the player opens during a game, from the HUD's menu button, the strategic map screen
// or Escape: saving, loading, the options, the pause box, the objectives, the diplomatic
// settings, quitting and restarting. It stops a single-player game's clock while it is open and
// gives back only a pause it took: a network game runs on.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Game/Editor/cSimpleMenu.h"

struct WidgetEvent;

class cInGameMenu : public cSimpleMenu<cInGameMenu>, public SingletonBase<cInGameMenu> {
public:
  enum Command : int32_t {
    kSave = 500,
    kLoad = 501,
    kOptions = 502,
    kPause = 503,
    kObjectives = 504,
    kDiplomacy = 505,
    kQuit = 506,
    kRestart = 507,
  };
  enum { kEscape = 27 };

  // The callers' toggle: closes the open menu, else opens it where it last stood (centred the
  // first time).
  static void Toggle();
  static bool IsOpen();
  static void OpenCentred();
  static void CloseMenu();

  ~cInGameMenu() override;
  int16_t Open(int16_t x, int16_t y) override;
  int16_t Close() override;
  int16_t OnKey(int16_t code) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  // Enables the buttons for the kind of game that runs.
  int16_t OnOpen() override;

  static int16_t OnPadEvent(WidgetEvent* event);
  static void OnQuitAnswer(bool yes);
  static void OnRestartAnswer(bool yes);

  // Set while the menu holds the game clock it stopped.
  bool m_pausedGame = false;

private:
  friend class Singleton<cInGameMenu>;
  cInGameMenu();
};
