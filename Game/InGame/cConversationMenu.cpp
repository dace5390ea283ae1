/*
 * Walks the player through a conversation read from a file. LoadConversation fills m_stages,
 * OnOpen starts before the first stage, and each kNextStage click runs NextStage, which fills the
 * widgets or, past the last stage, closes the screen and runs the script function through OnDone.
 * m_counted keeps the open-screen count paired, and m_running marks a script call in progress.
 */
#include "Game/InGame/cConversationMenu.h"

#include <algorithm>

#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/InGame/InGameWidgets.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Sound/cvqrSoundManager.h"

namespace {

// Handles end in a pattern of their own, so that no other handle a script holds matches one.
constexpr uintptr_t kHandleTag = 0x7;

using Slot = ScriptedScreenSlot<cConversationMenu>;

// A name a conversation file gives stays inside the game's folders; another is refused and
// logged where the scripts' errors go.
bool Allowed(const std::string& name) {
  if (StaysInsideGameFolders(name.c_str())) return true;
  ScriptingEngine::GetInstance()->Log(("Conversation file name refused: " + name).c_str());
  return false;
}

}  // namespace

cConversationMenu::cConversationMenu() : m_serial(Slot::NextSerial()) {
  Build("Assets\\Screens\\ConversationMenu.xml", &cConversationMenu::OnDone);
}

cConversationMenu::~cConversationMenu() = default;

cConversationMenu* cConversationMenu::GetInstance() { return Slot::Get(); }
bool cConversationMenu::HasInstance() { return Slot::Current() != nullptr; }
void cConversationMenu::DestroyInstance() { Slot::Destroy(); }
void* cConversationMenu::Handle() const { return Slot::MakeHandle(m_serial, kHandleTag); }
cConversationMenu* cConversationMenu::FromHandle(const void* handle) { return Slot::FromHandle(handle); }

void cConversationMenu::SetDoneFunction(const char* function) { m_done.SetFunction(function ? function : ""); }

void cConversationMenu::LoadConversation(const char* file) {
  std::string path, portraits;
  if (file && Allowed(file) && ResolveConversationFile(file, &path) &&
      ReadConversation(path.c_str(), &m_stages, &portraits)) {
    // Replaced only after a successful read; a read that yields no portraits name empties it, and
    // the reload below is skipped.
    m_portraits = portraits;
  } else {
    m_stages.clear();
  }
  // Without a conversation read, the picture of this screen's last one is loaded again.
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset("bmp_portraits");
  cAssetBitmap* bitmap = dynamic_cast<cAssetBitmap*>(asset);
  // The portraits name comes out of the conversation file, so it passes the same folder check as
  // the file's own name.
  if (!bitmap || !bitmap->m_Texture || m_portraits.empty() || !Allowed(m_portraits)) return;
  std::string picture;
  if (ResolveConversationFile(m_portraits.c_str(), &picture)) bitmap->m_Texture->Reload(picture.c_str());
}

int16_t cConversationMenu::OnOpen() {
  // Restart calls this on a screen that may already be counted, and the flag keeps it from
  // counting twice.
  if (!m_counted) ingame::CountOpenScreen(true);
  m_counted = true;
  m_current = -1;
  // NextStage steps first, so -1 leads to stage 0. With no stages it closes the screen from here,
  // which is why m_counted is set beforehand.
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
  // Deletion waits while this is above 0, so the decrement after the call still has a live screen.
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
    // Closing comes before the done call, because that function may put another conversation in
    // this screen's place.
    Close();
    OnDone(this, 0);
    return;
  }
  const ConversationStage& stage = m_stages[static_cast<size_t>(m_current)];
  static const char* const kPortraits[] = {"img_portrait0", "img_portrait1", "img_portrait2", "img_portrait3"};
  // The range matches the four entries of kPortraits; any other number, or a stage naming none,
  // leaves the picture as it is.
  if (stage.portraitNamed && stage.portrait >= 0 && stage.portrait <= 3)
    ingame::SetIcon(this, "icon_pic", kPortraits[stage.portrait]);
  ingame::SetTagText(this, "str_heading", stage.heading.c_str());
  ingame::SetTagText(this, "str_message", stage.body.c_str());
  // Of three stages, 0 and 1 show [_NEXT_] and 2 shows [CONTINUE].
  ingame::SetTagText(this, "butt_continue", m_current + 1 < count ? "[_NEXT_]" : "[CONTINUE]");
  if (!stage.sound.empty() && Allowed(stage.sound) && cvqrSoundManager::HasInstance())
    cvqrSoundManager::GetInstance()->PlayScreenSound(stage.sound.c_str(), -1, -1, 0, 0);
}
