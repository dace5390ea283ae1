// The host functions for diplomacy: the level's action scripts register their actions, switch
// them per side, force outcomes and answer requests; alliances between players and the agents a
// building hands back; the notices of diplomatic events.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Game/Diplomacy/DiplomacyMessages.h"
#include "Game/InGame/cDiplomacyActionNotify.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/HostAPI.h"
#include "Game/Scripting/HostArgs.h"
#include "Game/ScriptingSim/HostObjects.h"

namespace {

constexpr int16_t kNoticeId = 365;

cDiplomaticActionManager* Registry() { return cDiplomaticActionManager::GetInstance(); }

int HOST_REGISTER_DIPLOMATIC_ACTION(lua_State* L) {
  const HostArgs args(L, "HOST_REGISTER_DIPLOMATIC_ACTION");
  if (!args.IsTable(1)) return HostArgs::None();
  cDiplomaticAction action;
  if (!action.ReadTable(args, 1))
    ScriptingEngine::GetInstance()->Log(
        "WARNING: HOST_REGISTER_DIPLOMATIC_ACTION: an Id of more than 31 characters is not registered");
  return HostArgs::None();
}

// (site, side, text tag): the result over the site for the local side.
template <bool Diplomacy>
int ResultMessage(const HostArgs& args) {
  int32_t site = -1, side = -1;
  std::string tag;
  if (!args.Int(1, &site) || !args.Int(2, &side) || !args.Text(3, &tag)) return HostArgs::None();
  Registry()->ShowResultPanel(site, side, NoticeTagText(tag.c_str()), Diplomacy);
  return HostArgs::None();
}
int HOST_DIPLOMATIC_MESSAGE(lua_State* L) { return ResultMessage<true>(HostArgs(L, "HOST_DIPLOMATIC_MESSAGE")); }
int HOST_ESPIONAGE_MESSAGE(lua_State* L) { return ResultMessage<false>(HostArgs(L, "HOST_ESPIONAGE_MESSAGE")); }

// (Id, amount, site, side)
int HOST_DIPLOMATIC_RESPONSE(lua_State* L) {
  const HostArgs args(L, "HOST_DIPLOMATIC_RESPONSE");
  std::string id;
  int32_t amount = 0, site = -1, side = -1;
  if (args.Text(1, &id) && args.Int(2, &amount) && args.Int(3, &site) && args.Int(4, &side))
    Registry()->PerformAction(id.c_str(), amount, site, side);
  return HostArgs::None();
}

// (side, Id, value)
int HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY(lua_State* L) {
  const HostArgs args(L, "HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY");
  int32_t side = -1, value = 0;
  std::string id;
  if (args.Int(1, &side) && args.Text(2, &id) && args.Int(3, &value))
    Registry()->SetAvailability(side, id.c_str(), static_cast<uint8_t>(value));
  return HostArgs::None();
}
// (side, Id): the byte, 0 for an unknown Id.
int HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY(lua_State* L) {
  const HostArgs args(L, "HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY");
  int32_t side = -1;
  std::string id;
  if (!args.Int(1, &side) || !args.Text(2, &id)) return args.Nil();
  return args.Number(Registry()->GetAvailability(side, id.c_str()));
}
// (side, value)
int HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY(lua_State* L) {
  const HostArgs args(L, "HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY");
  int32_t side = -1, value = 0;
  if (args.Int(1, &side) && args.Int(2, &value)) Registry()->SetAvailabilityForAll(side, static_cast<uint8_t>(value));
  return HostArgs::None();
}

// (side, Id, target side, forced result, uses)
int HOST_ADD_DIPLOMATIC_OVERRIDE(lua_State* L) {
  const HostArgs args(L, "HOST_ADD_DIPLOMATIC_OVERRIDE");
  int32_t side = -1, target = -1, result = 0, uses = 0;
  std::string id;
  if (args.Int(1, &side) && args.Text(2, &id) && args.Int(3, &target) && args.Int(4, &result) && args.Int(5, &uses))
    Registry()->AddOverride(side, id.c_str(), target, result, uses);
  return HostArgs::None();
}
// (side, Id, target side)
int HOST_REMOVE_DIPLOMATIC_OVERRIDE(lua_State* L) {
  const HostArgs args(L, "HOST_REMOVE_DIPLOMATIC_OVERRIDE");
  int32_t side = -1, target = -1;
  std::string id;
  if (args.Int(1, &side) && args.Text(2, &id) && args.Int(3, &target))
    Registry()->RemoveOverride(side, id.c_str(), target);
  return HostArgs::None();
}

// (source, target, acting side, target side, value, heading tag, format tag, action Id,
// casualties, up to three keywords): the notice box of the acting side's player. The keywords
// that name a value fill the format's places in turn; others take none. Agents lost in the
// action add a line of their kind.
int HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP(lua_State* L) {
  const HostArgs args(L, "HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP");
  DiplomacyNoticeEvent event;
  std::string heading, format, actionId;
  int32_t casualties = 0;
  if (!args.Int(1, &event.source) || !args.Int(2, &event.target) || !args.Int(3, &event.side) ||
      !args.Int(4, &event.targetSide) || !args.Int(5, &event.value) || !args.Text(6, &heading) ||
      !args.Text(7, &format) || !args.Text(8, &actionId) || !args.Int(9, &casualties))
    return HostArgs::None();
  if (event.side != cGameMode::Get().GetLocalSide()) return HostArgs::None();
  std::string places[3];
  int filled = 0;
  for (int at = 10; at <= 12; ++at) {
    std::string keyword;
    if (args.Text(at, &keyword) && DiplomacyNoticeKeyword(event, keyword, &places[filled])) ++filled;
  }
  const std::string message = FormatText(NoticeTagText(format.c_str()), {places[0], places[1], places[2]}, 255);
  const char* casualtyTag = nullptr;
  const cDiplomaticAction* action = casualties > 0 ? Registry()->FindAction(actionId.c_str()) : nullptr;
  if (action && (action->m_flags & Flag_Diplomacy))
    casualtyTag = "[AMB_CASUALTIES]";
  else if (action && (action->m_flags & Flag_Espionage))
    casualtyTag = "[SPY_CASUALTIES]";
  else if (action && (action->m_flags & Flag_EspionageDemon))
    casualtyTag = "[SUC_CASUALTIES]";
  cDiplomacyActionNotify::GetInstance()->ShowMessage(NoticeTagText(heading.c_str()), message.c_str(),
                                                     casualtyTag ? NoticeTagText(casualtyTag) : nullptr,
                                                     cGameMode::Get().IsMultiplayer() ? 2 : 1, event.source);
  return HostArgs::None();
}

// (first object, second object, acting side, target side, value, heading key, body key, to
// others, three placeholders): message 365 to everyone.
int HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_FEEDBACK_POPUP(lua_State* L) {
  const HostArgs args(L, "HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_FEEDBACK_POPUP");
  cDiplomacyNoticeMessage notice;
  std::string heading, body;
  int32_t toOthers = 0;
  if (!args.Int(1, &notice.first) || !args.Int(2, &notice.second) || !args.Int(3, &notice.side) ||
      !args.Int(4, &notice.target) || !args.Int(5, &notice.value) || !args.Text(6, &heading) || !args.Text(7, &body))
    return HostArgs::None();
  args.Int(8, &toOthers);
  notice.toOthers = toOthers ? 1 : 0;
  std::snprintf(notice.heading, sizeof notice.heading, "%s", heading.c_str());
  std::snprintf(notice.body, sizeof notice.body, "%s", body.c_str());
  char* const places[3] = {notice.text1, notice.text2, notice.text3};
  for (int i = 0; i < 3; ++i) {
    std::string place;
    if (args.Text(9 + i, &place)) std::snprintf(places[i], 32, "%s", place.c_str());
  }
  SendDiplomacyMessage(kNoticeId, notice);
  return HostArgs::None();
}

// Alliances are made only between two different players' sides: a computer player's
// alliances are its own business.
template <bool Allied>
int ChangeAlliance(const HostArgs& args) {
  int16_t a = 0, b = 0;
  if (!args.Side(1, false, &a) || !args.Side(2, false, &b) || a == b) return HostArgs::None();
  cGameSide* sideA = cGameScenarioData::SideInGame(a);
  cGameSide* sideB = cGameScenarioData::SideInGame(b);
  if (!sideA || !sideB || sideA->m_controller != cSide::kHuman || sideB->m_controller != cSide::kHuman)
    return HostArgs::None();
  if (Allied) {
    sideA->SetAlliance(b);
    sideB->SetAlliance(a);
  } else {
    sideA->ClearAlliance(b);
    sideB->ClearAlliance(a);
  }
  return HostArgs::None();
}
int HOST_SET_ALLIANCE(lua_State* L) { return ChangeAlliance<true>(HostArgs(L, "HOST_SET_ALLIANCE")); }
int HOST_BREAK_ALLIANCE(lua_State* L) { return ChangeAlliance<false>(HostArgs(L, "HOST_BREAK_ALLIANCE")); }

// The side's agents kept in its own building come out as armies (on the host).
int HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT(lua_State* L) {
  const HostArgs args(L, "HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT");
  cBuildingInstance* building = host_objects::BuildingArg(args, 1);
  int16_t side = 0;
  if (building && args.Side(2, false, &side) && building->m_side == side) building->ReleaseAgents(side);
  return HostArgs::None();
}

}  // namespace

