#include "Game/Session/SessionNeeds.h"

TutorialMenuNeeds g_TutorialMenuNeeds;

// The in-game screens bring the real tutorial screen; until then none exists (null says so)
// and so no voice ever silences the music.
cTutorialMenu* cTutorialMenu::GetInstance() {
  static cTutorialMenu played;
  return g_TutorialMenuNeeds.currentPageHasVoice ? &played : nullptr;
}
bool cTutorialMenu::HasInstance() { return GetInstance() != nullptr; }
void cTutorialMenu::DestroyInstance() {}
bool cTutorialMenu::CurrentPageHasVoice() const {
  return g_TutorialMenuNeeds.currentPageHasVoice && g_TutorialMenuNeeds.currentPageHasVoice();
}
