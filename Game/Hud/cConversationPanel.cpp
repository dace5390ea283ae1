/*
 * Plays a conversation in a panel: fade in, one stage after another, fade out, then the end
 * callbacks. The caller loads the file and sets the end function before Start, which reads both.
 * Update drives the fades and the stage times, and a click or key moves on early. Pausing the game
 * and blocking input are holds the panel takes in Start and gives back in End or its destructor.
 * End may delete the panel, so code that can reach it must not touch members afterwards.
 */
#include "Game/Hud/cConversationPanel.h"

#include <algorithm>

#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingGraphic.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cMenuButton.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/InGame/cPauseMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Clock values compare by their signed difference, which survives the timer's wrap.
bool Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

void PlayStageSound(const std::string& sound) {
  if (!sound.empty() && cvqrSoundManager::HasInstance())
    cvqrSoundManager::GetInstance()->PlayScreenSound(sound.c_str(), -1, -1, -1, -1);
}

}  // namespace

// Peeks at the instance, so that asking does not create a panel.
bool cConversationPanel::IsShown() { return PeekInstance() && PeekInstance()->m_shown; }

bool cConversationPanel::BlocksInput() { return IsShown() && PeekInstance()->m_blockInput; }

void cConversationPanel::PressFromKey() {
  // Passes for a press of button 1, so keys obey the same conditions as clicks.
  if (IsShown()) OnClick(-1, 1, 1);
}

cConversationPanel::cConversationPanel() : cFloatingPanel(PackPosition(0, -1), 1024, 92, 0), m_endCall("", 1) {
  // Used without a null check, so the floating manager must exist before the panel is made.
  cFloatingManager* hud = cFloatingManager::GetInstance();
  m_skin = hud->LoadTexture("VQR Skin1.tga");
  m_portraits = hud->LoadTexture("Portrait_conversation.tga");
  m_background = new cFloatingGraphic(PackPosition(0, 0), 1024, 92);
  m_background->SetImage(m_skin, 921, 900, 30, 30, kImageBase, 255, 0, 0, 1024, 92);
  m_portrait = new cFloatingGraphic(PackPosition(9, 9), kPortraitSize, kPortraitSize);
  m_heading = new cFloatingText(PackPosition(90, 5), 512, 18, 12, "");
  m_heading->SetColour(190, 100, 48);
  m_body = new cFloatingText(PackPosition(90, 30), 900, 100, 31, "");
  if (cFont* font = m_body->GetFont()) font->SetLineHeight(20);
  for (cFloatingObject* child : {static_cast<cFloatingObject*>(m_background), static_cast<cFloatingObject*>(m_portrait),
                                 static_cast<cFloatingObject*>(m_heading), static_cast<cFloatingObject*>(m_body)}) {
    // The parts stay hidden until Start shows the background and the first ShowStage the rest.
    child->m_visible = 0;
    AddChild(child);
  }
  m_visible = 0;
  m_clickCallback = OnClick;
  SetPriority(1500);
}

cConversationPanel::~cConversationPanel() {
  GiveBackHolds();
  ForgetInstance(this);
}

void cConversationPanel::OnClose() { DestroyInstance(); }

bool cConversationPanel::LoadConversation(const char* name) {
  // Emptied first, so after a failed load Start finds no stages and ends the conversation at once.
  m_stages.clear();
  m_file = name ? name : "";
  std::string path;
  return ResolveConversationFile(name, &path) && ReadConversation(path.c_str(), &m_stages);
}

void cConversationPanel::SetEndFunction(const char* function) { m_endCall = ScriptCall(function ? function : "", 1); }

uint32_t cConversationPanel::ClockNow() const {
  // While the panel holds the pause it runs on system time, which goes on during a pause. Start
  // takes its holds before the first call, so that the fade and stage times it stamps come from
  // the same clock as later readings.
  if (m_holdsPause) return timeGetTime();
  const int32_t total = cGameTimer::GameTime();
  return static_cast<uint32_t>(std::max(total, 0));
}

// Each hold is taken at most once, however often Start runs before End; a second pause or count
// would have no matching release.
void cConversationPanel::TakeHolds(uint8_t pauseGame, uint8_t blockInput) {
  if (pauseGame && !m_holdsPause) {
    cPauseMenu::GetInstance()->PauseGame();
    m_holdsPause = true;
  }
  if (blockInput && !m_holdsInput && cGameInputHandler::HasInstance()) {
    ++cGameInputHandler::GetInstance()->m_openScreens;
    m_holdsInput = true;
  }
}

