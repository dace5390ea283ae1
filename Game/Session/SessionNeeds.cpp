#include "Game/Session/SessionNeeds.h"

namespace {
cTutorialMenu* s_Tutorial = nullptr;
}

// The in-game screens bring the real tutorial screen; until then none exists and so no
// voice ever silences the music.
cTutorialMenu* cTutorialMenu::GetInstance() { return s_Tutorial; }
bool cTutorialMenu::HasInstance() { return s_Tutorial != nullptr; }
void cTutorialMenu::DestroyInstance() {
  delete s_Tutorial;
  s_Tutorial = nullptr;
}
bool cTutorialMenu::CurrentPageHasVoice() const { return m_pageHasVoice; }
cTutorialMenu* cTutorialMenu::CreateForTesting() {
  if (!s_Tutorial) s_Tutorial = new cTutorialMenu();
  return s_Tutorial;
}
