// The info panel's pages below its common part: an army's combat rows, conditions, morale and
// rank; a building's population, combat rows and description by its kind, race and owner; the
// description alone for demon stones, strategic points and chests. They run every frame while
// the object is shown, so a text is assigned and an image set only when it changes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Framework/Text/TextFormat.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cPromotionSet.h"
#include "Game/GameData/cSite.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cListManager.h"
#include "Game/Objects/cSiteInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cSide.h"

namespace {

constexpr int16_t kPageValueFont = 10;
constexpr int32_t kPageCentreBoth = 0x14, kPageVCentre = 0x10;
// The rows each layout shows, as bits of the eight stat rows. The upper rows 0, 1, 4 and 5
// stand under the name line and the condition icons, so no page uses them: the lair's four
// values take both columns of the frame's rows, as the army's do.
constexpr uint8_t kArmyRows = 0xcc, kBuildingRows = 0x0c, kLairRows = 0xcc;
constexpr int16_t kArmyShift = -10, kBuildingShift = -20;
constexpr int16_t kPopulationBesideRowsX = 207, kPopulationBesideRowsWidth = 118;
// A commander nearer than these cells gives the army the first, second or third distance help.
constexpr float kNear = 20.0f, kMiddle = 50.0f, kFar = 120.0f;
const char* const kGreaterPromotion = "standard_greater_levelup";
const int16_t kSiteFarm = 0, kSiteMine = 1;

// One condition: its icon's source x, its tooltip's tag and its hover callback (none for the
// effects and the life span, whose icons explain themselves).
struct Condition {
  int16_t x;
  const char* tip;
  FloatingHoverCallback hover;
};

const Condition kHighGround{879, "[AMBUSH_HELP]", cInfoPanel::OnHighGroundHover};
const Condition kCover{869, "[INCOVER_HELP]", cInfoPanel::OnCoverHover};
const Condition kHunger{849, "[HUNGER_HELP]", cInfoPanel::OnHungerHover};
const Condition kAmbush{889, "[AMBUSH_HELP]", cInfoPanel::OnAmbushHover};
const Condition kLifeSpan{899, nullptr, nullptr};
const struct {
  const char* effect;
  int16_t x;
} kEffectConditions[] = {
    {"Aura_WitchHealing", 939},
    {"Effect_FRLord3", 909},
    {"Effect_PoisonRain", 929},
    {"Effect_SerpentFire", 919},
};

// The text of the format with the values through the checked formatter: a text whose
// conversions do not match the values shows empty rather than reading what is not there.
void Format(const char* format, const FormatValue* values, int count, char (&out)[cInfoPanel::kLineSize]) {
  FormatFigure(format, values, static_cast<size_t>(count), out, sizeof out);
}

// The type's description: the help text its data gives, empty for a type without one.
const char* Description(const cMapObjectActive* type) {
  return type && !type->m_requirements.texthelp.IsEmpty() ? cInfoPanel::TagText(type->m_requirements.texthelp.GetText())
                                                          : "";
}

bool HasEffect(const cArmyInstance& army, const char* name) {
  if (!EffectManager::HasInstance()) return false;
  EffectManager* effects = EffectManager::GetInstance();
  const int32_t type = effects->LookupEffectIdFromName(name);
  return type != -1 && effects->GetEffectInstanceOnObject(type, army.m_id) != -1;
}

uint8_t CellFlags(GridPos cell) {
  const cMapGrid* grid = cMapSystem::GetInstance()->GetGrid(cell);
  return grid ? grid->m_flags : 0;
}

// Whether the local side has at least two cities, villages and lairs: the arrows then have
// somewhere to go.
bool LocalSideHasTwoSettlements(int16_t side) {
  if (side < 0 || side > 7) return false;
  cListIterator it;
  it.Init(cListManager::LIST_SIDE, 2, side);
  int count = 0;
  for (cMapObjectActiveInstance* o = it.First(); o && count < 2; o = it.Next()) {
    const int32_t kind = static_cast<const cBuildingInstance*>(o)->m_kind;
    if (kind == BK_CITY || kind == BK_VILLAGE || kind == BK_LAIR) ++count;
  }
  return count >= 2;
}

// The type's description, or nothing where a city's or lair's site limit was changed from its
// type's: the type's text would promise sites this building does not have.
const char* OwnDescription(const cBuildingInstance& building) {
  const cBuilding* type = building.GetBuildingType();
  if (!type) return "";
  if ((building.m_kind == BK_CITY || building.m_kind == BK_LAIR) && type->m_values.buildingsMax > 0 &&
      type->m_values.buildingsMax != building.m_values.maxBuildings[0])
    return "";
  return Description(type);
}

// The tooltip, when there is one, closes if it is the icon's.
void CloseTip(cFloatingObject* icon) {
  if (cPopupHelp::HasInstance()) cPopupHelp::HideFor(icon);
}

void ShowTip(int16_t child, const char* tag) {
  cInfoPanel* panel = cInfoPanel::HasInstance() ? cInfoPanel::GetInstance() : nullptr;
  if (!panel || child < 0 || child >= panel->m_childCount) return;
  const cInputHandler* input = cInputHandler::GetCurrent();
  const int16_t x = input ? static_cast<int16_t>(input->m_mouseX) : 0;
  const int16_t y = input ? static_cast<int16_t>(input->m_mouseY) : 0;
  cPopupHelp::ShowTextAt(panel->m_children[child], cInfoPanel::TagText(tag), x, y);
}

}  // namespace

