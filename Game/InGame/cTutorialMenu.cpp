/*
 * Scripts add pages, and each new page opens the panel, becomes the current one and starts its
 * voice. A slide is only set up when it starts; Update moves the panel by the clock and, at the
 * end of a slide out, closes it and calls the continue function. Buttons are hidden while the
 * panel moves and otherwise follow the current page's position among the pages. Script functions
 * run after the panel's own state is settled, because they may add a page or end the level and the
 * panel with it.
 */
#include "Game/InGame/cTutorialMenu.h"

#include <algorithm>

#include "Framework/Base/cString.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cDialog.h"
#include "Game/InGame/InGameWidgets.h"
#include "Game/Scripting/ScriptCall.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Platform/win32/Win32Time.h"

using ingame::SetLook;
using ingame::WidgetLook;

namespace {

// A script function called with the number, or with nothing.
void CallScript(const std::string& function, const ScriptValue* argument) {
  if (function.empty()) return;
  ScriptCall call(function.c_str(), 0);
  if (argument)
    call.Call(*argument);
  else
    call.Call();
}

// The voice of a message tag: the language's folder, "TutorialVoice", the tag without brackets.
// Empty for a tag that would name a file outside that folder (a separator, a drive or ".."),
// which is logged.
std::string VoiceFile(const std::string& tag) {
  if (tag.find_first_of("/\\:") != std::string::npos || tag.find("..") != std::string::npos) {
    ScriptingEngine::GetInstance()->Log(("Tutorial voice refused: " + tag).c_str());
    return std::string();
  }
  cString language;
  cTextLibrary::GetInstance()->GetLanguageName(language, -1);
  std::string name = language.GetText() ? language.GetText() : "";
  name += "\\TutorialVoice\\";
  // With the language name "English", the tag "[INTRO_1]" gives
  // "English\TutorialVoice\INTRO_1.wav".
  for (char c : tag)
    if (c != '[' && c != ']') name += c;
  return name + ".wav";
}

}  // namespace

cTutorialMenu::cTutorialMenu() : cVorlMenu("Assets\\Screens\\TutorialMenu.xml") {
  m_panelY = m_Y < 0 ? 0 : m_Y;
  // One full width to the left of the edge: a panel 300 wide hides at x -300.
  m_hiddenX = -static_cast<int32_t>(m_Width);
}

cTutorialMenu::~cTutorialMenu() { StopVoice(); }

void cTutorialMenu::AddPage(const char* heading, const char* message, const char* continueFunction, bool slideIn,
                            bool slideOutOnContinue) {
  // An open panel is closed first and opened again in place, so a new page does not slide in over
  // a visible one. The slide flag must be set before Open, because OnOpen reads it.
  if (m_Open) {
    Close();
    m_slideIn = false;
  } else {
    m_slideIn = slideIn;
  }
  m_slideOutOnContinue = slideOutOnContinue;
  Open(-1, -1);
  m_pages.push_back({heading ? heading : "", message ? message : ""});
  // The new page is shown even if the player had paged back to an earlier one.
  m_current = static_cast<int32_t>(m_pages.size()) - 1;
  ShowPage();
  // Open laid the buttons out before this page was in the list, so they are laid out again with
  // the new count.
  LayOutButtons();
  m_continue = continueFunction ? continueFunction : "";
  m_callContinue = !m_continue.empty();
  m_inUse = true;
}

void cTutorialMenu::SetPageFunctions(const char* previous, const char* next) {
  // Ignored while the panel is closed, so a script has to add a page first. The functions then
  // stay for later pages until they are set again.
  if (!m_Open) return;
  m_previousFunction = previous ? previous : "";
  m_nextFunction = next ? next : "";
}

void cTutorialMenu::SetContent(const char* heading, const char* message) {
  if (!m_Open) return;
  // Only the displayed text changes; the stored page does not, and paging away and back shows the
  // stored text.
  ingame::SetTagText(this, "str_heading", heading);
  ingame::SetTagText(this, "str_message", message);
}

void cTutorialMenu::Reopen() {
  m_slideIn = false;
  Open(-1, -1);
}

int16_t cTutorialMenu::OnOpen() {
  if (m_slideIn) {
    SlideIn();
  } else {
    Place(0);
    LayOutButtons();
  }
  return 0;
}

int16_t cTutorialMenu::Close() { return cVorlMenu::Close(); }

// The panel's frame itself: the screen's own placing reads a negative x as "where it was".
void cTutorialMenu::Place(int32_t x) {
  if (m_Frame) m_Frame->SetPos(static_cast<int16_t>(x), m_panelY);
}

void cTutorialMenu::StartSlide(int32_t from, int32_t to, uint32_t length, bool closeAfter) {
  Place(from);
  m_slideFrom = from;
  m_slideTo = to;
  m_slideStart = timeGetTime();
  m_slideEnd = m_slideStart + length;
  m_closeAfterMove = closeAfter;
  // Set before the buttons are laid out, which hides them for the length of the slide.
  m_moving = true;
  LayOutButtons();
}

void cTutorialMenu::SlideIn() { StartSlide(m_hiddenX, 0, kSlideInMs, false); }
void cTutorialMenu::SlideOut() { StartSlide(0, m_hiddenX, kSlideOutMs, true); }

bool cTutorialMenu::IsPointerInside(int16_t px, int16_t py) const {
  if (!m_Open || !m_Frame) return false;
  // The frame's position is read, so during a slide the test follows the moving panel.
  const int x = m_Frame->m_X, y = m_Frame->m_Y;
  return px >= x && px < x + m_Width && py >= y && py < y + m_Height;
}

