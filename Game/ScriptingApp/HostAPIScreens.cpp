// The host functions for screens, conversations, sound, tutorial and messages.
#include <cmath>
#include <string>
#include <vector>

#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cButton.h"
#include "Game/Hud/cConversationPanel.h"
#include "Game/InGame/cConversationMenu.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingApp/cScriptScreenMenu.h"

namespace {

// A file a script names stays below the game's folders: no absolute path, drive or step up.
bool StaysBelow(const std::string& file) {
  if (file.empty() || file[0] == '/' || file[0] == '\\' || file.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= file.size()) {
    const size_t end = file.find_first_of("/\\", start);
    const std::string part = file.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

// The longest text a screen's widget takes.
constexpr size_t kMaxWidgetText = 0xFFFE;

// Shows the screen description with the script's event function (and open function): the old
// screen goes first, and the open function runs as the screen opens and once more after.
int HOST_DISPLAY_SCREEN(lua_State* L) {
  const HostArgs args(L, "HOST_DISPLAY_SCREEN");
  std::string file, event, open;
  if (!args.Text(1, &file) || !args.Text(2, &event)) return args.None();
  if (!StaysBelow(file)) {
    args.WarnInvalid();
    return args.None();
  }
  const bool withOpen = lua_gettop(L) >= 3 && lua_rawtag(L, 3) == LUA_TSTRING && args.Text(3, &open);
  cScriptScreenMenu::DestroyInstance();
  cScriptScreenMenu* screen = cScriptScreenMenu::GetInstance();
  if (!screen->Build(file.c_str(), event.c_str(), withOpen ? open.c_str() : nullptr)) {
    cScriptScreenMenu::DestroyInstance();
    return args.None();
  }
  void* handle = screen->Handle();
  screen->Open(-1, -1);
  // The open function may have replaced or closed the screen.
  if (cScriptScreenMenu* same = cScriptScreenMenu::FromHandle(handle)) same->OnOpen();
  return args.Pointer(handle);
}

int HOST_CLOSE_SCREEN(lua_State* L) {
  const HostArgs args(L, "HOST_CLOSE_SCREEN");
  if (!args.IsPointer(1)) {
    if (cScriptScreenMenu* screen = cScriptScreenMenu::Current()) screen->Close();
    return args.None();
  }
  cScriptScreenMenu* screen = cScriptScreenMenu::FromHandle(lua_getpointer(L, 1));
  if (screen)
    screen->Close();
  else
    args.WarnInvalid();
  return args.None();
}

cWindow* WidgetArg(const HostArgs& args, std::string* name) {
  if (!args.IsPointer(1)) return nullptr;
  cScriptScreenMenu* screen = cScriptScreenMenu::FromHandle(lua_getpointer(args.State(), 1));
  if (!screen) args.WarnInvalid();
  return screen && args.Text(2, name) ? screen->FindWidget(name->c_str()) : nullptr;
}

// The values from the given position on, each as the interpreter's text of it (a whole number
// as its digits), so the template's places show what the script passed; what the template asks
// beyond them shows nothing. Cut to what the widget takes.
std::string FillScreenText(lua_State* L, const char* format, int firstValue) {
  const int top = lua_gettop(L);
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(top > firstValue ? top - firstValue + 1 : 1));  // values point into it
  std::vector<FormatValue> values;
  for (int at = firstValue; at <= top; ++at) {
    const double number = lua_isnumber(L, at) ? lua_tonumber(L, at) : 0.5;
    if (std::fabs(number) < 9e15 && number == std::trunc(number)) {
      values.push_back(FormatValue::Int(static_cast<int64_t>(number)));
      continue;
    }
    lua_pushvalue(L, at);
    texts.push_back(lua_isstring(L, -1) ? lua_tostring(L, -1) : "");
    lua_settop(L, top);
    values.push_back(FormatValue::Text(texts.back().c_str()));
  }
  std::string out;
  FormatChecked(format, values.data(), values.size(), &out, kMaxWidgetText);
  return out;
}

int HOST_SET_SCREEN_STRING(lua_State* L) {
  const HostArgs args(L, "HOST_SET_SCREEN_STRING");
  std::string name, format;
  cWindow* widget = WidgetArg(args, &name);
  if (!widget || !args.Text(3, &format)) return args.None();
  widget->SetText(FillScreenText(L, cTextLibrary::GetInstance()->GetText(format.c_str()), 4).c_str());
  return args.None();
}

// The flag's low byte, signed: 1 or more enables the button, anything else greys it.
int HOST_SET_SCREEN_BUTTON_ENABLED(lua_State* L) {
  const HostArgs args(L, "HOST_SET_SCREEN_BUTTON_ENABLED");
  std::string name;
  int32_t flag = 0;
  cButton* button = dynamic_cast<cButton*>(WidgetArg(args, &name));
  if (!button || !args.Int(3, &flag)) return args.None();
  const bool enabled = static_cast<int8_t>(flag & 0xFF) >= 1;
  button->m_Input = enabled;
  button->m_State = enabled ? 0 : 3;
  return args.None();
}

// At a world point when three numbers follow the name, else where the listener is.
int HOST_PLAY_SOUND(lua_State* L) {
  const HostArgs args(L, "HOST_PLAY_SOUND");
  std::string file;
  if (!args.Text(1, &file)) return args.None();
  if (!StaysBelow(file)) {
    args.WarnInvalid();
    return args.None();
  }
  float x = 0.0f, y = 0.0f, z = 0.0f;
  const bool placed = args.Float(2, &x) && args.Float(3, &y) && args.Float(4, &z);
  if (!placed) x = y = z = 0.0f;
  cObjectSoundPlayer* player = cObjectSoundPlayer::Get();
  if (!player || player->PlayWorldSound(file.c_str(), -1, x, y, z, placed, false, false, false) == -1)
    ScriptingEngine::GetInstance()->Log(("Sound Not Found: " + file).c_str());
  return args.None();
}

// The notice of a failed diplomatic action at a neutral city or village, for the local side:
// its place word, the amount and the resource (gold for a mortal side, blood for a demon one),
// cut to 259 characters.
int HOST_DISPLAY_DIP_IN_FAILED_MESSAGE(lua_State* L) {
  const HostArgs args(L, "HOST_DISPLAY_DIP_IN_FAILED_MESSAGE");
  std::string format;
  int32_t buildingId = -1, amount = 0;
  if (!args.Text(1, &format) || !args.Int(2, &buildingId) || !args.Int(3, &amount)) return args.None();
  const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(cGameMode::Get().GetLocalSide());
  const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(buildingId);
  const cBuildingInstance* building =
      object && object->m_activeKind == KIND_BUILDING ? static_cast<const cBuildingInstance*>(object) : nullptr;
  if (!side || !building) return args.None();
  const bool demon = side->m_race == cSide::kDemon;
  const std::string text =
      FormatText(NoticeTagText(format.c_str()),
                 {NoticeTagText(building->m_kind == BK_VILLAGE ? "[VILLAGE_S]" : "[CITY_S]"), amount,
                  NoticeTagText(demon ? "[BLOOD]" : "[GOLD]"), NoticeTagText(demon ? "[BLOOD_S]" : "[GOLD_S]")},
                 259);
  PostNotice(text.c_str(), nullptr);
  return args.None();
}

// The kind that marks an objective's notice.
int HOST_GET_ENUM_OBJ_MSG_TYPE(lua_State* L) { return HostArgs(L, "HOST_GET_ENUM_OBJ_MSG_TYPE").Number(1); }

// A one-line notice of the text (or the tag's text). The notices have one kind as yet: a kind
// given is read and kept to no effect.
// A notice line with an empty body, of the kind given in position 2 when a number stands there.
int HOST_DISPLAY_MESSAGE(lua_State* L) {
  const HostArgs args(L, "HOST_DISPLAY_MESSAGE");
  std::string text;
  if (!args.Text(1, &text)) return args.None();
  int32_t kind = 0;
  if (lua_isnumber(L, 2) && args.Int(2, &kind))
    cNotificationPanel::AddMessageOfKind(kind, NoticeTagText(text.c_str()), "");
  else
    cNotificationPanel::AddMessage(NoticeTagText(text.c_str()), "");
  return args.None();
}

// A banner of a new or a completed objective, by its number.
template <bool completed>
int ObjectiveBanner(lua_State* L, const char* name) {
  const HostArgs args(L, name);
  int32_t number = 0;
  std::string text;
  if (!args.Int(1, &number) || !args.Text(2, &text)) return args.None();
  if (completed)
    cNotificationPanel::AddCompletedObjective(number, NoticeTagText(text.c_str()));
  else
    cNotificationPanel::AddNewObjective(number, NoticeTagText(text.c_str()));
  return args.None();
}

// A marker on the strategic map at the cell; the first number is read and not used.
int HOST_DISPLAY_STRATMAP_NOTIFICATION(lua_State* L) {
  const HostArgs args(L, "HOST_DISPLAY_STRATMAP_NOTIFICATION");
  int32_t unused = 0, x = 0, y = 0;
  if (!args.Int(1, &unused) || !args.Int(2, &x) || !args.Int(3, &y)) return args.None();
  if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return args.None();
  cNotificationPanel::AddStratMapNotification(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  return args.None();
}

// The conversation banner: the file, an optional end function, then pause game, block input,
// fade in and fade out as flags (their low byte), 0, 0, 1 and 1 when left out. The panel while
// its conversation runs.
int HOST_DISPLAY_CNV_PANEL(lua_State* L) {
  const HostArgs args(L, "HOST_DISPLAY_CNV_PANEL");
  std::string file, endFunction;
  if (!args.Text(1, &file)) return args.None();
  const auto flag = [&args](int index, uint8_t fallback) {
    double value = 0;
    return args.Number(index, &value) ? static_cast<uint8_t>(static_cast<int32_t>(std::fmod(value, 256.0)) & 0xFF)
                                      : fallback;
  };
  cConversationPanel* panel = cConversationPanel::GetInstance();
  panel->LoadConversation(file.c_str());
  if (args.Text(2, &endFunction)) panel->SetEndFunction(endFunction.c_str());
  panel->SetFadeIn(flag(5, 1));
  panel->SetFadeOut(flag(6, 1));
  panel->Start(flag(3, 0), flag(4, 0));
  // A conversation without stages has ended already, and its panel with it.
  if (!cConversationPanel::HasInstance() || cConversationPanel::GetInstance() != panel) return args.None();
  return args.Pointer(panel);
}

// 1 while a banner is shown, through its fade-out and its end function; asking makes no panel.
int HOST_IS_CNV_PANEL_OPEN(lua_State* L) {
  return HostArgs(L, "HOST_IS_CNV_PANEL_OPEN").Number(cConversationPanel::IsShown() ? 1 : 0);
}

// A conversation on a fresh screen, with the function called with 0 when the player has clicked
// through it; the screen's handle while it is shown, which designates nothing once another
// conversation replaced it.
int HOST_DISPLAY_CONVERSATION(lua_State* L) {
  const HostArgs args(L, "HOST_DISPLAY_CONVERSATION");
  std::string file, function;
  if (lua_rawtag(L, 1) != LUA_TSTRING || lua_rawtag(L, 2) != LUA_TSTRING || !args.Text(1, &file) ||
      !args.Text(2, &function))
    return args.None();
  cConversationMenu::DestroyInstance();
  cConversationMenu* screen = cConversationMenu::GetInstance();
  screen->LoadConversation(file.c_str());
  screen->SetDoneFunction(function.c_str());
  void* handle = screen->Handle();
  screen->Open(-1, -1);
  // A conversation without stages has ended already; one replaced from its own end is gone.
  const cConversationMenu* shown = cConversationMenu::FromHandle(handle);
  if (!shown || !shown->m_Open) return args.None();
  return args.Pointer(handle);
}

// A tutorial page: heading, message and continue function, then slide in and slide out on
// continue (both 1 unless both are given), then the previous-page and next-page functions.
int HOST_TUTORIAL_MESSAGE(lua_State* L) {
  const HostArgs args(L, "HOST_TUTORIAL_MESSAGE");
  std::string heading, message, function;
  if (!args.Text(1, &heading) || !args.Text(2, &message) || !args.Text(3, &function)) return args.None();
  int32_t slideIn = 1, slideOut = 1;
  if (!args.Int(4, &slideIn) || !args.Int(5, &slideOut)) slideIn = slideOut = 1;
  cTutorialMenu* tutorial = cTutorialMenu::GetInstance();
  if (!tutorial) return args.None();
  tutorial->AddPage(heading.c_str(), message.c_str(), function.c_str(), slideIn != 0, slideOut != 0);
  std::string previous, next;
  if (lua_rawtag(L, 6) == LUA_TSTRING && lua_rawtag(L, 7) == LUA_TSTRING && args.Text(6, &previous) &&
      args.Text(7, &next)) {
    cTextLibrary* text = cTextLibrary::GetInstance();
    tutorial->SetPageFunctions(text->GetText(previous.c_str()), text->GetText(next.c_str()));
  }
  return args.None();
}

int HOST_TUTORIAL_SET_CONTENT(lua_State* L) {
  const HostArgs args(L, "HOST_TUTORIAL_SET_CONTENT");
  std::string heading, message;
  if (!args.Text(1, &heading) || !args.Text(2, &message) || !cTutorialMenu::HasInstance()) return args.None();
  cTextLibrary* text = cTextLibrary::GetInstance();
  // Copies: the second look-up may move the library's texts.
  const std::string headingText = text->GetText(heading.c_str());
  const std::string messageText = text->GetText(message.c_str());
  cTutorialMenu::GetInstance()->SetContent(headingText.c_str(), messageText.c_str());
  return args.None();
}

}  // namespace

void RegisterScreensFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_DISPLAY_SCREEN", HOST_DISPLAY_SCREEN},
      {"HOST_CLOSE_SCREEN", HOST_CLOSE_SCREEN},
      {"HOST_SET_SCREEN_STRING", HOST_SET_SCREEN_STRING},
      {"HOST_SET_SCREEN_BUTTON_ENABLED", HOST_SET_SCREEN_BUTTON_ENABLED},
      {"HOST_DISPLAY_CONVERSATION", HOST_DISPLAY_CONVERSATION},
      {"HOST_DISPLAY_CNV_PANEL", HOST_DISPLAY_CNV_PANEL},
      {"HOST_IS_CNV_PANEL_OPEN", HOST_IS_CNV_PANEL_OPEN},
      {"HOST_PLAY_SOUND", HOST_PLAY_SOUND},
      {"HOST_TUTORIAL_MESSAGE", HOST_TUTORIAL_MESSAGE},
      {"HOST_TUTORIAL_SET_CONTENT", HOST_TUTORIAL_SET_CONTENT},
      {"HOST_GET_ENUM_OBJ_MSG_TYPE", HOST_GET_ENUM_OBJ_MSG_TYPE},
      {"HOST_DISPLAY_MESSAGE", HOST_DISPLAY_MESSAGE},
      {"HOST_DISPLAY_MESSAGE_TXT", HOST_DISPLAY_MESSAGE},
      {"HOST_DISPLAY_DIP_IN_FAILED_MESSAGE", HOST_DISPLAY_DIP_IN_FAILED_MESSAGE},
      {"HOST_DISPLAY_NEWOBJECTIVE",
       [](lua_State* L) { return ObjectiveBanner<false>(L, "HOST_DISPLAY_NEWOBJECTIVE"); }},
      {"HOST_DISPLAY_COMPLETEDOBJECTIVE",
       [](lua_State* L) { return ObjectiveBanner<true>(L, "HOST_DISPLAY_COMPLETEDOBJECTIVE"); }},
      {"HOST_DISPLAY_STRATMAP_NOTIFICATION", HOST_DISPLAY_STRATMAP_NOTIFICATION},
  });
}
