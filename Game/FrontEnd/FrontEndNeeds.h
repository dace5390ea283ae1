// What the front-end screens take from subsystems that are not built yet. Each declaration
// uses its owner's own names; the bodies in FrontEndNeeds.cpp are minimal stand-ins that note
// their call (needs_call), and each owner replaces its part:
//   the background slide show (cIntroSceneManager::PlaySlideShow), the game data description
//   (InvalidateGameDataXml), the pause screen (cPauseMenu), Lua script calls (ScriptCall),
//   the scenario catalogue (cScenarioFiles).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Framework/Base/cString.h"
#include "Game/Session/cScenarioFiles.h"

#include "Game/FrontEnd/cIntroSceneManager.h"

void InvalidateGameDataXml();

class cPauseMenu {
public:
  static cPauseMenu* GetInstance();
  static void DestroyInstance();
  void Open(int16_t x, int16_t y);
  void Close();
  bool m_Open = false;
};

class ScriptCall {
public:
  ScriptCall(const char* function, int results);
  // An event slot: no function until the game data or a saved name sets one.
  ScriptCall() : m_Results(0) {}
  void Call();
  // Runs the function with three numbers as its arguments.
  void Call(double a, double b, double c);
  bool IsEmpty() const { return m_Function.IsEmpty(); }
  const cString& GetFunction() const { return m_Function; }
  void SetFunction(const char* function) { m_Function.Assign(function); }

private:
  cString m_Function;
  int m_Results;
};


