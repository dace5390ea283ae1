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
  // Before a resolution change (body in LevelLoaderNeeds.cpp).
  void Close();
};

// The tutorial screen's double: a test that plays a tutorial page fills it, and a screen then
// exists whose page has a voice when the hook says so.
struct TutorialMenuNeeds {
  bool (*currentPageHasVoice)() = nullptr;
};
extern TutorialMenuNeeds g_TutorialMenuNeeds;
