// The pause box, and the one rule every modal in-game screen follows: the game clock stops
// while the screen is up and runs again, at the speed it had, when the screen goes. Pauses are
// not counted: the first screen to close restarts the clock.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cPauseMenu : public cVorlMenu, public SingletonBase<cPauseMenu> {
public:
  enum { kCloseKey = 32 };

  // The pause key's and the in-game menu's pause action: in a single-player game the box closes
  // when open and opens centred otherwise; in a network game the key shows a notice instead.
  // The key does nothing while the end-of-game scene runs.
  static void Toggle(bool fromKey);

  ~cPauseMenu() override;

  // Remembers the game timer's speed when it is not 0, then stops the timer.
  void PauseGame();
  // Puts the remembered speed back on the game timer.
  void ResumeGame();

  int16_t OnKey(int16_t code) override;
  int16_t OnOpen() override;
  int16_t OnClose() override;

  // A cGameTimer speed index; normal speed until a running clock is first paused.
  int32_t m_restoreSpeed = 3;

private:
  friend class Singleton<cPauseMenu>;
  cPauseMenu();
};

// A screen of its own that holds the game paused through the pause box while it is open: the
// saved-game screens. Their clicks and list choices reach one handler with the widget's id
// (tests put their own in its place), and a double click on a line does what the screen's own
// button does. A derived screen's OnOpen calls this one's first.
class cPausingMenu : public cVorlMenu {
public:
  using Handler = void (*)(int32_t widget);

  int16_t OnOpen() override;
  // Resumes the game only when the screen was open.
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t, int16_t) override { return Forward(source); }
  int16_t OnListSel(int32_t source, int32_t) override { return Forward(source); }
  int16_t OnListDbl(int32_t, int32_t) override { return Forward(m_doubleClickWidget); }

  Handler m_handler;

protected:
  cPausingMenu(const char* screenFile, Handler handler, int32_t doubleClickWidget)
      : cVorlMenu(screenFile), m_handler(handler), m_doubleClickWidget(doubleClickWidget) {}
  int16_t Forward(int32_t widget) {
    m_handler(widget);
    return 0;
  }

private:
  int32_t m_doubleClickWidget;
};
