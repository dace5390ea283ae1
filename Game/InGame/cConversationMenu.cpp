#include "Game/InGame/cConversationMenu.h"

#include <algorithm>

#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/InGame/InGameWidgets.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Sound/cvqrSoundManager.h"

namespace {

cConversationMenu* s_screen = nullptr;
// Screens replaced while their own script call ran, waiting to be deleted.
std::vector<cConversationMenu*> s_retired;
uint32_t s_nextSerial = 1;

// Handles end in a pattern of their own, so that no other handle a script holds matches one.
constexpr uintptr_t kHandleTag = 0x7;

// A name a conversation file gives stays inside the game's folders; another is refused and
// logged where the scripts' errors go.
bool Allowed(const std::string& name) {
  if (StaysInsideGameFolders(name.c_str())) return true;
  ScriptingEngine::GetInstance()->Log(("Conversation file name refused: " + name).c_str());
  return false;
}

}  // namespace

cConversationMenu::cConversationMenu() : m_serial(s_nextSerial++) {
  Build("Assets\\Screens\\ConversationMenu.xml", &cConversationMenu::OnDone);
}

cConversationMenu::~cConversationMenu() = default;

cConversationMenu* cConversationMenu::GetInstance() {
  DeleteRetired();
  if (!s_screen) s_screen = new cConversationMenu;
  return s_screen;
}

bool cConversationMenu::HasInstance() { return s_screen != nullptr; }

void cConversationMenu::DeleteRetired() {
  for (size_t i = 0; i < s_retired.size();) {
    if (s_retired[i]->m_running > 0) {
      ++i;
      continue;
    }
    delete s_retired[i];
    s_retired.erase(s_retired.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void cConversationMenu::DestroyInstance() {
  cConversationMenu* screen = s_screen;
  s_screen = nullptr;
  if (screen) {
    screen->Close();
    // Its own click may still be on the way back through the framework: it goes later.
    s_retired.push_back(screen);
  }
  DeleteRetired();
}

void* cConversationMenu::Handle() const {
  return reinterpret_cast<void*>((static_cast<uintptr_t>(m_serial) << 4) | kHandleTag);
}

cConversationMenu* cConversationMenu::FromHandle(const void* handle) {
  return s_screen && handle && handle == s_screen->Handle() ? s_screen : nullptr;
}

void cConversationMenu::SetDoneFunction(const char* function) { m_done.SetFunction(function ? function : ""); }

void cConversationMenu::LoadConversation(const char* file) {
  std::string path, portraits;
  if (file && Allowed(file) && ResolveConversationFile(file, &path) &&
      ReadConversation(path.c_str(), &m_stages, &portraits)) {
    m_portraits = portraits;
  } else {
    m_stages.clear();
  }
  // Without a conversation read, the picture of this screen's last one is loaded again.
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset("bmp_portraits");
  cAssetBitmap* bitmap = dynamic_cast<cAssetBitmap*>(asset);
  if (!bitmap || !bitmap->m_Texture || m_portraits.empty() || !Allowed(m_portraits)) return;
  std::string picture;
  if (ResolveConversationFile(m_portraits.c_str(), &picture)) bitmap->m_Texture->Reload(picture.c_str());
}

int16_t cConversationMenu::OnOpen() {
  if (!m_counted) ingame::CountOpenScreen(true);
  m_counted = true;
  m_current = -1;
  NextStage();
  return 0;
}

int16_t cConversationMenu::Close() {
  if (m_counted) ingame::CountOpenScreen(false);
  m_counted = false;
  return cSimpleMenu<cConversationMenu>::Close();
}

int16_t cConversationMenu::OnClick(int32_t source, int16_t, int16_t) {
  if (source == kNextStage) NextStage();
  return 0;
}

int16_t cConversationMenu::OnDone(cSimpleMenu<cConversationMenu>* menu, int32_t value) {
  cConversationMenu* screen = static_cast<cConversationMenu*>(menu);
  if (screen->m_done.IsEmpty()) return 0;
  ++screen->m_running;
  // A copy: the function may start another conversation, which replaces this screen.
  ScriptCall call = screen->m_done;
  call.Call(ScriptValue(value));
  --screen->m_running;
  return 0;
}

void cConversationMenu::NextStage() {
  ++m_current;
  const int32_t count = static_cast<int32_t>(m_stages.size());
  if (m_current >= count) {
    m_current = count;
    Close();
    OnDone(this, 0);
    return;
  }
  const ConversationStage& stage = m_stages[static_cast<size_t>(m_current)];
  static const char* const kPortraits[] = {"img_portrait0", "img_portrait1", "img_portrait2", "img_portrait3"};
  if (stage.portraitNamed && stage.portrait >= 0 && stage.portrait <= 3)
    ingame::SetIcon(this, "icon_pic", kPortraits[stage.portrait]);
  ingame::SetTagText(this, "str_heading", stage.heading.c_str());
  ingame::SetTagText(this, "str_message", stage.body.c_str());
  ingame::SetTagText(this, "butt_continue", m_current + 1 < count ? "[_NEXT_]" : "[CONTINUE]");
  if (!stage.sound.empty() && Allowed(stage.sound) && cvqrSoundManager::HasInstance())
    cvqrSoundManager::GetInstance()->PlayScreenSound(stage.sound.c_str(), -1, -1, 0, 0);
}
