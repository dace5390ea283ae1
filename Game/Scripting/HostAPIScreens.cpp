// The host functions for screens, conversations, sound, tutorial and messages.
#include <string>

#include "Game/Objects/NoticeText.h"
#include "Game/Objects/ObjectSounds.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"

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

// The kind that marks an objective's notice.
int HOST_GET_ENUM_OBJ_MSG_TYPE(lua_State* L) { return HostArgs(L, "HOST_GET_ENUM_OBJ_MSG_TYPE").Number(1); }

// A one-line notice of the text (or the tag's text). The notices have one kind as yet: a kind
// given is read and kept to no effect.
int HOST_DISPLAY_MESSAGE(lua_State* L) {
  const HostArgs args(L, "HOST_DISPLAY_MESSAGE");
  std::string text;
  if (args.Text(1, &text)) PostNotice(NoticeTagText(text.c_str()), nullptr);
  return args.None();
}

constexpr const char* kNames[] = {
    "HOST_DISPLAY_SCREEN",
    "HOST_CLOSE_SCREEN",
    "HOST_SET_SCREEN_STRING",
    "HOST_SET_SCREEN_BUTTON_ENABLED",
    "HOST_DISPLAY_CONVERSATION",
    "HOST_DISPLAY_CNV_PANEL",
    "HOST_IS_CNV_PANEL_OPEN",
    "HOST_PLAY_SOUND",
    "HOST_TUTORIAL_MESSAGE",
    "HOST_TUTORIAL_SET_CONTENT",
    "HOST_GET_ENUM_OBJ_MSG_TYPE",
    "HOST_DISPLAY_MESSAGE",
    "HOST_DISPLAY_MESSAGE_TXT",
    "HOST_DISPLAY_DIP_IN_FAILED_MESSAGE",
    "HOST_DISPLAY_NEWOBJECTIVE",
    "HOST_DISPLAY_COMPLETEDOBJECTIVE",
    "HOST_DISPLAY_STRATMAP_NOTIFICATION",
};

}  // namespace

// Not built yet: the script screen, conversations, the tutorial, objective banners and map markers
void RegisterScreensFunctions(HostRegistrar& r) {
  r.Family<kNames>(std::make_index_sequence<sizeof kNames / sizeof *kNames>(),
                   {{"HOST_PLAY_SOUND", HOST_PLAY_SOUND},
                    {"HOST_GET_ENUM_OBJ_MSG_TYPE", HOST_GET_ENUM_OBJ_MSG_TYPE},
                    {"HOST_DISPLAY_MESSAGE", HOST_DISPLAY_MESSAGE},
                    {"HOST_DISPLAY_MESSAGE_TXT", HOST_DISPLAY_MESSAGE}});
}
