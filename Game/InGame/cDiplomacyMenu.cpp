/*
 * Lets the local side pick an offered action at a site, see its cost and obstacles, and request
 * it. OnOpen fetches the legal actions and lays them out; a click on an option selects one, and
 * ApplyOkRule then decides whether OK may be pressed and which reason is shown. The timer repeats
 * the check through Refresh, since cooldown, resources and agents change while the screen is open.
 * The message line str_msg is shared by the OK rule, the cooldown and the option tooltip, with
 * m_tooltipShown settling who may write it.
 */
#include "Game/InGame/cDiplomacyMenu.h"

#include <cstdio>
#include <string>

#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/InGame/cDiplomacyActionNotify.h"
#include "Game/InGame/cDiplomacyInfo.h"
#include "Game/InGame/cDiplomaticSettingsMenu.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/NoticeText.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace {

using frontend::SetWidgetState;
using frontend::SetWidgetText;
using frontend::Text;

void HideWidget(cVorlMenu* m, const char* name) { SetWidgetState(m, name, false, false, 3); }
// Stays visible but cannot be used, unlike a hidden widget; options that are offered but not
// usable now appear this way.
void DisableWidget(cVorlMenu* m, const char* name) { SetWidgetState(m, name, true, false, 3); }
void EnableWidget(cVorlMenu* m, const char* name) { SetWidgetState(m, name, true, true, 0); }
void ShowWidget(cVorlMenu* m, const char* name, bool shown) {
  if (shown)
    EnableWidget(m, name);
  else
    HideWidget(m, name);
}

// The texts of the OK button's reasons, by mode (ambassadors, spies, succubi).
struct ModeTexts {
  const char* timer;
  const char* cost;
  const char* ally;
  const char* men;
  const char* ready;
  const char* cooldown;
};
// Indexed by m_mode, so the rows must keep the order of the Mode enum. Spies and succubi differ in
// the men text alone.
constexpr ModeTexts kModeTexts[3] = {
    {"[DA_DISABLE_TIMER]", "[DA_DISABLE_COST]", "[DA_DISABLE_ALLY]", "[DA_DISABLE_MEN]", "[AMB_READY]",
     "[AMB_COOLDOWN]"},
    {"[EA_DISABLE_TIMER]", "[EA_DISABLE_COST]", "[EA_DISABLE_ALLY]", "[EA_DISABLE_MEN]", "[SPY_READY]",
     "[SPY_COOLDOWN]"},
    {"[EA_DISABLE_TIMER]", "[EA_DISABLE_COST]", "[EA_DISABLE_ALLY]", "[EA_D_DISABLE_MEN]", "[SPY_READY]",
     "[SPY_COOLDOWN]"},
};

// The three cost parts a race pays, with their widgets, tooltip lines and names.
struct CostPart {
  // Index into cResourceAmounts::m_amount, used for both the action's cost and the side's stock.
  int resource;
  const char* text;
  const char* icon;
  const char* line;
  const char* name;
};
constexpr CostPart kMortalParts[3] = {
    {cResourceAmounts::GOLD, "str_gold", "icon_gold", "%d Gold", "[GOLD_S]"},
    {cResourceAmounts::FOOD, "str_food", "icon_food", "%d Food", "[FOOD_S]"},
    {cResourceAmounts::REPUTATION, "str_rep", "icon_rep", "%d Reputation", "[REPUTATION_S]"},
};
constexpr CostPart kDemonParts[3] = {
    {cResourceAmounts::BLOOD, "str_blood", "icon_blood", "%d Blood", "[BLOOD_S]"},
    {cResourceAmounts::STONE, "str_stone", "icon_stone", "%d Stone", "[STONE_S]"},
    {cResourceAmounts::REPUTATION, "str_fear", "icon_fear", "%d Fear", "[FEAR_S]"},
};

const cGameSide* LocalRecord() { return cGameScenarioData::SideInGame(LocalSide()); }
// A missing side record counts as mortal, so the screen still has a set of cost widgets to show.
bool LocalIsMortal() {
  const cGameSide* side = LocalRecord();
  return !side || side->m_race != cSide::kDemon;
}

std::string Filled(const char* tag, std::initializer_list<FormatValue> values) { return FormatText(Text(tag), values); }

}  // namespace

cDiplomacyMenu::cDiplomacyMenu() { Build("Assets\\Screens\\DiplomacyMenu.xml", nullptr); }
cDiplomacyMenu::~cDiplomacyMenu() = default;

