#include "Game/InGame/cPopupInfo.h"

#include <cstring>
#include <string>

#include "Framework/Base/cDirectorySupport.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Hud/cConversationPanel.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cSaveGameFiles.h"

int32_t cPopupInfo::s_speed = cGameTimer::SPEED_NORMAL;

cPopupInfo::cPopupInfo() : cVorlMenu("Assets\\Screens\\SavePopup.xml") {
  // The popup runs its steps in the screens' per-frame update whatever its description says.
  m_UpdateDraw = true;
}
cPopupInfo::~cPopupInfo() = default;

std::string cPopupInfo::QuickSaveName(const char* translated) {
  std::string name;
  for (const char* p = translated; p && *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c == '/' || c == '\\' || c == ':') continue;
    if (c == '.' && (name.empty() || name.back() == '.')) continue;
    name += static_cast<char>(c);
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name.empty() ? "QuickSave" : name;
}

bool cPopupInfo::QuickSave() {
  if (cTutorialMenu::HasInstance() || cConversationPanel::IsShown()) return false;
  const cString* folder = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kSavedGames);
  // A translation is text, never a path: it names one file in the folder.
  const std::string path = std::string(folder && !folder->IsEmpty() ? folder->GetText() : "") +
                           QuickSaveName(frontend::Text("[QUICK_SAVE]")) + ".sav";
  cPopupInfo* popup = GetInstance();
  return popup && popup->Start(kQuickSave, path.c_str());
}

bool cPopupInfo::Start(int32_t mode, const char* path) {
  if (m_Open || (mode != kSave && mode != kQuickSave) || !path) return false;
  if (std::strlen(path) >= sizeof m_path) {
    cNotificationPanel::AddMessage(frontend::Text("[SAVEFAILURE]"), "");
    return false;
  }
  m_mode = mode;
  m_step = 0;
  std::memcpy(m_path, path, std::strlen(path) + 1);
  Open(-1, -1);
  return true;
}

int16_t cPopupInfo::OnOpen() { return 0; }
int16_t cPopupInfo::OnClose() { return 0; }

int16_t cPopupInfo::Update(uint32_t) {
  if (m_mode == kIdle) return 0;
  if (m_step == 0) {
    // The notice is drawn once before the writing holds the frame.
    m_step = 1;
    return 0;
  }
  cGameTimer* timer = cGameTimer::GetInstance();
  if (m_step == 1) {
    frontend::SetWaitingCursor(true);
    s_speed = timer->m_speed;
    timer->SetSpeed(0);
    if (cSaveGameFiles::GetInstance()->Save(m_path) != 0) m_mode = kFailed;
    m_step = 2;
    return 0;
  }
  frontend::SetWaitingCursor(false);
  timer->SetSpeed(s_speed);
  Close();
  const char* notice = "[SAVEFAILURE]";
  if (m_mode == kQuickSave) {
    // The time spent writing is no game time.
    timer->Resync();
    notice = "[QUICKSAVECOMPLETED]";
  } else if (m_mode == kSave) {
    notice = "[SAVECOMPLETED]";
  }
  cNotificationPanel::AddMessage(frontend::Text(notice), "");
  // The next request builds a new popup; the screens' walk has already moved past this one.
  DestroyInstance();
  return 0;
}
