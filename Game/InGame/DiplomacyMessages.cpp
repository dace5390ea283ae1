// The handlers of the diplomacy messages that a screen shows or asks about: the spy search and
// its result, the alliance question and its answer, a broken alliance and the scripted notices.
// They run as the application's part of the dispatcher's screen messages, with the same checks
// of sender and sides as the simulation's diplomacy handlers.
#include "Game/Diplomacy/DiplomacyMessages.h"

#include <algorithm>
#include <string>

#include "Framework/Services/cDice.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/InGame/SpySearch.h"
#include "Game/InGame/cDiplomacyActionNotify.h"
#include "Game/Multiplayer/cHostOutbox.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ScreenMessages.h"

using namespace diplomacy_net;

namespace {

constexpr int16_t kSearchResultId = 362;
constexpr int16_t kOutcomeId = 363;
constexpr int16_t kAllianceRequestId = 366;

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

void cApplicationScreenMessages::Handle(int16_t id, uint32_t sender, const cSearchAgentsMessage& message) {
  if (!SpeaksFor(sender, message.side)) return Drop(id, sender, "the sender does not play the searching side");
  SearchAgents(message.side, message.site);
}

void cApplicationScreenMessages::Handle(int16_t id, uint32_t sender, const cSearchResultMessage& message) {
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

// --- Alliance questions (366) ------------------------------------------------------------------

void cApplicationScreenMessages::Handle(int16_t id, uint32_t sender, const cAllianceRequestMessage& message) {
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
  if (const cDiplomaticAction* found = cDiplomaticActionManager::GetInstance()->FindAction(action.c_str()))
    cHostOutbox::Level().Decide(kOutcomeId,
                                found->Outcome(message.amount, message.site, message.side, message.accepted != 0));
}

// --- Broken alliances (367) --------------------------------------------------------------------

void cApplicationScreenMessages::Handle(int16_t id, uint32_t sender, const cAllianceBrokenMessage& message) {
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

// --- Scripted notices (365) --------------------------------------------------------------------

void cApplicationScreenMessages::Handle(int16_t, uint32_t, const cDiplomacyNoticeMessage& message) {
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
