/*
 * Moves two bands by interpolating between fixed positions over time. ShowBands and HideBands both
 * go through Start, which records the time span and direction; Update then turns the elapsed share
 * into positions until the span is over. m_tutorialWasOpen tells HideBands whether the tutorial
 * panel has to come back.
 */
#include "Game/InGame/cCutsceneBandsMenu.h"

#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cDialog.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Platform/win32/Win32Time.h"

cCutsceneBandsMenu::cCutsceneBandsMenu() : cVorlMenu("Assets\\Screens\\CutsceneBandsMenu.xml") {}
cCutsceneBandsMenu::~cCutsceneBandsMenu() = default;

void cCutsceneBandsMenu::ShowBands(int32_t duration) {
  Open(-1, -1);
  // The bands cover the screen's edges only: the frame between them takes no clicks.
  if (m_Frame) m_Frame->m_Input = false;
  m_tutorialWasOpen = cTutorialMenu::HasInstance() && cTutorialMenu::GetInstance()->m_Open;
  if (m_tutorialWasOpen) cTutorialMenu::GetInstance()->SlideOut();
  Start(duration, true);
}

void cCutsceneBandsMenu::HideBands(int32_t duration) {
  if (m_tutorialWasOpen && cTutorialMenu::HasInstance()) cTutorialMenu::GetInstance()->SlideIn();
  // Cleared so that a second hide does not slide the panel in again.
  m_tutorialWasOpen = false;
  Start(duration, false);
}

void cCutsceneBandsMenu::Start(int32_t duration, bool comingIn) {
  m_start = timeGetTime();
  m_end = m_start + static_cast<uint32_t>(duration > 0 ? duration : 0);
  m_comingIn = comingIn;
  m_moving = true;
  // Without a duration the bands stand (or go) at once.
  if (duration <= 0) Update(m_start);
}

void cCutsceneBandsMenu::Place(int32_t top, int32_t bottom) {
  if (cWindow* w = FindWidget("icon_top")) w->SetPos(kBandX, static_cast<int16_t>(top));
  if (cWindow* w = FindWidget("icon_bottom")) w->SetPos(kBandX, static_cast<int16_t>(bottom));
}

int16_t cCutsceneBandsMenu::Update(uint32_t time) {
  if (!m_moving) return 0;
  const uint32_t length = m_end - m_start;
  // Unsigned differences: the clock may wrap during a slide; a time before the start counts 0.
  uint32_t elapsed = time - m_start;
  // A time 5 ms before the start gives 0xFFFFFFFB, which lies in the upper half and becomes 0.
  if (elapsed >= 0x80000000u) elapsed = 0;
  if (elapsed >= length) {
    m_moving = false;
    elapsed = length;
    // On the way out the last step closes the screen and places nothing.
    if (!m_comingIn) {
      Close();
      return 0;
    }
  }
  const int32_t topFrom = m_comingIn ? kTopOut : kTopIn, topTo = m_comingIn ? kTopIn : kTopOut;
  const int32_t bottomFrom = m_comingIn ? kBottomOut : kBottomIn, bottomTo = m_comingIn ? kBottomIn : kBottomOut;
  // A zero length counts as 1 of 1, the full distance, and avoids dividing by zero. At 250 ms of a
  // 1000 ms slide in, the top band is at -112 + 80 * 250 / 1000 = -92 and the bottom one at 748.
  const int64_t done = length ? elapsed : 1, span = length ? length : 1;
  Place(static_cast<int32_t>(topFrom + (topTo - topFrom) * done / span),
        static_cast<int32_t>(bottomFrom + (bottomTo - bottomFrom) * done / span));
  return 0;
}