void cConversationPanel::GiveBackHolds() {
  if (m_holdsPause) {
    // The flag is cleared before the call, so a repeated release finds nothing to give back. The
    // destructor can therefore run this after End already has.
    m_holdsPause = false;
    if (cPauseMenu::HasInstance()) cPauseMenu::GetInstance()->ResumeGame();
  }
  if (m_holdsInput) {
    m_holdsInput = false;
    if (cGameInputHandler::HasInstance()) {
      int32_t& open = cGameInputHandler::GetInstance()->m_openScreens;
      // The counter is shared with other screens, so it is lowered by one and kept from going
      // below 0.
      open = std::max(open - 1, 0);
    }
  }
}

void cConversationPanel::Start(uint8_t pauseGame, uint8_t blockInput) {
  m_pauseGame = pauseGame ? 1 : 0;
  m_blockInput = blockInput ? 1 : 0;
  TakeHolds(m_pauseGame, m_blockInput);
  cResourcesPanel::HideInstance();
  cMenuButton::HideInstance();
  cFloatingPanel::Show();
  m_fadingIn = m_fadeInEnabled ? 1 : 0;
  m_fadingOut = 0;
  m_alpha = m_fadeInEnabled ? 0 : 255;
  m_running = 1;
  m_background->m_visible = 1;
  m_lastFadeStep = ClockNow();
  if (!m_requests.empty()) m_requests.front().superseded = true;
  // Stores the function's name as it is now, because a later SetEndFunction replaces m_endCall.
  m_requests.push_back(Request{m_endCall.GetFunction().GetText() ? m_endCall.GetFunction().GetText() : "", false});
  if (m_stages.empty()) {
    // Nothing to show: the conversation ends now, as if its last stage had faded out.
    StartupLogLine("Conversation %s has no stages", m_file.c_str());
    // This may delete the panel, so the return must follow directly, and the caller of Start must
    // not count on the panel either.
    End();
    return;
  }
  ShowStage(true);
}

bool cConversationPanel::PortraitCell(int32_t portrait, int16_t* x, int16_t* y) const {
  cFloatingManager* hud = cFloatingManager::HasInstance() ? cFloatingManager::GetInstance() : nullptr;
  cVorlTexture* sheet = hud ? hud->GetTexture(m_portraits) : nullptr;
  const int32_t columns = sheet ? std::min<int32_t>(kPortraitsPerRow, sheet->GetWidth() / kPortraitCell) : 0;
  const int32_t rows = sheet ? sheet->GetHeight() / kPortraitCell : 0;
  // Ids count in rows of kPortraitsPerRow even on a narrower sheet: id 2 * kPortraitsPerRow + 1 is
  // column 1 of row 2. Cells beyond the sheet's real columns or rows are refused, as is any id
  // while the sheet is not available.
  if (portrait < 0 || columns <= 0 || portrait % kPortraitsPerRow >= columns || portrait / kPortraitsPerRow >= rows)
    return false;
  *x = static_cast<int16_t>((portrait % kPortraitsPerRow) * kPortraitCell);
  *y = static_cast<int16_t>((portrait / kPortraitsPerRow) * kPortraitCell);
  return true;
}

// Needs a valid m_currentStage, or a non-empty list when first is set. The first stage takes the
// current fade alpha; later ones come after the fade-in and are opaque.
void cConversationPanel::ShowStage(bool first) {
  if (first) m_currentStage = 0;
  const ConversationStage& stage = m_stages[m_currentStage];
  const int16_t alpha = static_cast<int16_t>(first ? m_alpha : 255);
  int16_t x = 0, y = 0;
  // Cleared before the cell is checked, so a portrait without a cell shows no picture instead of
  // the previous one.
  ClearFloatingImageList(m_portrait->m_images);
  if (PortraitCell(stage.portrait, &x, &y))
    m_portrait->SetImage(m_portraits, x, y, kPortraitCell, kPortraitCell, kImageBase, alpha, 0, 0, kPortraitSize,
                         kPortraitSize);
  *m_heading->GetText() = stage.heading.c_str();
  *m_body->GetText() = stage.body.c_str();
  if (first) {
    m_heading->m_alpha = m_body->m_alpha = static_cast<uint8_t>(m_alpha);
    m_portrait->m_visible = m_heading->m_visible = m_body->m_visible = 1;
  }
  // The time starts with the stage, so the first one's fade-in counts towards it. Even the largest
  // duration stays below half the clock's range, which the signed comparison in Later needs.
  m_stageEnd = ClockNow() + static_cast<uint32_t>(stage.duration);
  PlayStageSound(stage.sound);
}

void cConversationPanel::NextStage() {
  ++m_currentStage;
  if (m_currentStage >= static_cast<int32_t>(m_stages.size())) {
    // The fade-out counts from here; the last stage stays on the panel while it fades.
    m_lastFadeStep = ClockNow();
    m_fadingOut = 1;
    return;
  }
  ShowStage(false);
}

