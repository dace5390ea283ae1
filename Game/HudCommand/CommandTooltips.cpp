/*
 * Turns a hovered command button into the lines of a tooltip and hands them to the shared popup. A
 * hover callback passes its command to Show, which builds the lines with BuildTooltip from the
 * present selection and lays them out with ShowTooltipLines. Three static variables remember the
 * lines, the button and the command on show, so a repeated entering call costs nothing and a
 * leaving call hides just its own tooltip. HideTooltip resets all three, and until that happens
 * the same button keeps the lines it was first given. Selections that do not fit a command yield
 * an empty or title-only tooltip.
 */
#include "Game/HudCommand/CommandTooltips.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Framework/Text/cVorlCursor.h"
#include "Framework/Text/TextFormat.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cPromotionSet.h"
#include "Game/GameData/cUpgradeRule.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"

namespace command {

namespace {

// Limits the resources that CostItems adds after gold and stone. ShowTooltipLines has room for
// three cost parts as well, so raising this alone would list items that are never drawn.
constexpr int kMaxCostItems = 3;

// Indexed by upgrade action minus one, so the order of the rows must follow the action values. The
// last two rows share a title and differ in their query and help.
const UpgradeTexts kUpgradeTexts[] = {
    {"[FORTIFY]", "[FORTIFY_QUERY]", "[FORTIFY_HELP]"},
    {"[INFEST]", "[INFEST_QUERY]", "[INFEST_HELP]"},
    {"[RAZE]", "[RAZE_QUERY]", "[RAZE_HELP]"},
    {"[POPULATE]", "[POPULATE_QUERY]", "[POPULATE_HELP]"},
    {"[CONVERT]", "[CONVERT_QUERY]", "[CONVERT_HELP]"},
    {"[UPGRADE]", "[UPGRADE_QUERY]", "[UPGRADE_HELP]"},
    {"[UPGRADE]", "[UPGRADE_P_QUERY]", "[UPGRADE_P_HELP]"},
};

// The choice's buttons and the armies' destroy button share a command type with another
// button: kinds of their own keep their tooltips apart.
constexpr int32_t kUpgradeChoice = 100, kDestroyArmies = 101;

// The lines last built by Show. ShownTooltip hands out a reference to this very object.
Tooltip s_shown;
// The button whose tooltip is up: the toolkit repeats the entering call on every pass over a
// button, and the lines are built once per entering.
int16_t s_hoverId = -1;
// Compared together with the id: a child that comes back under another command gets new lines
// although its id is the same.
int32_t s_hoverCommand = -1;

// Keeps the tag beside the translated text, so a line can be identified whatever the language.
TooltipLine Line(const char* tag, bool bold = false) {
  TooltipLine line;
  line.tag = tag;
  line.text = frontend::Text(tag);
  line.bold = bold;
  return line;
}

// A translated text used as a format: only the value given may be read, of its kind.
TooltipLine Formatted(const char* tag, FormatValue value) {
  TooltipLine line;
  line.tag = tag;
  char out[512];
  // A translation whose places do not take the one value shows no line rather than a wrong one.
  FormatFigure(frontend::Text(tag), &value, 1, out, sizeof out);
  line.text = out;
  return line;
}

// The text is the amounts joined by spaces, so items of 300 and 50 give "300 50". ShowTooltipLines
// draws from the items instead whenever there are some. The tag stays empty, since no translated
// text is involved.
TooltipLine CostLine(std::vector<CostItem> items) {
  TooltipLine line;
  line.bold = true;
  for (const CostItem& item : items) {
    if (!line.text.empty()) line.text += ' ';
    line.text += std::to_string(item.amount);
  }
  // Must follow the loop, which still reads the items that are moved away here.
  line.costs = std::move(items);
  return line;
}

// Tags such as "[ATT%d_TITLE]" are ours: the number is put in before the lookup.
TooltipLine NumberedLine(const char* pattern, int32_t number, bool bold = false) {
  char tag[48];
  // The pattern must hold exactly one %d: "[ATT%d_TITLE]" with 2 becomes "[ATT2_TITLE]". A tag
  // longer than 47 characters would be cut and then looked up in its cut form.
  std::snprintf(tag, sizeof tag, pattern, static_cast<int>(number));
  return Line(tag, bold);
}

cCommandPanel* TooltipPanel() { return cCommandPanel::HasInstance() ? cCommandPanel::GetInstance() : nullptr; }

// CostItems uses the same two icon numbers but picks them by race number, so a change of icons has
// to be made in both places.
int16_t ReputationIcon() { return static_cast<int16_t>(LocalIsDemon() ? 8 : 1); }

// Fractions are dropped, so 12.9 shows as 12, and a zero or negative cost shows as 0.
int32_t ReputationAmount(const cResourceAmounts& cost) {
  const float amount = cost.m_amount[cResourceAmounts::REPUTATION];
  return amount > 0.0f ? static_cast<int32_t>(amount) : 0;
}

// Null when there is no object manager; PromoteTooltip then treats the army as one without a next
// level.
const cPromotionSet* PromotionSetOf(const cArmy& type) {
  return cActiveObjectManager::HasInstance() ? cActiveObjectManager::GetInstance()->GetPromotionSet(type.m_promotionSet)
                                             : nullptr;
}

// Has two forms: for a single army its own next level and cost, for several the sum over those
// that can be promoted. The title is the same in both.
Tooltip PromoteTooltip() {
  Tooltip lines{Line("[M_PROMOTE_SELECTED_HELP]", true)};
  if (SelectedCount() < 2) {
    cMapObjectActiveInstance* selected = cSelectionManager::GetSelectedObject();
    // With nothing selected, or something other than an army, only the title shows. The kind test
    // is also what makes the cast below valid.
    if (!selected || selected->m_activeKind != KIND_ARMY) return lines;
    const cArmyInstance& army = static_cast<const cArmyInstance&>(*selected);
    const cArmy* type = army.ArmyType();
    const cPromotionSet* set = type ? PromotionSetOf(*type) : nullptr;
    const cResourceAmounts* next = set ? set->GetLevelEntry(army.m_stats.m_level) : nullptr;
    // A missing type, promotion set or level entry all end here. Past this test a non-null entry
    // implies a non-null type, which is why the next branch reads type without testing it.
    if (!next) {
      lines.push_back(Formatted("[M_PROMOTE4_HELP]", FormatValue::Int(army.m_stats.m_level)));
    } else if (!type->m_canPromote) {
      lines.push_back(Line("[M_PROMOTE5_HELP]"));
    } else {
      lines.push_back(CostLine({{ReputationIcon(), ReputationAmount(*next)}}));
      // Names the level the army would reach: an army at level 2 is shown 3. The line is left out
      // while promotion is not enabled, but the cost stays.
      if (PromoteEnabled()) lines.push_back(Formatted("[M_PROMOTE3_HELP]", FormatValue::Int(army.m_stats.m_level + 1)));
    }
    return lines;
  }
  cResourceAmounts sum;
  bool any = false, affordable = false, promotable = false;
  // Every army with a promotion cost goes into the sum, while one affordable army is enough to
  // show it. With costs of 50 and 80 and means for only the first, the line still reads 130.
  ForEachSelectedArmy([&](cArmyInstance* army) {
    const cArmy* type = army->ArmyType();
    if (!type || !type->m_canPromote) return;
    promotable = true;
    cResourceAmounts cost;
    // An army without a promotion cost adds nothing to the sum and does not count as affordable.
    if (!army->GetPromotionCost(&cost)) return;
    any = true;
    sum = sum + cost;
    affordable = affordable || LocalCanAfford(cost);
  });
  if (any && affordable && promotable) {
    lines.push_back(CostLine({{ReputationIcon(), ReputationAmount(sum)}}));
    lines.push_back(Line("[M_MULTI_PROMOTE_HELP]"));
  } else {
    lines.push_back(Line("[M_MULTI_PROMOTE2_HELP]"));
  }
  return lines;
}

// The one-rule form of the upgrade tooltip, also the choice's; with `producing` the line about a
// running production may follow.
Tooltip OneRuleTooltip(const cUpgradeRule& rule, const TooltipLine& help, bool producing) {
  // Not tested for null here: both callers return the cannot-upgrade lines first when the action
  // has no texts.
  const UpgradeTexts* texts = UpgradeTextsOf(rule.action);
  std::vector<CostItem> items = CostItems(rule.cost);
  // Taken before the items are moved into the cost line on the next statement.
  const size_t count = items.size();
  Tooltip lines{Line(texts->title, true), CostLine(std::move(items)), help};
  // With no cost item or just one, the tooltip ends at title, cost and help, with neither the
  // shortage nor the production line.
  if (count < 2) return lines;
  // A shortage takes precedence over a running production, so at most one of the two lines is
  // added.
  if (!LocalCanAfford(rule.cost)) {
    const cGameSide* side = cGameScenarioData::SideInGame(LocalSide());
    // Without a side the index is -1, for which MissingResourceTag gives an empty tag. An empty
    // tag is not looked up; the line is then formatted with an empty name.
    const int missing = side ? side->m_resources.GetShortfall(rule.cost) : -1;
    const char* name = MissingResourceTag(missing);
    lines.push_back(Formatted("[INS_RESOURCE]", FormatValue::Text(*name ? frontend::Text(name) : "")));
  } else if (producing) {
    lines.push_back(Line("[NO_UPGRADE_PRODUCING]"));
  }
  return lines;
}

// Shown when the building may not upgrade or the rule's action has no entry in the text table.
Tooltip CannotUpgrade() { return {Line("[UPGRADE]", true), Line("[CANT_UPGRADE]")}; }

// A single rule gets the full tooltip with its cost. Several rules get only title and help,
// because each choice button then shows the cost of its own rule.
Tooltip UpgradeTooltip() {
  const cBuildingInstance* building = SelectedBuilding();
  if (!building) return {};
  const std::vector<const cUpgradeRule*> rules = UpgradeRules(*building);
  if (rules.empty()) return {};
  // With several rules the first one's action decides title and help for all of them. The empty
  // list was turned away above, so this index is valid.
  const cUpgradeRule& first = *rules[0];
  const UpgradeTexts* texts = UpgradeTextsOf(first.action);
  if (!building->m_canUpgrade || !texts) return CannotUpgrade();
  const bool producing = building->m_production.m_active != 0;
  if (rules.size() == 1) return OneRuleTooltip(first, Line(texts->help), producing);
  Tooltip lines{Line(texts->title, true), Line(texts->help)};
  if (producing) lines.push_back(Line("[NO_UPGRADE_PRODUCING]"));
  return lines;
}

Tooltip UpgradeChoiceTooltip(int position) {
  const cBuildingInstance* building = SelectedBuilding();
  if (!building) return {};
  const std::vector<const cUpgradeRule*> rules = UpgradeRules(*building);
  // The rules are gathered anew on each call, so the position is checked against the present list:
  // with three rules only 0 to 2 pass.
  if (position < 0 || position >= static_cast<int>(rules.size())) return {};
  const cUpgradeRule& rule = *rules[static_cast<size_t>(position)];
  const UpgradeTexts* texts = UpgradeTextsOf(rule.action);
  if (!texts) return CannotUpgrade();
  TooltipLine help = Line(texts->help);
  // Only these two actions name what the building turns into, and only by the first target. Other
  // actions keep their plain help.
  const bool named = (rule.action == UPGRADE_FORTIFY || rule.action == UPGRADE_INFEST) && rule.targetCount > 0;
  const cMapObject* target =
      named && cActiveObjectManager::HasInstance()
          ? cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(rule.targets[0]))
          : nullptr;
  if (target) {
    // Our own format joins the two translated texts: neither is used as a format.
    char joined[512];
    // Gives "help (target name)", cut at 511 characters.
    std::snprintf(joined, sizeof joined, "%s (%s)", help.text.c_str(), frontend::Text(target->m_text.GetText()));
    help.text = joined;
  }
  // Passes false for the production line, so a choice button never mentions a running production.
  return OneRuleTooltip(rule, help, false);
}

// Works on the local side's own building only; for any other selection there are no lines.
Tooltip RepairTooltip() {
  const cBuildingInstance* building = OwnSelectedBuilding();
  if (!building) return {};
  Tooltip lines{Line("[REPAIR]", true)};
  if (!building->m_complete) return lines;
  // The order matters: a running repair is reported first, then an undamaged building, and only
  // then the offer to start. A damaged building that is not repairable shows the title alone.
  if (building->m_repairing)
    lines.push_back(Line("[BEING_REPAIRED]"));
  else if (!IsDamaged(*building))
    lines.push_back(Line("[NOT_DAMAGED]"));
  else if (building->m_repairable)
    lines.push_back(Line("[REPAIR_START]"));
  return lines;
}

// The building's side counts as mortal: a neutral city, village or site, or a mortal race.
bool BuildingSideMortal(const cBuildingInstance& building) {
  const int32_t kind = building.m_kind;
  if (building.m_side == 8) return kind == BK_CITY || kind == BK_VILLAGE || kind == BK_SITE;
  // A side that is not in the game counts as not mortal.
  const cGameSide* side = cGameScenarioData::SideInGame(building.m_side);
  return side && side->m_race == 0;
}

// The second line of an agents' tooltip, by the building's side and kind and the agents there.
struct AgentTexts {
  // These members hold text tags, which are looked up when AgentTooltip builds its lines.
  const char* title;
  const char* notMortal;   // the building's side is not mortal...
  bool notMortalLairOnly;  // ...and, when set, the building is a lair
  const char* noAgents;    // a city or village without the local side's agents
  const char* agents;      // with n of them, formatted with n
  const char* other;       // any other building
};
// With the lair flag off, every building of a side that is not mortal gets the notMortal line.
const AgentTexts kAmbassadors = {"[DIPLOMACY]",
                                 "[DIPLOMACY_HELP_HUMAN2]",
                                 false,
                                 "[DIPLOMACY_HELP_HUMAN0]",
                                 "[DIPLOMACY_HELP_HUMAN1]",
                                 "[DIPLOMACY_HELP_HUMAN3]"};
// With the lair flag on, a non-mortal side's city still goes on to the lines about agents, and
// only its lair gets the notMortal line.
const AgentTexts kSpies = {"[ESPIONAGE]",
                           "[ESPIONAGE_HELP_HUMAN3]",
                           true,
                           "[ESPIONAGE_HELP_HUMAN0]",
                           "[ESPIONAGE_HELP_HUMAN2]",
                           "[ESPIONAGE_HELP_HUMAN4]"};
const AgentTexts kSuccubi = {"[ESPIONAGE_DEMON]",       "[ESPIONAGE_HELP_DEMON2]", true,
                             "[ESPIONAGE_HELP_DEMON0]", "[ESPIONAGE_HELP_DEMON1]", "[ESPIONAGE_HELP_DEMON3]"};

// The checks run from general to particular: an allied side, then a local race without diplomacy,
// then the building's side and kind, and last the number of agents.
Tooltip AgentTooltip(bool diplomacy) {
  const cBuildingInstance* building = SelectedBuilding();
  const int16_t local = LocalSide();
  // The local side indexes the per-side agent counts below, so anything outside 0 to 7 must leave
  // here.
  if (!building || local < 0 || local > 7) return {};
  const cGameScenarioData* game = cGameScenarioData::InGame();
  const bool allied = game && game->AreAllied(local, building->m_side);
  if (allied) return {Line("[DIPLOMACY]", true), Line(diplomacy ? "[NO_DIP_TEAM]" : "[NO_ESP_TEAM]")};
  const bool localMortal = LocalRace() == 0;
  // Past this line diplomacy implies a mortal local race, so the ambassador texts and count below
  // need no further race test.
  if (diplomacy && !localMortal) return {Line("[DIPLOMACY]", true), Line("[DIPLOMACY_HELP_DEMON0]")};
  const AgentTexts& texts = diplomacy ? kAmbassadors : localMortal ? kSpies : kSuccubi;
  const int32_t n = diplomacy     ? building->m_ambassadorsInside[local]
                    : localMortal ? building->m_spiesInside[local]
                                  : building->m_succubiInside[local];
  const bool town = building->m_kind == BK_CITY || building->m_kind == BK_VILLAGE;
  Tooltip lines{Line(texts.title, true)};
  // For spies at a non-mortal side's city the lair test fails and the town branch applies: no
  // agents gives the noAgents text, two give the agents text formatted with 2.
  if (!BuildingSideMortal(*building) && (!texts.notMortalLairOnly || building->m_kind == BK_LAIR))
    lines.push_back(Line(texts.notMortal));
  else if (town)
    lines.push_back(n == 0 ? Line(texts.noAgents) : Formatted(texts.agents, FormatValue::Int(n)));
  else
    lines.push_back(Line(texts.other));
  return lines;
}

// The spell is the one the panel holds now; without a panel or a matching spell there are no
// lines.
Tooltip SpellTooltip() {
  const cCommandPanel* panel = TooltipPanel();
  const cSpellDefinition* spell = panel ? SpellManager::GetInstance()->GetSpell(panel->m_spellId) : nullptr;
  if (!spell) return {};
  // A null text is replaced by an empty one because Line stores the tag in a std::string, which
  // cannot be built from null.
  return {Line(spell->Text.GetText() ? spell->Text.GetText() : "", true),
          Line(spell->Description.GetText() ? spell->Description.GetText() : "")};
}

// One own army that its owner may not destroy changes the help for the whole selection. Armies of
// other sides are passed over, so they never cause the refusal text.
Tooltip DestroyArmiesTooltip() {
  bool all = true;
  const int16_t side = LocalSide();
  ForEachSelectedArmy([&](cArmyInstance* army) {
    if (army->m_side == side && !army->m_destructibleByOwner) all = false;
  });
  return {Line("[DESTROYARMY]", true), Line(all ? "[DESTROYARMY_HELP]" : "[CANNOT_DESTROYARMY_HELP]")};
}

// The tooltip's lines for the panel: at most eight, a cost line of two or three items in second
// place side by side, any other cost line as its first item's icon and amount.
}  // namespace

