// What the front-end screens take from subsystems that are not built yet. Each declaration
// uses its owner's own names; the bodies in FrontEndNeeds.cpp are minimal stand-ins that note
// their call (needs_call), and each owner replaces its part:
//   the background scene (cIntroSceneManager), the game data description
//   (InvalidateGameDataXml), the pause screen (cPauseMenu) and Lua script calls (ScriptCall).
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cIntroSceneManager {
public:
  static void SetEnabled(bool enabled);
  static void Play(const char* sceneFile);
  static void Stop();
};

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
  void Call();

private:
  cString m_Function;
  int m_Results;
};
