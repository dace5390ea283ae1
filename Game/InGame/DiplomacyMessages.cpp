// The handlers of the diplomacy messages. A player speaks only for the side he plays, the host
// for any side: a message about another player's side is dropped and logged. Every count, kind,
// resource and amount is checked before it touches a record. (The agents at a site, 368, are
// handled in Game/Objects/.)
#include "Game/Diplomacy/DiplomacyMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Framework/Services/cDice.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/InGame/cDiplomacyActionNotify.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/BuildingLookup.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/LevelOwner.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

constexpr int16_t kSearchResultId = 362;
constexpr int16_t kOutcomeId = 363;
constexpr int16_t kAllianceRequestId = 366;
constexpr int32_t kMostAgents = 10;

void Drop(int16_t id, uint32_t sender, const char* why) {
  cNetContext::GetCurrent()->Machine().Log("message %d from player %u dropped: %s", id, static_cast<unsigned>(sender),
                                           why);
}

bool FromHost(uint32_t sender) {
  const cNetPlayer* host = cDirectPlayPeer::GetInstance()->GetHostPlayer();
  return host && sender != 0 && host->m_Id == sender;
}
// The player who plays the side.
bool PlaysSide(uint32_t sender, int32_t side) {
  const cGameSide* record = side >= 0 && side < 8 ? cGameScenarioData::SideInGame(static_cast<int16_t>(side)) : nullptr;
  return record && record->m_playerId != -1 && static_cast<uint32_t>(record->m_playerId) == sender;
}
// The host speaks for every side, a player for his own.
bool SpeaksFor(uint32_t sender, int32_t side) {
  return side >= 0 && side < 8 && (FromHost(sender) || PlaysSide(sender, side));
}

cGameSide* Side(int32_t side) {
  return side >= 0 && side < 8 ? cGameScenarioData::SideInGame(static_cast<int16_t>(side)) : nullptr;
}

std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

void Notify(const char* heading, const std::string& text, int32_t mode, int32_t site) {
  cDiplomacyActionNotify::GetInstance()->ShowMessage(NoticeTagText(heading), text.c_str(), nullptr, mode, site);
}

// The answer of the box that asked the owner's player: the question kept in the box comes back
// with the answer to everyone.
void AnswerAllianceRequest(bool yes) {
  cAllianceRequestMessage answer;
  if (!cYesNoMenu::HasInstance() ||
      !DecodeNet(&answer, cYesNoMenu::GetInstance()->m_Request, cAllianceRequestMessage::SIZE))
    return;
  answer.request = 0;
  answer.accepted = yes ? 1 : 0;
  SendDiplomacyMessage(kAllianceRequestId, answer);
}

}  // namespace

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

// --- The spy search (361, 362) -----------------------------------------------------------------

void SearchAgents(int32_t side, int32_t siteId) {
  cGameSide* searcher = Side(side);
  // The site first: a search of nothing costs nothing.
  cBuildingInstance* site = DiplomaticSite(siteId);
  if (!searcher || !site) return;
  const bool demon = searcher->m_race == cSide::kDemon;
  const int resource = demon ? cResourceAmounts::BLOOD : cResourceAmounts::GOLD;
  const float cost = cActiveObjectManager::GetInstance()->m_searchSpiesCost;
  if (searcher->m_resources.m_amount[resource] < cost) {
    if (side == LocalSide())
      cNotificationPanel::AddMessage(NoticeTagText(demon ? "[NOBLOOD_FOR_SPYSEARCH]" : "[NOGOLD_FOR_SPYSEARCH]"), "");
    return;
  }
  searcher->m_resources.Add(resource, -cost);
  site->StartSearchSpiesCooldown();
  // What the search finds is the host's draw: a client's dice would find another agent.
  if (!cHostOutbox::Level().Decides()) return;

  cSearchResultMessage result;
  result.side = side;
  result.site = siteId;
  result.foundSide = -1;
  result.agentKind = 0;
  result.count = 0;
  cDice* dice = cDice::GetInstance();
  if (dice && dice->Random32() % 100 > 40) {
    // Every side once, the searcher's own agents included, from a side chosen by chance.
    const int32_t start = static_cast<int32_t>(dice->Random32() % 8);
    for (int32_t step = 0; step < 8 && result.agentKind == 0; ++step) {
      const int32_t s = (start + step) % 8;
      const int32_t kind = site->m_spiesInside[s] > 0 ? 1 : site->m_succubiInside[s] > 0 ? 2 : 0;
      if (kind == 0) continue;
      const int32_t count = kind == 1 ? site->m_spiesInside[s] : site->m_succubiInside[s];
      result.foundSide = s;
      result.agentKind = kind;
      result.count = std::max<int32_t>(0, std::min<int32_t>(kMostAgents, count - 1));
    }
  }
  SendDiplomacyMessage(kSearchResultId, result);
}

void HandleNetMessage(int16_t id, uint32_t sender, const cSearchAgentsMessage& message) {
  if (!SpeaksFor(sender, message.side)) return Drop(id, sender, "the sender does not play the searching side");
  SearchAgents(message.side, message.site);
}