void RegisterDiplomacyFunctions(HostRegistrar& r) {
  r.Family({
      {"HOST_REGISTER_DIPLOMATIC_ACTION", &HOST_REGISTER_DIPLOMATIC_ACTION},
      {"HOST_DIPLOMATIC_MESSAGE", &HOST_DIPLOMATIC_MESSAGE},
      {"HOST_ESPIONAGE_MESSAGE", &HOST_ESPIONAGE_MESSAGE},
      {"HOST_DIPLOMATIC_RESPONSE", &HOST_DIPLOMATIC_RESPONSE},
      {"HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY", &HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY},
      {"HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY", &HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY},
      {"HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY", &HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY},
      {"HOST_ADD_DIPLOMATIC_OVERRIDE", &HOST_ADD_DIPLOMATIC_OVERRIDE},
      {"HOST_REMOVE_DIPLOMATIC_OVERRIDE", &HOST_REMOVE_DIPLOMATIC_OVERRIDE},
      {"HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP", &HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP},
      {"HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_FEEDBACK_POPUP", &HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_FEEDBACK_POPUP},
      {"HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT", &HOST_GARRISON_ALL_LEFTOVER_DIPLOMATIC_UNIT},
      {"HOST_SET_ALLIANCE", &HOST_SET_ALLIANCE},
      {"HOST_BREAK_ALLIANCE", &HOST_BREAK_ALLIANCE},
  });
}