// Worked out anew at each call: when the screen's own id yields no site, the result follows the
// map selection, even while the screen is open.
cBuildingInstance* cDiplomacyMenu::FindSite() const {
  if (cBuildingInstance* own = DiplomaticSite(m_site)) return own;
  return DiplomaticSite(cMapSystem::GetInstance()->m_selectedBuilding);
}

// The event handlers that use m_offered or m_action call this first, as both would dangle after a
// reload. The list is not fetched again here; it stays empty until the next OnOpen.
void cDiplomacyMenu::DropStaleList() {
  if (m_generation == cDiplomaticActionManager::GetGeneration()) return;
  m_offered.clear();
  m_selected = -1;
  m_action = nullptr;
  m_generation = cDiplomaticActionManager::GetGeneration();
}

const std::vector<cLegalActionEntry>& cDiplomacyMenu::GetOffered() {
  DropStaleList();
  return m_offered;
}

int16_t cDiplomacyMenu::Open(int16_t x, int16_t y) {
  m_tooltipShown = 0;
  return cVorlMenu::Open(x, y);
}

int16_t cDiplomacyMenu::Close() {
  // Forgetting the id makes the next opening use the selected building unless SetSite is called
  // again.
  m_site = -1;
  if (m_tooltipShown) cPopupHelp::HideFor(nullptr);
  m_tooltipShown = 0;
  m_tooltip.clear();
  return cVorlMenu::Close();
}

int16_t cDiplomacyMenu::OnOpen() {
  m_selected = -1;
  m_action = nullptr;
  m_offered.clear();
  m_generation = cDiplomaticActionManager::GetGeneration();
  cDiplomaticActionManager::GetInstance()->GetLegalActions(m_mode, LocalSide(), FindSite(), &m_offered);
  // Refresh comes after the list is filled, because the info button depends on it, and before
  // ShowCost and EvaluateSelection, because both read the m_ready it sets.
  Refresh();
  LayOutOptions();
  ShowCost();
  EvaluateSelection();
  return 0;
}

// Counts the local side's agents of the kind the action's flags call for, testing diplomacy, then
// espionage, then demon espionage. A missing site or a side outside 0..7, which could not index
// the arrays, gives 0.
int32_t cDiplomacyMenu::AgentsHere(const cBuildingInstance* site, uint32_t actionFlags) const {
  const int16_t side = LocalSide();
  if (!site || side < 0 || side > 7) return 0;
  if (actionFlags & Flag_Diplomacy) return site->m_ambassadorsInside[side];
  if (actionFlags & Flag_Espionage) return site->m_spiesInside[side];
  if (actionFlags & Flag_EspionageDemon) return site->m_succubiInside[side];
  return 0;
}

void cDiplomacyMenu::LayOutOptions() {
  ShowWidget(this, "icon_amb", m_mode == kAmbassadors);
  ShowWidget(this, "icon_spy", m_mode == kSpies);
  ShowWidget(this, "icon_suc", m_mode == kSuccubi);
  const int16_t side = LocalSide();
  char name[32];
  for (int i = 0; i < kOptionCount; ++i) {
    std::snprintf(name, sizeof name, "radio_opt%d", i);
    if (i >= static_cast<int>(m_offered.size())) {
      HideWidget(this, name);
      continue;
    }
    const cLegalActionEntry& entry = m_offered[static_cast<size_t>(i)];
    SetWidgetText(this, name, entry.action->Name.GetText());
    // Both the action's availability for this side and the entry's own legality must hold;
    // otherwise the option is listed but disabled.
    const bool usable = side >= 0 && side <= 7 && entry.action->m_availability[side] != 0 && entry.legal == 1;
    if (usable)
      EnableWidget(this, name);
    else
      DisableWidget(this, name);
    if (cWindow* option = FindWidget(name)) option->SetValue(usable && i == m_selected ? 1 : 0);
  }
}

