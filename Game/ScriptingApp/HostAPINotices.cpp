// The host functions that speak to the player: feedback lines, formatted texts, the notice box and
// the numbers that rise over objects. A text from the game data is never a format of its own:
// only its "%s" and "%d" places are filled.
#include <string>

#include "Game/FrontEnd/cNotifyMenu.h"
#include "Game/Hud/cDamageDisplayManager.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjectArgs.h"

namespace {

// --- Feedback lines and texts ---

// Feedback and script texts are cut where a text line of the HUD ends.
constexpr size_t kMaxLine = 255;

int DiplomaticFeedback(lua_State* L) {
  const HostArgs args(L, "HOST_DIPLOMATIC_FEEDBACK");
  std::string tag;
  int32_t a = 0, b = 0, c = 0;
  if (!args.Text(1, &tag) || !args.Int(2, &a) || !args.Int(3, &b) || !args.Int(4, &c)) return args.None();
  cNotificationPanel::AddMessage(FormatText(NoticeTagText(tag.c_str()), {a, b, c}, kMaxLine).c_str(), "");
  return args.None();
}

// The script counts its agents from 0; the player reads them from 1.
int EspionageFeedback(lua_State* L) {
  const HostArgs args(L, "HOST_ESPIONAGE_FEEDBACK");
  std::string tag;
  int32_t n = 0;
  if (!args.Text(1, &tag) || !args.Int(2, &n)) return args.None();
  const int64_t shown = static_cast<int64_t>(n) + 1;
  cNotificationPanel::AddMessage(FormatText(NoticeTagText(tag.c_str()), {shown}, kMaxLine).c_str(), "");
  return args.None();
}

int TextSprintf(lua_State* L) {
  const HostArgs args(L, "HOST_TXT_SPRINTF");
  std::string tag;
  if (!lua_isstring(L, 1) || lua_isnumber(L, 1) || !args.Text(1, &tag)) return args.Nil();
  int32_t n = 0;
  const char* text = NoticeTagText(tag.c_str());
  const std::string line =
      lua_isnumber(L, 2) && args.Int(2, &n) ? FormatText(text, {n}, kMaxLine) : FormatText(text, {}, kMaxLine);
  return args.String(line.c_str());
}

int NotifyMessage(lua_State* L) {
  const HostArgs args(L, "HOST_NOTIFY_MESSAGE");
  std::string heading, first, second, detail;
  if (!args.Text(1, &heading) || !args.Text(2, &first) || !args.Text(3, &second)) return args.None();
  if (!args.Text(4, &detail)) detail.clear();
  HostNotifyMessage(heading.c_str(), first.c_str(), second.c_str(), detail.c_str());
  return args.None();
}

// --- Damage numbers ---

int AddDamageDisplay(lua_State* L) {
  const HostArgs args(L, "HOST_ADD_DAMAGE_DISPLAY");
  cMapObjectActiveInstance* object = HostObjectAt(args, 1);
  int32_t kind = 0, amount = 0;
  float delay = 0.0f;
  if (!object || !args.Int(2, &kind) || !args.Int(3, &amount) || !args.Float(4, &delay)) return args.None();
  cDamageDisplayManager::AddDamageDisplay(object, kind, amount, cDamageDisplayManager::kScriptDuration, delay);
  return args.None();
}

}  // namespace

void RegisterNoticesFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_DIPLOMATIC_FEEDBACK", &DiplomaticFeedback},
      {"HOST_ESPIONAGE_FEEDBACK", &EspionageFeedback},
      {"HOST_TXT_SPRINTF", &TextSprintf},
      {"HOST_NOTIFY_MESSAGE", &NotifyMessage},
      {"HOST_ADD_DAMAGE_DISPLAY", &AddDamageDisplay},
  });
}
