// What the session's own parts (the music player) take from subsystems that are not built
// yet, under those subsystems' names. The bodies in SessionNeeds.cpp are minimal stand-ins
// that the owners replace: the tutorial screen (in-game screens).
#pragma once

class cTutorialMenu {
public:
  // Null while the tutorial screen does not exist. The stand-in never makes one by itself.
  static cTutorialMenu* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();
  // Whether the current page has a voice file.
  bool CurrentPageHasVoice() const;

  // The stand-in's page: tests set it.
  bool m_pageHasVoice = false;

  // The stand-in screen made on demand (tests).
  static cTutorialMenu* CreateForTesting();
};