// Returns true whenever an action is selected, even if OK ends up disabled; false leaves the
// widgets untouched for the caller to handle. readyText reports whether the ready message was
// written, so that Refresh does not erase it.
bool cDiplomacyMenu::ApplyOkRule(bool refreshing, bool* readyText) {
  if (readyText) *readyText = false;
  if (!m_action) return false;
  const ModeTexts& texts = kModeTexts[m_mode];
  const cGameSide* side = LocalRecord();
  const cBuildingInstance* site = FindSite();
  const cResourceAmounts cost = m_action->GetCost(LocalIsMortal());
  const bool affordable = side && side->m_resources.CanAfford(cost);
  // An owner outside 0..7 is never asked about alliances.
  const int32_t owner = site ? site->m_side : int32_t{cResourceAmounts::NEUTRAL};
  const bool allied =
      owner >= 0 && owner < 8 && cGameScenarioData::GetInstance()->AreAllied(LocalSide(), static_cast<int16_t>(owner));
  const bool enoughAgents = AgentsHere(site, m_action->m_flags) >= m_action->NumAmbassadorsRequired;
  // The first obstacle in this order wins: cooldown, cost, alliance, and last too few agents. A
  // side that is both on cooldown and too poor reads the cooldown text.
  const char* reason = !m_ready ? texts.timer : !affordable ? texts.cost : allied ? texts.ally : nullptr;
  if (!reason && enoughAgents) {
    EnableWidget(this, "butt_doit");
    // During a periodic refresh an open tooltip keeps the message line, which ShowTooltip has set
    // for the hovered option.
    if (!refreshing || !m_tooltipShown) {
      SetWidgetText(this, "str_msg", Text(texts.ready));
      if (readyText) *readyText = true;
    }
    SetWidgetText(this, "str_disable", "");
    return true;
  }
  DisableWidget(this, "butt_doit");
  SetWidgetText(this, "str_disable", Text(reason ? reason : texts.men));
  return true;
}

void cDiplomacyMenu::EvaluateSelection() {
  if (ApplyOkRule(false, nullptr)) return;
  HideWidget(this, "butt_doit");
  // While the cooldown runs, the line holds the cooldown message and must stay.
  if (m_ready) SetWidgetText(this, "str_msg", "");
  SetWidgetText(this, "str_disable", "");
}

void cDiplomacyMenu::Refresh() {
  const cBuildingInstance* site = FindSite();
  if (!site) return;
  const bool ambassadors = m_mode == kAmbassadors;
  // Readiness is updated before ApplyOkRule runs, which would otherwise judge by the previous
  // state.
  m_ready = site->IsCooldownOver(LocalSide(), ambassadors) ? 1 : 0;
  m_cooldownFraction = site->GetSideCooldownFraction(LocalSide(), ambassadors);
  bool readyText = false;
  if (!m_action) {
    const cWindow* ok = FindWidget("butt_doit");
    if (ok && ok->m_Visible) HideWidget(this, "butt_doit");
  } else {
    ApplyOkRule(true, &readyText);
  }
  if (!m_ready)
    SetWidgetText(this, "str_msg", Text(kModeTexts[m_mode].cooldown));
  else if (!m_tooltipShown && !readyText) {
    // Reached when the site is ready, no tooltip holds the line and the OK rule wrote nothing, so
    // an old cooldown message goes away.
    SetWidgetText(this, "str_msg", "");
    SetWidgetText(this, "str_cooldown", "");
  }
  if (m_offered.empty())
    DisableWidget(this, "butt_info");
  else
    EnableWidget(this, "butt_info");
}

void cDiplomacyMenu::ShowCost() {
  const bool mortal = LocalIsMortal();
  const CostPart(&shown)[3] = mortal ? kMortalParts : kDemonParts;
  const CostPart(&hidden)[3] = mortal ? kDemonParts : kMortalParts;
  ShowWidget(this, "str_cost", m_action != nullptr);
  // The other race's widgets are hidden every time, leaving one set of costs on screen.
  for (const CostPart& part : hidden) {
    HideWidget(this, part.text);
    HideWidget(this, part.icon);
  }
  const cResourceAmounts cost = m_action ? m_action->GetCost(mortal) : cResourceAmounts();
  for (const CostPart& part : shown) {
    ShowWidget(this, part.text, m_action != nullptr);
    ShowWidget(this, part.icon, m_action != nullptr);
    const float amount = cost.m_amount[part.resource];
    // Fractions are cut off and negative costs read as zero: 12.9 shows 12, -5 shows 0.
    SetWidgetText(this, part.text, std::to_string(amount > 0.0f ? static_cast<int32_t>(amount) : 0).c_str());
  }

  SetWidgetText(this, "str_heading", Text(m_mode == kAmbassadors ? "[DIPLOMACY]" : "[ESPIONAGE]"));
  const cBuildingInstance* site = FindSite();
  if (!site) return;
  static constexpr uint32_t kAgentFlags[3] = {Flag_Diplomacy, Flag_Espionage, Flag_EspionageDemon};
  const int32_t agents = AgentsHere(site, kAgentFlags[m_mode]);
  // Zero and one agent take the singular text, two or more the plural.
  SetWidgetText(this, "str_num", Filled(agents < 2 ? "[UNIT]" : "[UNITS]", {agents}).c_str());
  if (m_ready) {
    SetWidgetText(this, "str_msg", "");
    SetWidgetText(this, "str_cooldown", "");
    return;
  }
  SetWidgetText(this, "str_msg", Text(kModeTexts[m_mode].cooldown));
  const cActiveObjectManager* settings = cActiveObjectManager::GetInstance();
  const float length =
      m_mode == kAmbassadors ? settings->m_diplomacyActionCooldown : settings->m_espionageActionCooldown;
  // This is the full configured cooldown in whole minutes, rounded down, not the time left: 150000
  // gives 2. The bar in OnTimer shows what remains.
  const int32_t minutes = static_cast<int32_t>(length) / 60000;
  SetWidgetText(this, "str_cooldown", Filled("[DIPLOMACY_COOLDOWN]", {minutes}).c_str());
}