// Flattens the lines into fixed arrays, because the popup takes each line as separate icon, text
// and bold arguments. The local strings own the characters passed on, so they have to live until
// the popup call is done.
void ShowTooltipLines(cFloatingObject* owner, const Tooltip& lines, int16_t x, int16_t y) {
  cPopupHelp::ShowFor(owner);
  cPopupHelp* tip = cPopupHelp::GetInstance();
  // Lines beyond the limit are dropped. The calls below name entries 0 to 7 directly, so kLines
  // must not fall below eight.
  const int32_t count = static_cast<int32_t>(std::min<size_t>(lines.size(), cPopupHelp::kLines));
  std::string texts[cPopupHelp::kLines], costTexts[3];
  int32_t icons[cPopupHelp::kLines] = {}, costIcons[3] = {};
  uint8_t bold[cPopupHelp::kLines] = {};
  size_t costParts = 0;
  for (int32_t i = 0; i < count; ++i) {
    const TooltipLine& line = lines[static_cast<size_t>(i)];
    bold[i] = line.bold ? 1 : 0;
    texts[i] = line.text;
    if (line.costs.empty()) continue;
    // Gold 300 and stone 50 in second place give two cost parts with icons 3 and 4 and the texts
    // "300" and "50". The popup call for two costs then takes these in place of icon and text 1.
    if (i == 1 && line.costs.size() >= 2) {
      costParts = std::min<size_t>(line.costs.size(), 3);
      for (size_t c = 0; c < costParts; ++c) {
        costIcons[c] = line.costs[c].icon;
        costTexts[c] = std::to_string(line.costs[c].amount);
      }
    } else {
      // Replaces the joined amounts with the first one, since a line of this form has a single
      // icon.
      icons[i] = line.costs[0].icon;
      texts[i] = std::to_string(line.costs[0].amount);
    }
  }
  // Places past the last line get null rather than an empty string, which keeps a missing line
  // distinct from a blank one.
  const auto t = [&](int32_t i) { return i < count ? texts[i].c_str() : nullptr; };
  if (costParts == 2)
    tip->SetLinesTwoCosts(count, icons[0], t(0), bold[0], costIcons[0], costTexts[0].c_str(), costIcons[1],
                          costTexts[1].c_str(), bold[1], icons[2], t(2), bold[2], icons[3], t(3), bold[3], icons[4],
                          t(4), bold[4], icons[5], t(5), bold[5], icons[6], t(6), bold[6], icons[7], t(7), bold[7]);
  else if (costParts == 3)
    tip->SetLinesThreeCosts(count, icons[0], t(0), bold[0], costIcons[0], costTexts[0].c_str(), costIcons[1],
                            costTexts[1].c_str(), costIcons[2], costTexts[2].c_str(), bold[1], icons[2], t(2), bold[2],
                            icons[3], t(3), bold[3], icons[4], t(4), bold[4], icons[5], t(5), bold[5], icons[6], t(6),
                            bold[6], icons[7], t(7), bold[7]);
  else
    tip->SetLines(count, icons[0], t(0), bold[0], icons[1], t(1), bold[1], icons[2], t(2), bold[2], icons[3], t(3),
                  bold[3], icons[4], t(4), bold[4], icons[5], t(5), bold[5], icons[6], t(6), bold[6], icons[7], t(7),
                  bold[7]);
  const int16_t point[2] = {x, y};
  tip->SetAnchor(point);
}