void HandleNetMessage(int16_t id, uint32_t sender, const cSearchResultMessage& message) {
  cBuildingInstance* site = DiplomaticSite(message.site);
  if (!site) return Drop(id, sender, "no such site");
  const int32_t local = LocalSide();
  const bool searcher = message.side >= 0 && message.side == local;
  if (message.agentKind == 0) {
    if (searcher) Notify("[SEARCH_PROMPT_HEADER]", NoticeTagText("[SPY_NOT_FOUND]"), 1, message.site);
    return;
  }
  if ((message.agentKind != 1 && message.agentKind != 2) || message.foundSide < 0 || message.foundSide > 7)
    return Drop(id, sender, "no such side or agent");
  int32_t* counts = message.agentKind == 1 ? site->m_spiesInside : site->m_succubiInside;
  counts[message.foundSide] = std::max<int32_t>(0, std::min<int32_t>(kMostAgents, message.count));
  const bool spy = message.agentKind == 1;
  if (searcher)
    Notify("[SEARCH_PROMPT_HEADER]", NoticeTagText(spy ? "[SPY_FOUND]" : "[SUCCUBUS_FOUND]"), 1, message.site);
  else if (message.foundSide == local)
    Notify("[BAD_NEWS]", NoticeTagText(spy ? "[YOUR_SPY_FOUND]" : "[YOUR_SUCCUBUS_FOUND]"), 1, message.site);
}

// --- Outcomes and alliance questions (363, 366) ------------------------------------------------

void HandleNetMessage(int16_t id, uint32_t sender, const cDiplomaticOutcomeMessage& message) {
  if (!SpeaksFor(sender, message.side)) return Drop(id, sender, "the sender does not play the requesting side");
  const std::string action = Field(message.action, sizeof message.action);
  const cDiplomaticAction* found = LevelOwner<cDiplomaticActionManager>()->FindAction(action.c_str());
  if (!found) return;
  if (message.accepted)
    found->CallAccept(message.amount, message.site, message.side);
  else
    found->CallRefuse(message.amount, message.site, message.side);
}

void HandleNetMessage(int16_t id, uint32_t sender, const cAllianceRequestMessage& message) {
  if (message.target < 0 || message.target > 7 || message.side < 0 || message.side > 7)
    return Drop(id, sender, "no such side");
  if (message.request) {
    if (!SpeaksFor(sender, message.side)) return Drop(id, sender, "the sender does not play the requesting side");
    if (message.target != LocalSide()) return;
    cYesNoMenu* box = cYesNoMenu::GetInstance();
    EncodeNet(message, box->m_Request);
    const std::string detail = FormatText(NoticeTagText("[ALLIANCE_REQ_DETAIL]"), {message.side + 1});
    box->Ask(NoticeTagText("[ALLIANCE_REQ_TITLE]"), detail.c_str(), &AnswerAllianceRequest, NoticeTagText("[YES]"),
             NoticeTagText("[NO]"), 0);
    return;
  }
  // Only the player asked answers; every machine hears the answer, and the host decides the
  // outcome for all.
  if (!PlaysSide(sender, message.target)) return Drop(id, sender, "the sender was not asked");
  const std::string action = Field(message.action, sizeof message.action);
  if (const cDiplomaticAction* found = LevelOwner<cDiplomaticActionManager>()->FindAction(action.c_str()))
    cHostOutbox::Level().Decide(kOutcomeId,
                                found->Outcome(message.amount, message.site, message.side, message.accepted != 0));
}

// A trader's payment is a price: never negative, and far below what a stock can hold, so that
// a message cannot push a stock past any number the game shows or stores.
constexpr float kMostTradeAmount = 100000.0f;

// --- Broken alliances and traders (367, 369) ---------------------------------------------------

void HandleNetMessage(int16_t id, uint32_t sender, const cAllianceBrokenMessage& message) {
  cGameSide* breaker = Side(message.side);
  cGameSide* other = Side(message.other);
  if (!breaker || !other || message.side == message.other) return Drop(id, sender, "no such sides");
  if (!SpeaksFor(sender, message.side)) return Drop(id, sender, "the sender does not play the breaking side");
  breaker->ClearAlliance(static_cast<int16_t>(message.other));
  other->ClearAlliance(static_cast<int16_t>(message.side));
  // Each side's notice names the side it has broken with.
  const int32_t local = LocalSide();
  if (local == message.side)
    Notify("ALLIANCE_BROKEN_TITLE", FormatText(NoticeTagText("ALLIANCE_BROKEN_INCITE_DETAIL"), {message.other + 1}), 2,
           -1);
  else if (local == message.other)
    Notify("ALLIANCE_BROKEN_TITLE", FormatText(NoticeTagText("ALLIANCE_BROKEN_TARGET_DETAIL"), {message.side + 1}), 2,
           -1);
}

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

// --- Scripted notices (365) --------------------------------------------------------------------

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

void HandleNetMessage(int16_t, uint32_t, const cDiplomacyNoticeMessage& message) {
  const int32_t local = LocalSide();
  if (local != message.target && (!message.toOthers || local == message.side)) return;
  const DiplomacyNoticeEvent event{message.first, message.second, message.side, message.target, message.value};
  // Each placeholder prints in its own place; one that names no keyword prints nothing there.
  std::string filled[3];
  const char* const placeholders[3] = {message.text1, message.text2, message.text3};
  for (int i = 0; i < 3; ++i) DiplomacyNoticeKeyword(event, Field(placeholders[i], 32), &filled[i]);
  const std::string heading = Field(message.heading, sizeof message.heading);
  const std::string body = Field(message.body, sizeof message.body);
  const std::string text = FormatText(NoticeTagText(body.c_str()), {filled[0], filled[1], filled[2]});
  Notify(heading.c_str(), text, cGameMode::Get().IsMultiplayer() ? 2 : 1, message.first);
}