void cInfoPanel::OnHighGroundHover(int16_t id, int32_t) { ShowTip(id, kHighGround.tip); }
void cInfoPanel::OnCoverHover(int16_t id, int32_t) { ShowTip(id, kCover.tip); }
void cInfoPanel::OnHungerHover(int16_t id, int32_t) { ShowTip(id, kHunger.tip); }
void cInfoPanel::OnAmbushHover(int16_t id, int32_t) { ShowTip(id, kAmbush.tip); }

void cInfoPanel::SetFrame(int16_t cell) {
  m_statsFrame->m_visible = 1;
  if (cell == m_frameCell) return;
  m_frameCell = cell;
  if (cell == kFrameArmed || cell == kFrameArmedWide) {
    m_statsFrame->SetWidth(cell == kFrameArmed ? 121 : 252);
    m_statsFrame->SetHeight(36);
    m_statsFrame->SetImage(m_skin2, 609, 496, 202, 41, kImageBase, 255, 0, 0, 121, 36);
    // The lair's second column of rows gets a frame of its own beside the first.
    if (cell == kFrameArmedWide) m_statsFrame->AddImage(m_skin2, 609, 496, 202, 41, kImageBase, 255, 126, 0, 121, 36);
  } else {
    m_statsFrame->SetWidth(294);
    m_statsFrame->SetHeight(113);
    m_statsFrame->SetImage(m_skin2, cell == kFrameOwnArmy ? 9 : 309, 496, 294, 113, kImageBase, 255, 0, 0, 252, 100);
  }
}

void cInfoPanel::ShowRows(uint8_t rows) {
  for (int r = 0; r < kStatRows; ++r) {
    const uint8_t shown = (rows >> r) & 1;
    m_statLabels[r]->m_visible = shown;
    m_statValues[r]->m_visible = shown;
  }
}

void cInfoPanel::ShowArrows(bool shown) {
  m_previous->m_visible = shown ? 1 : 0;
  m_next->m_visible = shown ? 1 : 0;
}

void cInfoPanel::ShowMoraleAndRank(bool shown) {
  for (cFloatingText* text : m_morale) text->m_visible = shown ? 1 : 0;
  for (cFloatingText* text : m_rank) text->m_visible = shown ? 1 : 0;
}

void cInfoPanel::HidePageWidgets() {
  m_description->m_visible = 0;
  m_description2->m_visible = 0;
  m_population->m_visible = 0;
  m_statsFrame->m_visible = 0;
  ShowRows(0);
  ShowMoraleAndRank(false);
  ShowArrows(false);
  for (int i = 0; i < kConditions; ++i) {
    m_conditions[i]->m_visible = 0;
    m_conditions[i]->m_hoverCallback = nullptr;
    CloseTip(m_conditions[i]);
  }
  m_description->m_position = PackPosition(80, 77);
  m_population->m_position = PackPosition(104, 67);
  m_population->m_width = 180;
}

// --- The army page ----------------------------------------------------------------------------