namespace {

// Entering builds and shows; leaving hides only if the button is still the one on show. If the
// pointer enters button 6 before the leaving call of button 5 arrives, that late call does not
// take down the tooltip of 6.
void Show(int32_t command, int16_t id, int32_t entered) {
  if (!entered) {
    if (id == s_hoverId) HideTooltip();
    return;
  }
  // A change of selection under a resting pointer therefore does not alter the lines; HideTooltip
  // has to run first.
  if (id == s_hoverId && command == s_hoverCommand) return;
  const cCommandPanel* panel = TooltipPanel();
  // Only the upgrade choice uses the position; other commands ignore it.
  const int position = panel ? panel->PositionOfChild(id) : 0;
  s_shown = BuildTooltip(command, position);
  // Recorded even when no lines were built, so repeated calls over such a button do not build
  // again.
  s_hoverId = id;
  s_hoverCommand = command;
  int16_t x = 0, y = 0;
  GetMousePositionXY(&x, &y);
  ShowTooltipLines(TooltipPanel(), s_shown, x, y);
}

}  // namespace

const UpgradeTexts* UpgradeTextsOf(int32_t action) {
  // Action 1 reads row 0 and action 7 row 6. The range test comes first because 0 would point
  // before the table.
  return action >= UPGRADE_FORTIFY && action <= UPGRADE_LEVELUP_PORTAL ? &kUpgradeTexts[action - 1] : nullptr;
}