// A fixed cost on the action takes precedence; with a Cost of 0 the player's scroll value is used,
// or 0 if that widget is absent.
int32_t cDiplomacyMenu::Amount() {
  if (!m_action) return 0;
  if (m_action->Cost != 0) return m_action->Cost;
  const cWindow* amount = FindWidget("scroll_amount");
  return amount ? amount->m_Value : 0;
}

int16_t cDiplomacyMenu::OnClick(int32_t source, int16_t, int16_t) {
  DropStaleList();
  if (source >= kFirstOptionId && source < kFirstOptionId + kOptionCount) {
    const int index = source - kFirstOptionId;
    // DropStaleList may just have emptied the list while the option buttons are still on screen.
    if (index >= static_cast<int>(m_offered.size())) return 0;
    m_selected = index;
    m_action = m_offered[static_cast<size_t>(index)].action;
    ShowCost();
    EvaluateSelection();
  } else if (source == kOkId) {
    // The request must precede Close, which resets m_site; FindSite would then fall back to the
    // map selection and could name another building.
    if (m_action) RequestDiplomaticAction(LocalSide(), FindSite(), Amount(), m_mode == kAmbassadors, m_action);
    Close();
  } else if (source == kInfoId) {
    if (cDiplomacyInfo* info = cDiplomacyInfo::GetInstance()) info->Open(-1, -1);
  } else if (source == kCloseId) {
    Close();
  }
  return 0;
}

int16_t cDiplomacyMenu::OnScroll(int32_t, int32_t) {
  DropStaleList();
  EvaluateSelection();
  return 0;
}

int16_t cDiplomacyMenu::OnTimer(uint32_t) {
  DropStaleList();
  // Refresh runs on every 21st event. In between, the bar below is drawn from the last fraction
  // read, so it moves in steps.
  if (m_timerEvents >= 20) {
    m_timerEvents = 0;
    Refresh();
  } else {
    ++m_timerEvents;
  }
  cWindow* bar = FindWidget("icon_cd");
  if (!bar) return 0;
  if (m_ready) {
    HideWidget(this, "icon_cd");
    return 0;
  }
  EnableWidget(this, "icon_cd");
  // The bar shrinks from the left as the cooldown runs out.
  const int16_t k = static_cast<int16_t>((1.0f - m_cooldownFraction) * 64.0f);
  // With a quarter of the cooldown left, k is 48: the bar starts at 488 and is 16 wide. Position
  // and width change by the same k, which keeps the right edge at 504.
  bar->SetPos(static_cast<int16_t>(440 + k), 112);
  bar->SetSize(static_cast<int16_t>(64 - k), 64);
  return 0;
}

int16_t cDiplomacyMenu::OnHover(int32_t source, int16_t x, int16_t y, int16_t value) {
  DropStaleList();
  if (source < kFirstOptionId || source >= kFirstOptionId + kOptionCount) return 0;
  if (!value) {
    // Clearing the flag hands the message line back to Refresh.
    m_tooltipShown = 0;
    m_tooltip.clear();
    cPopupHelp::HideFor(nullptr);
    return 0;
  }
  const int index = source - kFirstOptionId;
  if (!FindSite() || index >= static_cast<int>(m_offered.size())) return 0;
  ShowTooltip(index);
  cPopupHelp::ShowTextAt(nullptr, m_tooltip.c_str(), x, y);
  return 0;
}