void cInfoPanel::SetConditions(const cArmyInstance& army) {
  const Condition* shown[kConditions] = {};
  int count = 0;
  const uint8_t flags = CellFlags(army.m_gridPos);
  if (flags & cMapGrid::FLAG_ELEVATED) shown[count++] = &kHighGround;
  if (flags & cMapGrid::FLAG_COVER) shown[count++] = &kCover;
  const cGameSide* side = cGameScenarioData::SideInGame(army.m_side);
  if (side && side->IsStarving()) shown[count++] = &kHunger;
  if (army.m_ambushStrikeLeft > 0) shown[count++] = &kAmbush;
  Condition effects[4];
  for (int e = 0; e < 4; ++e)
    if (HasEffect(army, kEffectConditions[e].effect)) {
      effects[e] = {kEffectConditions[e].x, nullptr, nullptr};
      shown[count++] = &effects[e];
    }
  if (army.m_status.m_hasLifeSpan) shown[count++] = &kLifeSpan;
  for (int i = 0; i < kConditions; ++i) {
    cFloatingGraphic* icon = m_conditions[i];
    if (i >= count) {
      // An icon that goes takes its open tooltip with it.
      CloseTip(icon);
      icon->m_visible = 0;
      icon->m_hoverCallback = nullptr;
      continue;
    }
    if (m_conditionX[i] != shown[i]->x) {
      m_conditionX[i] = shown[i]->x;
      icon->SetImage(m_skin1, shown[i]->x, 815, 10, 10, kImageBase | kImageHover | kImagePressed, 255, 0, 0, 10, 10);
    }
    icon->m_hoverCallback = shown[i]->hover;
    icon->m_visible = 1;
  }
}

void cInfoPanel::SetMorale(const cArmyInstance& army) {
  char line[kLineSize];
  SetText(m_morale[0], TagText("[MORALE_BONUS]"));
  const cCommanderList* commanders = cMoraleManager::GetList(army.m_side);
  if (!commanders || !commanders->HasLiveCommander()) {
    const FormatValue none[1] = {FormatValue::Int(0)};
    Format(TagText("[MORALE_HELP1]"), none, 1, line);
    SetText(m_morale[1], line);
    Format(TagText("[MORALE_HELP3z]"), nullptr, 0, line);
    SetText(m_morale[2], line);
    Format(TagText("[MORALE_HELP3z2]"), nullptr, 0, line);
    SetText(m_morale[3], line);
    return;
  }
  if (commanders->Contains(&army)) {
    Format(TagText("[MORALE_HELP_NOBONUS]"), nullptr, 0, line);
    SetText(m_morale[1], line);
    SetText(m_morale[2], "");
    SetText(m_morale[3], "");
    return;
  }
  const cMapObjectActiveInstance* leader = commanders->GetLeaderForCell(army.m_gridPos);
  float distance = 0.0f;
  if (leader) {
    const float dx = static_cast<float>(leader->m_gridPos.x - army.m_gridPos.x);
    const float dy = static_cast<float>(leader->m_gridPos.y - army.m_gridPos.y);
    distance = std::sqrt(dx * dx + dy * dy);
  }
  const FormatValue percent[1] = {
      FormatValue::Int(cMoraleManager::LeadershipToPercent(cMoraleManager::GetLeadershipBonus(&army)))};
  Format(TagText("[MORALE_HELP1]"), percent, 1, line);
  SetText(m_morale[1], line);
  Format(TagText("[MORALE_HELP3]"), nullptr, 0, line);
  SetText(m_morale[2], line);
  m_morale[2]->m_justification = kPageVCentre;
  const char* far = distance < kNear     ? "[MORALE_HELP3a]"
                    : distance < kMiddle ? "[MORALE_HELP3b]"
                    : distance < kFar    ? "[MORALE_HELP3c]"
                                         : "[MORALE_HELP3d]";
  Format(TagText(far), nullptr, 0, line);
  SetText(m_morale[3], line);
}

void cInfoPanel::SetRank(const cArmyInstance& army) {
  SetText(m_rank[0], TagText("[RANK_BONUS]"));
  const int16_t level = army.m_stats.m_level;
  if (level == 1) {
    SetText(m_rank[1], TagText("[RANK_HELP1]"));
    for (int i = 2; i < kRankTexts; ++i) SetText(m_rank[i], "");
    return;
  }
  // The tags are ours to build: the level is a number, so the tag cannot overflow.
  char tag[32];
  const char suffix[3] = {'a', 'b', 'c'};
  for (int i = 0; i < 3; ++i) {
    std::snprintf(tag, sizeof tag, "[RANK_HELP%d%c]", level, suffix[i]);
    SetText(m_rank[1 + i], TagText(tag));
  }
  const cArmy* type = army.ArmyType();
  const cPromotionSet* path = type && cActiveObjectManager::GetInstance()
                                  ? cActiveObjectManager::GetInstance()->GetPromotionSet(type->m_promotionSet)
                                  : nullptr;
  const bool greater = path && path->name.GetText() && std::strcmp(path->name.GetText(), kGreaterPromotion) == 0;
  if (greater) std::snprintf(tag, sizeof tag, "[RANK_HELP%dd]", level);
  SetText(m_rank[4], greater ? TagText(tag) : "");
}