// The order of the add calls is the order on screen and decides what is left out. Gold, stone,
// reputation and blood together list the first three and drop blood.
std::vector<CostItem> CostItems(const cResourceAmounts& cost) {
  std::vector<CostItem> items;
  const auto add = [&](int resource, int16_t icon, bool always) {
    const float amount = cost.m_amount[resource];
    // Any positive amount passes, so a cost of 0.5 is listed as 0. The check of the count comes
    // before each optional item, which keeps the list at three or fewer.
    if (amount > 0.0f && (always || items.size() < static_cast<size_t>(kMaxCostItems)))
      items.push_back({icon, static_cast<int32_t>(amount)});
  };
  add(cResourceAmounts::GOLD, 3, true);
  add(cResourceAmounts::STONE, 4, true);
  add(cResourceAmounts::REPUTATION, static_cast<int16_t>(LocalRace() == 0 ? 1 : 8), false);
  add(cResourceAmounts::BLOOD, 2, false);
  add(cResourceAmounts::SOULS, 6, false);
  add(cResourceAmounts::FOOD, 5, false);
  return items;
}

// The shortfall index -1, used when the side is unknown, also falls through to the empty tag.
const char* MissingResourceTag(int resource) {
  switch (resource) {
    case cResourceAmounts::GOLD: return "[GOLD_S]";
    case cResourceAmounts::FOOD: return "[FOOD_S]";
    case cResourceAmounts::BLOOD: return "[BLOOD_S]";
    case cResourceAmounts::STONE: return "[STONE_S]";
    case cResourceAmounts::REPUTATION: return LocalIsDemon() ? "[FEAR_S]" : "[REPUTATION_S]";
    default: return "";
  }
}