// Builds the text for an option the pointer is over, which need not be the selected one: first
// readiness or what is lacking, then the name and the cost lines. The index must be within
// m_offered, as OnHover checks.
void cDiplomacyMenu::ShowTooltip(int index) {
  const cDiplomaticAction* action = m_offered[static_cast<size_t>(index)].action;
  const bool mortal = LocalIsMortal();
  const cGameSide* side = LocalRecord();
  const cResourceAmounts cost = action->GetCost(mortal);
  const bool enoughAgents = AgentsHere(FindSite(), action->m_flags) >= action->NumAmbassadorsRequired;
  const CostPart(&parts)[3] = mortal ? kMortalParts : kDemonParts;
  bool enough[3];
  const char* lacking[3] = {"", "", ""};
  int missing = 0;
  for (int i = 0; i < 3; ++i) {
    // Without a side record every part counts as lacking.
    enough[i] = side && side->m_resources.m_amount[parts[i].resource] >= cost.m_amount[parts[i].resource];
    // Names are packed to the front, so missing is both the next free slot and the number of
    // names. Lacking gold and reputation gives 2, the text [DONTHAVEENOUGH2] and an empty third
    // slot.
    if (!enough[i]) lacking[missing++] = Text(parts[i].name);
  }
  const bool diplomacy = (action->m_flags & Flag_Diplomacy) != 0;
  std::string text;
  if (m_ready && missing == 0 && enoughAgents) {
    const char* ready = Text(diplomacy ? "[AMB_READY]" : "[SPY_READY]");
    text += std::string(ready) + "\n";
    SetWidgetText(this, "str_msg", ready);
  } else {
    // A running cooldown keeps its message; if nothing else is lacking, the tooltip then holds
    // just the name and costs.
    if (m_ready) SetWidgetText(this, "str_msg", "");
    if (missing > 0) {
      static const char* const kLacking[4] = {"[DONTHAVEENOUGH0]", "[DONTHAVEENOUGH1]", "[DONTHAVEENOUGH2]",
                                              "[DONTHAVEENOUGH3]"};
      text += Filled(kLacking[missing], {lacking[0], lacking[1], lacking[2]}) + "\n";
    }
    if (!enoughAgents) {
      const char* agent = Text(diplomacy ? "[AMB_S]" : (action->m_flags & Flag_Espionage) != 0 ? "[SPY_S]" : "[SUC_S]");
      text += Filled("[MIN_MANPOWER]", {action->NumAmbassadorsRequired, agent}) + "\n";
      text += Filled("[DONTHAVEENOUGH1]", {agent}) + "\n";
    }
  }
  text += "\n" + std::string(action->Name.GetText()) + Text("[DIPACT_ATTEMPT_COST]") + "\n\n";
  // The lines follow the action's class, whatever the local side's race.
  const bool mortalLines = (action->m_flags & (Flag_Diplomacy | Flag_Espionage)) != 0;
  const CostPart(&lines)[3] = mortalLines ? kMortalParts : kDemonParts;
  for (int i = 0; i < 3; ++i) {
    const int32_t amount = static_cast<int32_t>(cost.m_amount[lines[i].resource]);
    // Parts that come to less than one whole unit get no line.
    if (amount <= 0) continue;
    // Compared before rounding: a cost of 200 against a stock of 150 adds the [INSUFF] text to
    // that line.
    const bool short_ = side && side->m_resources.m_amount[lines[i].resource] < cost.m_amount[lines[i].resource];
    text += FormatText(lines[i].line, {amount}) + (short_ ? Text("[INSUFF]") : "") + "\n";
  }
  m_tooltip = text;
  // From here until the pointer leaves or the screen closes or reopens, Refresh leaves the ready
  // message to the tooltip.
  m_tooltipShown = 1;
}

// Screens never created are passed over. The others close through their own Close, so the
// diplomacy screen also takes down its tooltip and forgets its site.
void CloseDiplomacyScreens() {
  cVorlMenu* screens[] = {cDiplomacyMenu::HasInstance() ? cDiplomacyMenu::GetInstance() : nullptr,
                          cDiplomaticSettingsMenu::HasInstance() ? cDiplomaticSettingsMenu::GetInstance() : nullptr,
                          cDiplomacyInfo::HasInstance() ? cDiplomacyInfo::GetInstance() : nullptr,
                          cDiplomacyActionNotify::HasInstance() ? cDiplomacyActionNotify::GetInstance() : nullptr};
  for (cVorlMenu* screen : screens)
    if (screen && screen->m_Open) screen->Close();
}