void cInfoPanel::BuildArmyPage(const cArmyInstance& army) {
  m_description->m_visible = 0;
  m_population->m_visible = 0;
  ShowArrows(false);
  const cArmy* type = army.ArmyType();
  const char* custom = army.m_name.GetText();
  if (custom && custom[0]) {
    char line[kLineSize];
    const FormatValue names[2] = {FormatValue::Text(TagText(custom)),
                                  FormatValue::Text(type ? TagText(type->m_text.GetText()) : "")};
    Format(TagText("[ARMY_DISPLAY_TEXT_U]"), names, 2, line);
    SetNameLine(line);
  }
  const cObjectStats& stats = army.m_stats;
  SetStatLabel(2, TagText("[STATLEVEL]"));
  if (type && type->m_canPromote) {
    SetStatValue(2, stats.m_level, stats.m_level, kArmyShift, true);
  } else {
    SetText(m_statValues[2], "");
    if (m_statValues[2]->m_fontIndex != kPageValueFont) m_statValues[2]->SetFont(kPageValueFont);
  }
  SetStatLabel(3, TagText("[STATDAMAGE]"));
  SetStatValue(3, stats.m_damage[0], stats.m_damage[2], kArmyShift, true);
  SetStatLabel(6, TagText("[STATLEADERSHIP]"));
  SetStatValue(6, stats.m_leadership[0], stats.m_leadership[2], kArmyShift, true);
  SetStatLabel(7, TagText("[STATARMOR]"));
  SetStatValue(7, stats.m_armor[0], stats.m_armor[2], kArmyShift, true);
  ShowRows(kArmyRows);
  SetConditions(army);
  const bool own = army.m_side == LocalSide();
  if (own) {
    m_description2->m_visible = 0;
    ShowMoraleAndRank(true);
    SetMorale(army);
    SetRank(army);
  } else {
    SetText(m_description2, Description(type));
    ShowMoraleAndRank(false);
  }
  SetFrame(own ? kFrameOwnArmy : kFrameForeignArmy);
}

// --- The building pages -----------------------------------------------------------------------

void cInfoPanel::SetDamageAndArmourRows(const cObjectStats& stats, int16_t shift) {
  SetStatLabel(2, TagText("[STATDAMAGE]"));
  SetStatValue(2, stats.m_damage[0], stats.m_damage[2], shift, true);
  SetStatLabel(3, TagText("[STATARMOR]"));
  SetStatValue(3, stats.m_armor[0], stats.m_armor[2], shift, true);
  ShowRows(kBuildingRows);
}

cFloatingText* cInfoPanel::BuildingLayout(const cBuildingInstance& building, int16_t armedFrame) {
  if (!building.CanAttack()) {
    m_statsFrame->m_visible = 0;
    ShowRows(0);
    return m_description;
  }
  SetFrame(armedFrame);
  return m_description2;
}

void cInfoPanel::SetBuildingDescription(cBuildingInstance& building, cFloatingText* widget) {
  if (building.m_side != LocalSide()) return;
  const bool mortal = building.GetRace() == cSide::kMortal;
  const cBuilding* type = building.GetBuildingType();
  char line[kLineSize];
  const char* text = "";
  if (building.m_kind == BK_CITY) {
    text = mortal ? OwnDescription(building) : TagText("[CITY_D_HELP]");
  } else if (building.m_kind == BK_VILLAGE) {
    const bool camp = static_cast<const cVillageInstance&>(building).IsCampType();
    text = !mortal ? TagText("[VILLAGE_D_HELP]") : TagText(camp ? "[TNB_CAMP_HELP]" : "[VILLAGE_H_HELP]");
  } else if (building.m_kind == BK_SITE) {
    // An unfinished or ruined site has no yield to tell of.
    if (!building.m_complete || building.m_collapsing) return;
    const char* description = Description(type);
    const cSite* site = dynamic_cast<const cSite*>(type);
    const int32_t resource = site ? site->m_own.siteType : -1;
    if (mortal && (resource == kSiteFarm || resource == kSiteMine)) {
      auto& instance = static_cast<cSiteInstance&>(building);
      const bool mine = resource == kSiteMine;
      const int32_t yield = static_cast<int32_t>(mine ? instance.GetGoldIncome() : instance.GetFoodIncome()) +
                            building.SumIncomeBonus(mine ? 1 : 0);
      const FormatValue values[1] = {FormatValue::Int(yield)};
      Format(description, values, 1, line);
      text = line;
    } else {
      text = description;
    }
  }
  if (mortal && building.CanAttack()) {
    const FormatValue values[1] = {FormatValue::Int(building.GetGarrisonCapacity())};
    Format(TagText("[MAX_GARRISON_DESC]"), values, 1, line);
    text = line;
  }
  SetText(widget, text);
}

