#include "Game/FrontEnd/cMainMenu.h"

#include "Framework/Widgets/cDialog.h"

#include <cstring>
#include <new>
#include <string>

#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/cIntroSceneManager.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cCreditsMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Scenario/VersionText.h"
#include "Game/Session/cCommandLine.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/Settings/cGameSettings.h"

int8_t CheatLevel = 0;

void FormatVersionLine(const char* format, const char* version, char* out, int size) {
  const FormatValue value = FormatValue::Text(version);
  if (size > 0) FormatChecked(format, &value, 1, out, static_cast<size_t>(size));
}

cMainMenu::cMainMenu() : cVorlMenu(kScreenFile) {}

// Covers destruction without a Close, which would otherwise leave the background scene running.
cMainMenu::~cMainMenu() {
  if (m_Open) cIntroSceneManager::Stop();
}

// The callback is stored after Open returns, so whatever the opening does still sees the one
// installed before.
void cMainMenu::OpenWithCallback(MainMenuCallback callback) {
  Open(-1, -1);
  if (callback) m_Callback = callback;
}

int16_t cMainMenu::Close() {
  const int16_t result = cVorlMenu::Close();
  cIntroSceneManager::Stop();
  return result;
}

int16_t cMainMenu::OnOpen() {
  if (cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open) cMessageBoxMenu::GetInstance()->Close();
  m_ClickPending = 0;
  std::memset(m_KeyBuffer, 0, sizeof(m_KeyBuffer));
  frontend::SetWaitingCursor(false);

  if (FindWidget("str_version")) {
    char version[ORVMain::VERSION_SIZE] = {};
    if (ORVMain::HasInstance()) {
      const char* running = ORVMain::GetInstance()->m_version;
      // At most one byte less than the zeroed buffer is copied, so a NUL remains even when the
      // running version fills its field.
      std::memcpy(version, running, strnlen(running, sizeof(version) - 1));
    } else {
      ReadVersionText(version, sizeof(version));
    }
    char line[512];
    FormatVersionLine(frontend::Text("[VERSION2]"), version, line, sizeof(line));
    frontend::SetWidgetText(this, "str_version", frontend::Text(line));
  }
  frontend::SetWidgetText(this, "str_copyright", frontend::Text("[COPYRIGHT]"));

  // Play does nothing while the scenes are disabled, so enabling has to come first.
  cIntroSceneManager::SetEnabled(true);
  cIntroSceneManager::Play("Video\\MainMenu.xml");
  // The scene shows where the screen's own picture would cover it.
  if (m_Frame) {
    // Kept at the first opening alone: at a later one m_Background may be the null set below, and
    // saving that would lose the picture.
    if (!m_Backdrop) m_Backdrop = m_Frame->m_Background;
    m_Frame->m_Background = cIntroSceneManager::IsScenePlaying() ? nullptr : m_Backdrop;
  }
  // Every reader of the game data opens the file afresh, so no cached copy goes stale here.
  cCampaignMenu::SetCampaignGame(false);
  cScenarioMenu::ClearSeriesGame();
  if (cCommandLine::GetInstance()->m_lobby) {
    // A lobby start takes no clicks: the buttons go and the title moves up.
    for (const char* name : {"butt_campaign", "butt_skirmish", "butt_multiplayer", "butt_loadgame", "butt_tutorial",
                             "butt_settings", "butt_editor", "butt_quit"})
      frontend::SetWidgetState(this, name, false, false, 3);
    if (cWindow* title = FindWidget("icon_title")) title->SetPos(321, 8);
    if (cCommandLine::GetInstance()->m_host)
      HostLobbyGame();
    else
      JoinLobbyGame();
  }
  return 0;
}

// Without a callback a click is dropped, and the waiting cursor is not set, as Update would not
// take it off again.
int16_t cMainMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (!m_Callback) return 0;
  frontend::SetWaitingCursor(true);
  m_ClickPending = 1;
  m_PendingCode = source;
  return 0;
}

int16_t cMainMenu::Update(uint32_t) {
  if (m_ClickPending && m_Callback) {
    // Cleared first: the callback may open this screen again.
    m_ClickPending = 0;
    const int32_t code = m_PendingCode;
    m_Callback(code);
    frontend::SetWaitingCursor(false);
  }
  return 0;
}

int16_t cMainMenu::OnHover(int32_t, int16_t, int16_t, int16_t) { return 0; }

int16_t cMainMenu::OnKey(int16_t code) {
  if (code == kCtrlC) {
    if (cCreditsMenu* credits = cCreditsMenu::GetInstance()) credits->Open(-1, -1);
    return 0;
  }
  if (code >= 32 && code <= 127) {
    // The newest character goes to the front and the oldest of the ten drops out. Typing a, b, c
    // leaves "cba" at the start, so the stored keyword is matched from the last key typed
    // backwards.
    std::memmove(m_KeyBuffer + 1, m_KeyBuffer, kKeyBufferSize - 1);
    m_KeyBuffer[0] = static_cast<char>(code);
    char keyword[kKeywordLength] = {};
    const char* stored = cGameSettings::GetInstance()->GetCheatKeyword();
    // A keyword of eight or more characters leaves no NUL in this array, which is why its length
    // is measured with a bound below.
    std::strncpy(keyword, stored ? stored : "", kKeywordLength);
    // A keyword set shorter than eight letters counts by its own length, wherever it was typed.
    const size_t length = strnlen(keyword, kKeywordLength);
    if (length > 0 && std::memcmp(m_KeyBuffer, keyword, length) == 0 && CheatLevel == 0) {
      CheatLevel = kCheatOn;
      if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
        box->Show("", frontend::Text("[CHEATENABLED]"), nullptr, frontend::Text("[OK]"), nullptr);
    }
  }
  return cVorlMenu::OnKey(code);
}
