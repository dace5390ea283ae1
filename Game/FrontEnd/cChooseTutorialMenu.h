// The tutorial choice: the mortal or the demon tutorial, started as a one-player game with the
// map shown whole, or back to the main menu. The campaign's intro scene plays behind it.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

template <class T>
class Singleton;

class cChooseTutorialMenu : public cVorlMenu, public SingletonBase<cChooseTutorialMenu> {
public:
  enum { kCancel = 0, kMortal = 10, kDemon = 11 };
  static constexpr const char* kMortalPath = "Tutorial\\MortalTutorial\\MortalTutorial.qsc";
  static constexpr const char* kDemonPath = "Tutorial\\DemonTutorial\\DemonTutorial.qsc";

  // The main menu's tutorial button: the main menu closes and this screen opens over the intro
  // scene; true when it opened.
  static bool OpenDefault();
  // Starts the tutorial: the human on side 0 named "Tutorial", the other sides computers, fog of
  // war off and the map hidden, side i in colour i + 1. False (with a box) when it cannot start.
  static bool StartTutorial(bool mortal);

  ~cChooseTutorialMenu() override;
  void Show() override;
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;

private:
  friend class Singleton<cChooseTutorialMenu>;
  cChooseTutorialMenu();
};