// Reads the selection and the panel at the time of the call and changes neither. A command without
// a case gives no lines.
Tooltip BuildTooltip(int32_t command, int position) {
  const cCommandPanel* panel = TooltipPanel();
  switch (command) {
    case CMD_DESTROY:
    case CMD_DESTROY_PORTAL: {
      const cBuildingInstance* building = SelectedBuilding();
      // No selected building counts as one that cannot be destroyed.
      const bool can = building && building->m_destructibleByOwner;
      return {Line("[DESTROYBUILDING]", true), Line(can ? "[DESTROYBUILDING_HELP]" : "[CANNOT_DESTROYBUILDING_HELP]")};
    }
    case CMD_ATTITUDE: {
      const int32_t attitude = panel ? panel->m_commonAttitude : -1;
      // A negative value, also used when there is no panel, selects the general texts instead of
      // those of one attitude.
      if (attitude < 0) return {Line("[ATTM_TITLE]", true), Line("[ATTM_DESC0]"), Line("[ATTM_DESC1]")};
      return {NumberedLine("[ATT%d_TITLE]", attitude, true), NumberedLine("[ATT%d_DESC0]", attitude),
              NumberedLine("[ATT%d_DESC1]", attitude)};
    }
    case CMD_COMBAT_MODE: {
      const int32_t mode = panel ? panel->m_commonCombatMode : -1;
      if (mode < 0) return {Line("[CBTM_TITLE]", true), Line("[CBTM_DESC0]"), Line("[CBTM_DESC1]")};
      // The texts are numbered by the order the modes are shown in, not by their values.
      const int32_t shown = mode == 0 ? 2 : mode == 1 ? 0 : mode == 2 ? 1 : mode;
      // Mode 1 shows "[CBT0_TITLE]", mode 2 "[CBT1_TITLE]" and mode 0 "[CBT2_TITLE]"; from 3 on
      // the number is the mode itself.
      return {NumberedLine("[CBT%d_TITLE]", shown, true), NumberedLine("[CBT%d_DESC0]", shown),
              NumberedLine("[CBT%d_DESC1]", shown)};
    }
    case CMD_PROTECT: return {Line("[PROTECT_TITLE]", true), Line("[PROTECT_DESC]")};
    case CMD_STOP: return {Line("[STOPMOVE_TITLE]", true), Line("[STOPMOVE_DESC]")};
    case CMD_ARMY_RALLY:
    case CMD_BUILDING_RALLY: return {Line("[RALLY_TITLE]", true), Line("[RALLY_DESC]"), Line("[RALLY_DESC1]")};
    case CMD_DEMONSTONE: {
      const int16_t side = LocalSide();
      // As the resource bar's spells: a network player may ask with no demonstone table yet.
      const int32_t essence = cDemonstoneManager::HasInstance() && side >= 0 && side < 8
                                  ? cDemonstoneManager::GetInstance()->GetEssence(side)
                                  : 0;
      return {Line("[DEMONSTONE_SPELLS]", true), Formatted("[DEMONSTONE_HELP]", FormatValue::Int(essence))};
    }
    case CMD_BACK: return {Line("[BACK]", true)};
    case CMD_SPELL: return SpellTooltip();
    case CMD_REPAIR: return RepairTooltip();
    case CMD_PROMOTE: return PromoteTooltip();
    case CMD_UPGRADE: return UpgradeTooltip();
    case kUpgradeChoice: return UpgradeChoiceTooltip(position);
    case kDestroyArmies: return DestroyArmiesTooltip();
    case CMD_DIPLOMACY: return AgentTooltip(true);
    case CMD_ESPIONAGE: return AgentTooltip(false);
    default: return {};
  }
}