int16_t cTutorialMenu::Update(uint32_t time) {
  if (!m_moving) return 0;
  // Unsigned differences: the clock may wrap during a slide.
  const uint32_t elapsed = time - m_slideStart;
  const uint32_t length = m_slideEnd - m_slideStart;
  if (elapsed < length && elapsed < 0x80000000u) {
    // Sliding in from -300 to 0 over 1000 ms, 250 ms give 250 * 300 / 1000 - 300 = -225. The
    // 64-bit signed step keeps the negative distance of a slide out from turning into a large
    // unsigned number.
    const int64_t x = static_cast<int64_t>(elapsed) * (m_slideTo - m_slideFrom) / length + m_slideFrom;
    Place(static_cast<int32_t>(x));
    return 0;
  }
  // Cleared before the continue function runs: that function may add a page that starts a new
  // slide, and clearing the flag later would stop it.
  m_moving = false;
  // A slide out ends at 0 as well: the panel is put back in its place and closed in the same call.
  Place(0);
  if (m_closeAfterMove) {
    Close();
    // Called after Close, since a page added by the function opens the panel again and a later
    // Close would shut it.
    if (m_callContinue) CallContinue();
  }
  // The continue function may have ended the level and this panel with it.
  if (HasInstance() && GetInstance() == this) LayOutButtons();
  return 0;
}

void cTutorialMenu::CallContinue() {
  // A copy: the function may add a page, which replaces the name.
  const std::string function = m_continue;
  CallScript(function, nullptr);
}

int16_t cTutorialMenu::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kPrevious: {
      Step(-1);
      // Copied because the script may set new page functions while this one is still running.
      const std::string function = m_previousFunction;
      const ScriptValue back(-1.0);
      CallScript(function, &back);
      break;
    }
    case kNext: {
      Step(1);
      const std::string function = m_nextFunction;
      const ScriptValue forward(1.0);
      CallScript(function, &forward);
      break;
    }
    case kClose: Close(); break;
    case kContinue:
      // When sliding out, the closing and the continue call are left to Update at the end of the
      // slide; otherwise both happen here in the same order.
      if (m_slideOutOnContinue) {
        SlideOut();
      } else {
        Close();
        if (m_callContinue) CallContinue();
      }
      break;
    default: break;
  }
  return 0;
}

void cTutorialMenu::Step(int32_t by) {
  m_current += by;
  ShowPage();
  LayOutButtons();
}

void cTutorialMenu::StopVoice() {
  // The sound manager may already be gone when the panel is destroyed, so it is not fetched
  // without asking.
  if (m_voiceChannel != -1 && cvqrSoundManager::HasInstance())
    cvqrSoundManager::GetInstance()->StopSound(m_voiceSample, m_voiceChannel, 0);
  m_voiceSample = -1;
  m_voiceChannel = -1;
}

void cTutorialMenu::ShowPage() {
  StopVoice();
  const int32_t count = static_cast<int32_t>(m_pages.size());
  // Keeps the index on a real page, so with three pages 3 becomes 2 and -1 becomes 0. Without
  // pages it is 0, and the check below returns before the list is read.
  m_current = std::max(0, std::min(m_current, count - 1));
  if (count == 0) {
    ingame::SetTagText(this, "str_heading", "");
    ingame::SetTagText(this, "str_message", "");
    return;
  }
  const Page& page = m_pages[static_cast<size_t>(m_current)];
  ingame::SetTagText(this, "str_heading", page.heading.c_str());
  ingame::SetTagText(this, "str_message", page.message.c_str());
  // The newest page is drawn in full white, earlier ones in half grey.
  const int16_t shade = m_current == count - 1 ? 255 : 128;
  ingame::SetTextColor(this, "str_message", shade, shade, shade);
  if (page.message.empty()) return;
  cvqrSoundManager* sound = cvqrSoundManager::GetInstance();
  const std::string voice = VoiceFile(page.message);
  if (voice.empty()) return;
  const int32_t channel = sound->PlayScreenSound(voice.c_str(), -1, -1, 0, cvqrSoundManager::kVoiceCategory);
  // A voice that cannot be played leaves both ids at -1, as StopVoice set them, so nothing is
  // stopped or asked about later.
  if (channel == -1) return;
  m_voiceChannel = channel;
  m_voiceSample = sound->LoadSound(voice.c_str(), false);
}

void cTutorialMenu::LayOutButtons() {
  if (m_moving) {
    for (const char* name : {"butt_next", "butt_prev", "butt_close", "butt_continue"})
      SetLook(this, name, WidgetLook::kHidden);
    return;
  }
  const int32_t last = static_cast<int32_t>(m_pages.size()) - 1;
  // On the middle one of three pages both paging buttons are enabled; with a single page both are
  // disabled.
  SetLook(this, "butt_next", m_current < last ? WidgetLook::kEnabled : WidgetLook::kDisabled);
  SetLook(this, "butt_prev", m_current > 0 ? WidgetLook::kEnabled : WidgetLook::kDisabled);
  SetLook(this, "butt_close", WidgetLook::kEnabled);
  SetLook(this, "butt_continue", WidgetLook::kEnabled);
}

// Only while it sounds: the music waits for the voice, not for the page.
bool cTutorialMenu::CurrentPageHasVoice() const {
  return m_voiceChannel != -1 && cvqrSoundManager::HasInstance() &&
         cvqrSoundManager::GetInstance()->IsPlaying(m_voiceSample);
}