// Images and texts each hold their own alpha, so all four parts are set together.
void cConversationPanel::ApplyAlpha() {
  const int16_t alpha = static_cast<int16_t>(m_alpha);
  for (cFloatingImage& image : m_background->m_images) image.alpha = alpha;
  for (cFloatingImage& image : m_portrait->m_images) image.alpha = alpha;
  m_heading->m_alpha = m_body->m_alpha = static_cast<uint8_t>(m_alpha);
}

void cConversationPanel::FadeInStep(uint32_t now) {
  const uint32_t elapsed = now - m_lastFadeStep;
  // The signed test also waits when the clock has gone backwards.
  if (static_cast<int32_t>(elapsed) <= kFadePeriod) return;
  // Adds one step per whole period: 2.5 periods give 2 * kFadeStep, and the rest is dropped when
  // the time is stamped. 64 bits keep a long gap from overflowing.
  const int64_t alpha = m_alpha + static_cast<int64_t>(kFadeStep) * (elapsed / kFadePeriod);
  m_alpha = static_cast<int32_t>(std::min<int64_t>(alpha, 255));
  // Reaching exactly 255 does not end the fade; one more step does.
  if (alpha > 255) m_fadingIn = 0;
  ApplyAlpha();
  m_lastFadeStep = now;
}

bool cConversationPanel::FadeOutStep(uint32_t now) {
  const uint32_t elapsed = now - m_lastFadeStep;
  if (static_cast<int32_t>(elapsed) <= kFadePeriod) return false;
  const int64_t alpha = m_alpha - static_cast<int64_t>(kFadeStep) * (elapsed / kFadePeriod);
  // With fading out disabled, the first step that is due ends the conversation whatever the alpha.
  const bool done = alpha < 0 || !m_fadeOutEnabled;
  m_alpha = done ? 0 : static_cast<int32_t>(alpha);
  ApplyAlpha();
  m_lastFadeStep = now;
  if (!done) return false;
  m_fadingOut = 0;
  return End();
}

void cConversationPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  if (!m_running) return;
  // The stored times come from ClockNow, so they are compared with it and not with the argument.
  const uint32_t clock = ClockNow();
  if (m_fadingIn)
    FadeInStep(clock);
  else if (m_fadingOut)
    FadeOutStep(clock);  // the panel may be gone after it
  else if (Later(clock, m_stageEnd))
    NextStage();
}

// True means the panel has closed and deleted itself. False does not promise that it still exists,
// since a callback may have destroyed it.
bool cConversationPanel::End() {
  m_visible = 0;
  for (cFloatingObject* child : {static_cast<cFloatingObject*>(m_background), static_cast<cFloatingObject*>(m_portrait),
                                 static_cast<cFloatingObject*>(m_heading), static_cast<cFloatingObject*>(m_body)})
    child->m_visible = 0;
  // Given back before the callbacks run, so a conversation started by one of them takes holds of
  // its own.
  GiveBackHolds();
  cResourcesPanel::ShowInstance();
  cMenuButton::ShowInstance();
  m_running = 0;
  if (!m_requests.empty()) m_requests.erase(m_requests.begin());
  // The callback can delete this panel, which is why the instance is compared with this before
  // members are read again.
  if (m_endCallback) m_endCallback(this, 0);
  // A callback may have started a new conversation on this panel: it stays then.
  while (PeekInstance() == this && !m_requests.empty() && m_requests.front().superseded) {
    // Copied and erased before the call, because the script may change m_requests or destroy the
    // panel.
    const std::string function = m_requests.front().endFunction;
    m_requests.erase(m_requests.begin());
    if (!function.empty()) ScriptCall(function.c_str(), 0).Call(ScriptValue(static_cast<void*>(this)));
  }
  if (PeekInstance() != this || m_visible) return false;
  cFloatingPanel::Hide();
  Unregister();
  OnClose();
  return true;
}

void cConversationPanel::OnClick(int16_t, int32_t pressed, int32_t button) {
  cConversationPanel* panel = PeekInstance();
  // Ignored during either fade, so a click can neither cut the fade-in short nor advance past the
  // last stage twice.
  if (!panel || !pressed || button != 1 || !panel->m_running || panel->m_fadingIn || panel->m_fadingOut) return;
  panel->NextStage();
}

int16_t cConversationPanel::CallEndFunction(cConversationPanel* panel, int32_t value) {
  if (!panel || panel->m_endCall.IsEmpty()) return 0;
  const double result = panel->m_endCall.Call(ScriptValue(value)).GetNumber();
  // Written as a negated range so that NaN also gives 0. The cast drops the fraction, so 32767.9
  // still fits as 32767.
  if (!(result > -32769.0 && result < 32768.0)) return 0;
  return static_cast<int16_t>(result);
}