// The reference follows every later Show and HideTooltip, so a caller that wants to keep the lines
// must copy them.
const Tooltip& ShownTooltip() { return s_shown; }

void HideTooltip() {
  // Either sign is enough: a tooltip with no lines still has its button recorded. When nothing was
  // up, the popup is left alone.
  if (s_hoverId != -1 || !s_shown.empty()) cPopupHelp::HideFor(TooltipPanel());
  s_shown.clear();
  // Forgetting the button and command makes the next entering call build afresh, even over the
  // same button.
  s_hoverId = -1;
  s_hoverCommand = -1;
}

// The callbacks carry only a child index and the entered flag, so each command needs a function of
// its own to supply its number.
void OnDestroyBuildingHover(int16_t id, int32_t entered) { Show(CMD_DESTROY, id, entered); }
void OnUpgradeHover(int16_t id, int32_t entered) { Show(CMD_UPGRADE, id, entered); }
// Passes the private choice kind, so Show finds the rule from the child's position rather than
// showing the general upgrade tooltip.
void OnUpgradeChoiceHover(int16_t id, int32_t entered) { Show(kUpgradeChoice, id, entered); }
void OnBackHover(int16_t id, int32_t entered) { Show(CMD_BACK, id, entered); }
void OnRepairHover(int16_t id, int32_t entered) { Show(CMD_REPAIR, id, entered); }
void OnPromoteHover(int16_t id, int32_t entered) { Show(CMD_PROMOTE, id, entered); }
void OnAttitudeHover(int16_t id, int32_t entered) { Show(CMD_ATTITUDE, id, entered); }
void OnProtectHover(int16_t id, int32_t entered) { Show(CMD_PROTECT, id, entered); }
void OnStopHover(int16_t id, int32_t entered) { Show(CMD_STOP, id, entered); }
// Serves either rally button equally well, since BuildTooltip gives the same lines for armies and
// buildings.
void OnRallyHover(int16_t id, int32_t entered) { Show(CMD_ARMY_RALLY, id, entered); }
void OnCombatModeHover(int16_t id, int32_t entered) { Show(CMD_COMBAT_MODE, id, entered); }
void OnDemonstoneHover(int16_t id, int32_t entered) { Show(CMD_DEMONSTONE, id, entered); }
void OnDiplomacyHover(int16_t id, int32_t entered) { Show(CMD_DIPLOMACY, id, entered); }
void OnEspionageHover(int16_t id, int32_t entered) { Show(CMD_ESPIONAGE, id, entered); }
void OnSpellHover(int16_t id, int32_t entered) { Show(CMD_SPELL, id, entered); }

// Uses the private kind so that the lines speak of armies, not of the selected building.
void OnDestroyArmiesHover(int16_t id, int32_t entered) { Show(kDestroyArmies, id, entered); }

}  // namespace command
