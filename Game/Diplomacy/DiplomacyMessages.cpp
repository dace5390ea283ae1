// The handlers of the diplomacy messages that change only the sides and the sites: a player
// speaks only for the side he plays, the host for any side, and a message about another
// player's side is dropped and logged. Every count, kind, resource and amount is checked before
// it touches a record. (The agents at a site, 368, are handled in Game/Objects/; the messages
// that a screen shows or asks about are the application's, through cScreenMessageHandler.)
#include "Game/Diplomacy/DiplomacyMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace diplomacy_net {

void Drop(int16_t id, uint32_t sender, const char* why) {
  cNetContext::GetCurrent()->Machine().Log("message %d from player %u dropped: %s", id, static_cast<unsigned>(sender),
                                           why);
}

static bool FromHost(uint32_t sender) {
  const cNetPlayer* host = cDirectPlayPeer::GetInstance()->GetHostPlayer();
  return host && sender != 0 && host->m_Id == sender;
}
bool PlaysSide(uint32_t sender, int32_t side) {
  const cGameSide* record = side >= 0 && side < 8 ? cGameScenarioData::SideInGame(static_cast<int16_t>(side)) : nullptr;
  return record && record->m_playerId != -1 && static_cast<uint32_t>(record->m_playerId) == sender;
}
bool SpeaksFor(uint32_t sender, int32_t side) {
  return side >= 0 && side < 8 && (FromHost(sender) || PlaysSide(sender, side));
}

cGameSide* Side(int32_t side) {
  return side >= 0 && side < 8 ? cGameScenarioData::SideInGame(static_cast<int16_t>(side)) : nullptr;
}

std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace diplomacy_net

using namespace diplomacy_net;

bool SendToEveryone(int16_t id, const uint8_t* payload, uint16_t size) {
  return cMultiplayerManager::GetInstance()->Send(cMultiplayerManager::TARGET_ALL, id, payload, size,
                                                  &DispatchNetMessage, true, false, true) == 0;
}

bool SendDiplomacyCosts(const cGameSide& side) {
  uint8_t message[cGameSide::kDiplomaticSettingsSize];
  side.WriteDiplomaticSettings(message);
  return cMultiplayerManager::GetInstance()->Send(0, cGameSide::kDiplomaticSettingsId, message,
                                                  cGameSide::kDiplomaticSettingsSize, nullptr, 1, 0, 0) == 0;
}

void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomaticSettingsMessage& message) {
  uint8_t bytes[cDiplomaticSettingsMessage::SIZE];
  EncodeNet(message, bytes);
  const cNetPlayer* host = cDirectPlayPeer::GetInstance()->GetHostPlayer();
  if (!cGameSide::OnDiplomaticSettings(sender, host && host->m_Id == sender, bytes, sizeof(bytes)))
    cNetContext::GetCurrent()->Machine().Log("message %d from player %u dropped: side %d is not the sender's to set",
                                             id, static_cast<unsigned>(sender), message.side);
}

void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomaticOutcomeMessage& message) {
  if (!SpeaksFor(sender, message.side)) return Drop(id, sender, "the sender does not play the requesting side");
  const std::string action = Field(message.action, sizeof message.action);
  const cDiplomaticAction* found = cDiplomaticActionManager::GetInstance()->FindAction(action.c_str());
  if (!found) return;
  if (message.accepted)
    found->CallAccept(message.amount, message.site, message.side);
  else
    found->CallRefuse(message.amount, message.site, message.side);
}

// A trader's payment is a price: never negative, and far below what a stock can hold, so that
// a message cannot push a stock past any number the game shows or stores.
constexpr float kMostTradeAmount = 100000.0f;

void HandleNetMessage(int16_t id, uint32_t sender, const cAddTraderMessage& message) {
  if (!SpeaksFor(sender, message.side)) return Drop(id, sender, "the sender does not play the trading side");
  if (message.count < 0 || message.count > kMostAgents || message.resource < 0 ||
      message.resource >= cResourceAmounts::COUNT || !(message.amount >= 0.0f && message.amount <= kMostTradeAmount))
    return Drop(id, sender, "a count, resource or amount out of range");
  cBuildingInstance* building = building_lookup::BuildingById(message.building);
  cArmyInstance* trader = dynamic_cast<cArmyInstance*>(building_lookup::ObjectById(message.trader));
  if (!building || !trader) return Drop(id, sender, "no such building or army");
  // The sender has applied its part.
  if (trader->IsLocallyControlled()) return;
  building->m_ambassadorsInside[message.side] = message.count;
  cGameSide* side = Side(message.side);
  float* stock = side ? &side->m_resources.m_amount[message.resource] : nullptr;
  if (stock) *stock = std::max(0.0f, std::trunc(*stock - message.amount));
  // A neutral building keeps what it is paid; an owned one is paid by its owner's trade, not
  // by a second charge of the trader's side.
  if (building->m_side == cResourceAmounts::NEUTRAL) {
    float& own = building->m_stock.m_amount[message.resource];
    own = std::trunc(own) + message.amount;
  }
  trader->LeaveUnitGroup();
}

// --- The keywords of scripted notices (365) ---------------------------------------------------

namespace {
std::string DisplayName(int32_t id) {
  cMapObjectActiveInstance* object = id >= 0 && id <= 99999 ? building_lookup::ObjectById(id) : nullptr;
  if (!object) return "";
  char name[128] = {}, second[128] = {};
  object->GetDisplayName(name, sizeof name, second, sizeof second);
  return NoticeTagText(name);
}
}  // namespace

bool DiplomacyNoticeKeyword(const DiplomacyNoticeEvent& event, const std::string& keyword, std::string* text) {
  std::string value;
  if (keyword == "BUILDING")
    value = DisplayName(event.source);
  else if (keyword == "STRUCTURE")
    value = DisplayName(event.target);
  else if (keyword == "MYSIDE")
    value = std::to_string(static_cast<int64_t>(event.side) + 1);
  else if (keyword == "TARGETSIDE")
    value = std::to_string(static_cast<int64_t>(event.targetSide) + 1);
  else if (keyword == "VALUE")
    value = std::to_string(event.value);
  else
    return false;
  *text = value.substr(0, 31);
  return true;
}