void cInfoPanel::BuildBuildingPage(cBuildingInstance& building) {
  const bool own = building.m_side == LocalSide();
  HidePageWidgets();
  switch (building.m_kind) {
    case BK_CITY:
    case BK_VILLAGE:
    case BK_SITE: {
      const bool camp = building.m_kind == BK_VILLAGE && static_cast<const cVillageInstance&>(building).IsCampType();
      if (building.m_kind != BK_SITE && !camp) {
        const float population = building.m_kind == BK_CITY
                                     ? static_cast<const cCityInstance&>(building).m_city.population
                                     : static_cast<const cVillageInstance&>(building).m_village.population;
        char line[kLineSize];
        const FormatValue values[1] = {FormatValue::Int(static_cast<int32_t>(population))};
        Format(TagText("[POPULATIONN]"), values, 1, line);
        SetText(m_population, line);
        m_population->m_justification = !own ? kPageCentreBoth : building.m_kind == BK_CITY ? 0x0c : 0x08;
      }
      cFloatingText* widget = BuildingLayout(building);
      // Over an armed building's rows the population would cover their values: an own one's
      // stands in the free right column beside them instead (a foreign one's is centred below).
      if (widget == m_description2 && own) {
        m_population->m_position = PackPosition(kPopulationBesideRowsX, 70);
        m_population->m_width = kPopulationBesideRowsWidth;
        m_population->m_justification = 0x08;
      }
      if (widget == m_description2) {
        SetDamageAndArmourRows(building.m_stats, kBuildingShift);
      }
      SetBuildingDescription(building, widget);
      ShowArrows(own && LocalSideHasTwoSettlements(LocalSide()));
      return;
    }
    case BK_LAIR: {
      cFloatingText* widget = BuildingLayout(building, kFrameArmedWide);
      if (widget == m_description2) {
        const cObjectStats& stats = building.m_stats;
        SetStatLabel(2, TagText("[STATCOMBAT]"));
        SetStatValue(2, stats.m_combat[0], stats.m_combat[2], kArmyShift, true);
        SetStatLabel(3, TagText("[STATARMOR]"));
        SetStatValue(3, stats.m_armor[0], stats.m_armor[2], kArmyShift, true);
        SetStatLabel(6, TagText("[STATDAMAGE]"));
        SetStatValue(6, 0, 0, kArmyShift, true);
        SetStatLabel(7, TagText("[STATRANGE]"));
        SetStatValue(7, 0, 0, kArmyShift, true);
        ShowRows(kLairRows);
      }
      if (own) SetText(widget, OwnDescription(building));
      ShowArrows(own && LocalSideHasTwoSettlements(LocalSide()));
      return;
    }
    case BK_PORTAL: {
      cFloatingText* widget = BuildingLayout(building);
      if (widget == m_description2) {
        SetDamageAndArmourRows(building.m_stats, kArmyShift);
      }
      if (own) SetText(widget, Description(building.GetBuildingType()));
      ShowArrows(own);
      return;
    }
    case BK_DEMONSTONE:
    case BK_STRATEGIC_POINT: BuildDescriptionPage(building); return;
    default:
      // A mercenary camp has no page of its own: only the common part stands.
      return;
  }
}

void cInfoPanel::BuildDescriptionPage(const cMapObjectActiveInstance& object) {
  HidePageWidgets();
  const bool stone =
      object.m_activeKind == KIND_BUILDING && static_cast<const cBuildingInstance&>(object).m_kind == BK_DEMONSTONE;
  if (stone) m_description->m_position = PackPosition(104, 57);
  SetText(m_description, Description(object.m_type));
  if (object.m_activeKind == KIND_CHEST) {
    m_lifeBar->m_visible = 0;
    m_lifeText->m_visible = 0;
  }
}
