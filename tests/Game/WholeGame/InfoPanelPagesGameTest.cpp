// The info panel's pages in a skirmish on Twin Fords, over the game's own types: an army's
// rows, conditions, morale and rank help; a building's population, combat rows, description and
// arrows by its kind, race and owner; a chest's and a demon stone's description; and the arrows
// that step to the local side's next settlement.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/Map/cMapGrid.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/Objects/cDemonStoneInstance.h"
#include "Game/Objects/cLairInstance.h"
#include "Game/Objects/cSiteInstance.h"
#include "Game/Objects/cVillageInstance.h"
#include "Game/Rules/EffectManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cSide.h"
#include "Game/WholeGame/GameDriver.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

class InfoPanelPages : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();
    local = cGameMode::Get().GetLocalSide();
    other = static_cast<int16_t>(1 - local);
    panel = cInfoPanel::GetInstance();
    ASSERT_NE(panel, nullptr);
    panel->Show();
    // Texts with a number in them, so that the formatting shows.
    cTextLibrary* texts = cTextLibrary::GetInstance();
    texts->SetText("[MORALE_HELP1]", "morale %d");
    texts->SetText("[POPULATIONN]", "people %d");
    texts->SetText("[MAX_GARRISON_DESC]", "garrison %d");
    texts->SetText("[RANK_HELP2a]", "rank two");
  }
  static cActiveObjectInstanceManager* Objects() { return cActiveObjectInstanceManager::GetInstance(); }
  static int16_t Type(const char* name) { return cActiveObjectManager::GetInstance()->GetTypeId(name); }
  // An army of the type on the free cell nearest the start building's.
  cArmyInstance* Army(const char* type, int16_t side) {
    GridPos cell;
    cMapSystem::GetInstance()->GetFreeLocation(&cell, game.StartBuilding()->m_gridPos, 1, 40);
    return Objects()->CreateArmyAt(Type(type), side, cell, 0);
  }
  // The panel's page for the object, as the next frame would build it.
  void Show(const cMapObjectActiveInstance* object) {
    panel->HideContents();
    panel->m_shownObject = object->m_id;
    panel->BuildContents();
  }
  static std::string Text(const cFloatingText* text) {
    return text->m_visible ? const_cast<cFloatingText*>(text)->GetText()->GetText() : "(hidden)";
  }
  static std::string Tag(const char* tag) { return cInfoPanel::TagText(tag); }
  GameDriver game;
  cInfoPanel* panel = nullptr;
  int16_t local = -1, other = -1;
};

TEST_F(InfoPanelPages, AnArmysPageFollowsItsOwnerCommanderLevelAndConditions) {
  cArmyInstance* own = Army("fen_spearman", local);
  cArmyInstance* foreign = Army("fen_spearman", other);
  ASSERT_TRUE(own && foreign);

  // Another side's army: its description, no morale or rank, the foreign frame.
  Show(foreign);
  EXPECT_TRUE(panel->m_description2->m_visible);
  EXPECT_FALSE(panel->m_morale[0]->m_visible);
  EXPECT_FALSE(panel->m_rank[0]->m_visible);
  EXPECT_EQ(panel->m_frameCell, cInfoPanel::kFrameForeignArmy);
  EXPECT_FALSE(panel->m_previous->m_visible);

  // An own army: damage, leadership and armour rows with the level; a type that cannot be
  // promoted leaves the level empty.
  Show(own);
  EXPECT_EQ(panel->m_frameCell, cInfoPanel::kFrameOwnArmy);
  EXPECT_FALSE(panel->m_description2->m_visible);
  for (int row : {0, 1, 4, 5}) EXPECT_FALSE(panel->m_statLabels[row]->m_visible) << row;
  EXPECT_EQ(Text(panel->m_statLabels[6]), Tag("[STATLEADERSHIP]"));
  EXPECT_EQ(Text(panel->m_statValues[2]), std::to_string(own->m_stats.m_level));
  cArmy* type = const_cast<cArmy*>(own->ArmyType());
  const uint8_t promotable = type->m_canPromote;
  type->m_canPromote = 0;
  Show(own);
  EXPECT_EQ(Text(panel->m_statValues[2]), "");
  type->m_canPromote = promotable;

  // Morale and rank read as the statistics do: each value on its label's line, right of the
  // label; a value on the line below showed as a label with nothing beside it.
  for (cFloatingText* const* texts : {panel->m_morale, panel->m_rank}) {
    EXPECT_EQ(texts[1]->Y(), texts[0]->Y());
    EXPECT_GE(texts[1]->X(), texts[0]->X() + texts[0]->m_width);
  }

  // Rank: level 1 has its one line; a higher level its lettered lines.
  own->m_stats.m_level = 1;
  Show(own);
  EXPECT_EQ(Text(panel->m_rank[1]), Tag("[RANK_HELP1]"));
  for (int i = 2; i < cInfoPanel::kRankTexts; ++i) EXPECT_EQ(Text(panel->m_rank[i]), "") << i;
  own->m_stats.m_level = 2;
  Show(own);
  EXPECT_EQ(Text(panel->m_rank[1]), "rank two");
  EXPECT_EQ(Text(panel->m_rank[2]), Tag("[RANK_HELP2b]"));

  // Morale, by the side's commanders and the distance of the best one.
  cCommanderList* commanders = cMoraleManager::GetList(local);
  ASSERT_NE(commanders, nullptr);
  commanders->m_commanders.clear();
  Show(own);
  EXPECT_EQ(Text(panel->m_morale[1]), "morale 0");
  EXPECT_EQ(Text(panel->m_morale[2]), Tag("[MORALE_HELP3z]"));
  commanders->m_commanders.push_back(own->m_id);
  Show(own);
  EXPECT_EQ(Text(panel->m_morale[1]), Tag("[MORALE_HELP_NOBONUS]"));
  EXPECT_EQ(Text(panel->m_morale[2]), "");
  cArmyInstance* leader = Army("fen_captain", local);
  ASSERT_NE(leader, nullptr);
  commanders->m_commanders.assign(1, leader->m_id);
  const GridPos home = leader->m_gridPos;
  const struct {
    int16_t dx, dy;
    const char* line;
  } distances[] = {
      {0, 19, "[MORALE_HELP3a]"}, {12, 16, "[MORALE_HELP3b]"}, {0, 50, "[MORALE_HELP3c]"}, {72, 96, "[MORALE_HELP3d]"}};
  for (const auto& d : distances) {
    leader->m_gridPos =
        GridPos(static_cast<int16_t>(own->m_gridPos.x + d.dx), static_cast<int16_t>(own->m_gridPos.y + d.dy));
    Show(own);
    EXPECT_EQ(Text(panel->m_morale[3]), Tag(d.line)) << d.dx << "," << d.dy;
  }
  leader->m_gridPos = home;
  commanders->m_commanders.clear();

  // A blow from concealment is an ambush for a minute of game time.
  own->m_concealed = 1;
  foreign->TakeDamage(own->m_id, 1);
  EXPECT_EQ(own->m_ambushStrikeLeft, cArmyInstance::kAmbushStrikeTime);
  EXPECT_FALSE(own->m_concealed);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_LT(own->m_ambushStrikeLeft, cArmyInstance::kAmbushStrikeTime);
  foreign->TakeDamage(own->m_id, 1);
  EXPECT_LT(own->m_ambushStrikeLeft, cArmyInstance::kAmbushStrikeTime) << "an open blow starts none";

  // Every condition at once: nine icons in their order, the tenth never used.
  cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(own->m_gridPos);
  ASSERT_NE(cell, nullptr);
  const uint8_t flags = cell->m_flags;
  cell->m_flags |= cMapGrid::FLAG_ELEVATED | cMapGrid::FLAG_COVER;
  cGameSide* side = game.LocalSide();
  side->m_foodIncome.current = -3.0f;
  side->m_resources.m_amount[cResourceAmounts::FOOD] = 0.0f;
  own->m_ambushStrikeLeft = 1000;
  own->m_status.m_hasLifeSpan = 1;
  own->m_status.m_lifeSpanLeft = 100000;
  EffectManager* effects = EffectManager::GetInstance();
  for (const char* name : {"Aura_WitchHealing", "Effect_FRLord3", "Effect_PoisonRain", "Effect_SerpentFire"}) {
    int32_t id = effects->LookupEffectIdFromName(name);
    if (id == -1) {
      id = effects->AddEffectType();
      effects->GetEffectType(id)->Name = name;
    }
    effects->GetEffectType(id)->EffectFlags |= EffectFlag_EffectsUnits;
    cEffectInstance* instance = effects->GetEffectInstance(effects->CreateEffectInstance());
    instance->effect_id = id;
    instance->target_id = own->m_id;
    instance->target_posX = own->m_gridPos.x;
    instance->target_posY = own->m_gridPos.y;
    instance->start_time = 0;
    instance->end_time = INT_MAX;
  }
  Show(own);
  const int16_t order[] = {879, 869, 849, 889, 939, 909, 929, 919, 899};
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(panel->m_conditions[i]->m_visible) << i;
    EXPECT_EQ(panel->m_conditionX[i], order[i]) << i;
  }
  EXPECT_FALSE(panel->m_conditions[9]->m_visible);

  // The ambush icon's tooltip goes with its icon when only the high ground stays.
  cInfoPanel::OnAmbushHover(panel->m_conditions[3]->m_id, 1);
  ASSERT_TRUE(cPopupHelp::HasInstance());
  EXPECT_EQ(cPopupHelp::GetInstance()->m_owner, panel->m_conditions[3]);
  cell->m_flags = static_cast<uint8_t>((flags & ~cMapGrid::FLAG_COVER) | cMapGrid::FLAG_ELEVATED);
  own->m_ambushStrikeLeft = 0;
  own->m_status.m_hasLifeSpan = 0;
  side->m_foodIncome.current = 1.0f;
  for (int32_t i = 0; i < effects->GetSlotCount(); ++i)
    if (cEffectInstance* instance = effects->GetEffectInstance(i)) instance->end_time = 0;
  Show(own);
  EXPECT_EQ(panel->m_conditionX[0], 879);
  EXPECT_FALSE(panel->m_conditions[1]->m_visible);
  EXPECT_TRUE(!cPopupHelp::HasInstance() || cPopupHelp::GetInstance()->m_owner != panel->m_conditions[3]);
  cell->m_flags = flags;
  game.Stop();
}

TEST_F(InfoPanelPages, ABuildingsPageFollowsItsKindRaceAndOwner) {
  cBuildingInstance* city = game.StartBuilding();
  ASSERT_TRUE(city && city->m_kind == BK_CITY && city->CanAttack());
  cCityInstance* foreign = Objects()->CreateCity(Type("cl_town"), other, 1);
  ASSERT_NE(foreign, nullptr);
  foreign->m_city.population = 12.7f;

  // Another side's city: its population centred, no description, no arrows.
  Show(foreign);
  EXPECT_EQ(Text(panel->m_population), "people 12");
  EXPECT_EQ(panel->m_population->m_justification, 0x14);
  EXPECT_FALSE(panel->m_description->m_visible);
  EXPECT_FALSE(panel->m_description2->m_visible);
  EXPECT_FALSE(panel->m_previous->m_visible);

  // The own armed city of a mortal side: damage and armour only, the garrison's size, the
  // population beside the rows rather than over their values; one settlement gives no arrows.
  Show(city);
  EXPECT_EQ(panel->m_population->m_justification, 0x08);
  EXPECT_GE(panel->m_population->X(), panel->m_statValues[2]->X() + panel->m_statValues[2]->m_width);
  EXPECT_EQ(panel->m_frameCell, cInfoPanel::kFrameArmed);
  for (int row = 0; row < cInfoPanel::kStatRows; ++row)
    EXPECT_EQ(panel->m_statLabels[row]->m_visible != 0, row == 2 || row == 3) << row;
  EXPECT_EQ(Text(panel->m_statLabels[2]), Tag("[STATDAMAGE]"));
  city->m_garrisonBonus = 3;
  Show(city);
  EXPECT_EQ(Text(panel->m_description2), "garrison " + std::to_string(city->GetGarrisonCapacity()));
  EXPECT_FALSE(panel->m_previous->m_visible);

  // A second settlement brings the arrows.
  cVillageInstance* village = Objects()->CreateVillage(Type("fen_village"), local, 1);
  ASSERT_NE(village, nullptr);
  Show(city);
  EXPECT_TRUE(panel->m_previous->m_visible);
  EXPECT_TRUE(panel->m_next->m_visible);
  Show(village);
  EXPECT_EQ(Text(panel->m_description2), "garrison " + std::to_string(village->GetGarrisonCapacity()))
      << "an armed village tells its garrison";
  EXPECT_EQ(panel->m_population->m_justification, 0x08);

  // A demon side's own city has the demon help.
  cGameSide* side = game.LocalSide();
  const int32_t race = side->m_race;
  side->m_race = cSide::kDemon;
  Show(city);
  EXPECT_EQ(Text(panel->m_description2), Tag("[CITY_D_HELP]"));
  side->m_race = race;

  // A farm: armed, it tells its garrison; unarmed, its yield, in the plain layout; nothing while
  // unfinished or ruined.
  cSiteInstance* farm = Objects()->CreateSite(Type("site_farm"), local, 1);
  ASSERT_TRUE(farm && farm->CanAttack());
  Show(farm);
  EXPECT_EQ(Text(panel->m_description2), "garrison " + std::to_string(farm->GetGarrisonCapacity()));
  EXPECT_FALSE(panel->m_population->m_visible);
  cBuilding* farmType = const_cast<cBuilding*>(farm->GetBuildingType());
  auto attacks = std::move(farmType->m_attacks.attacks);
  farmType->m_attacks.attacks.clear();
  farmType->m_requirements.texthelp.Assign("food %d");
  Show(farm);
  EXPECT_EQ(Text(panel->m_description).rfind("food ", 0), 0u) << Text(panel->m_description);
  EXPECT_FALSE(panel->m_statsFrame->m_visible);
  EXPECT_FALSE(panel->m_statValues[2]->m_visible);
  for (const auto& state : {std::pair<uint8_t, uint8_t>{0, 0}, {1, 1}}) {
    farm->m_complete = state.first;
    farm->m_collapsing = state.second;
    Show(farm);
    EXPECT_FALSE(panel->m_description->m_visible) << int(state.first);
  }
  farm->m_complete = 1;
  farm->m_collapsing = 0;
  farmType->m_attacks.attacks = std::move(attacks);
  farmType->m_requirements.texthelp.Assign("");

  // An armed lair: combat and armour, then "-" for damage and range, in the frame's rows of both
  // columns: the upper rows lie under the name line.
  cLairInstance* lair = Objects()->CreateLair(Type("tw_lair"), local, 1);
  ASSERT_TRUE(lair && lair->CanAttack());
  Show(lair);
  for (int row = 0; row < cInfoPanel::kStatRows; ++row)
    EXPECT_EQ(panel->m_statValues[row]->m_visible != 0, row == 2 || row == 3 || row == 6 || row == 7) << row;
  EXPECT_EQ(Text(panel->m_statLabels[2]), Tag("[STATCOMBAT]"));
  EXPECT_EQ(Text(panel->m_statValues[6]), "-");
  EXPECT_EQ(Text(panel->m_statValues[7]), "-");
  EXPECT_EQ(Text(panel->m_statLabels[7]), Tag("[STATRANGE]"));
  EXPECT_EQ(panel->m_frameCell, cInfoPanel::kFrameArmedWide);
  // Its description, unless its site limit was changed from its type's.
  cBuilding* lairType = const_cast<cBuilding*>(lair->GetBuildingType());
  const int16_t sites = lairType->m_values.buildingsMax;
  lairType->m_values.buildingsMax = 3;
  lairType->m_requirements.texthelp.Assign("a lair");
  lair->m_values.maxBuildings[0] = 3;
  Show(lair);
  EXPECT_EQ(Text(panel->m_description2), "a lair");
  lair->m_values.maxBuildings[0] = 4;
  Show(lair);
  EXPECT_EQ(Text(panel->m_description2), "");
  lairType->m_values.buildingsMax = sites;
  lairType->m_requirements.texthelp.Assign("");

  // A demon stone's description moves up; a chest has no life bar.
  cDemonStoneInstance* stone = Objects()->CreateDemonStone(Type("stone_wrath"), 8, 1);
  ASSERT_NE(stone, nullptr);
  Show(stone);
  EXPECT_TRUE(panel->m_description->m_visible);
  EXPECT_EQ(panel->m_description->X(), 104);
  EXPECT_EQ(panel->m_description->Y(), 57);
  EXPECT_FALSE(panel->m_statsFrame->m_visible);
  cChestInstance* chest = Objects()->CreateChest(Type("treasure_chest"), 8, 0);
  ASSERT_NE(chest, nullptr);
  Show(chest);
  EXPECT_EQ(panel->m_description->X(), 80);
  EXPECT_FALSE(panel->m_lifeBar->m_visible);
  EXPECT_FALSE(panel->m_lifeText->m_visible);
  EXPECT_TRUE(panel->m_badge->m_visible);
  game.Stop();
}

TEST_F(InfoPanelPages, TheArrowsStepToTheNextSettlementOfTheLocalSide) {
  cBuildingInstance* city = game.StartBuilding();
  cVillageInstance* village = Objects()->CreateVillage(Type("fen_village"), local, 1);
  ASSERT_TRUE(city && village);
  city->Select();
  ASSERT_TRUE(game.RunUntil([&] { return cInfoPanel::ShownObject() == city->m_id; }, 50));
  ASSERT_TRUE(game.RunUntil([&] { return panel->m_next->m_visible != 0; }, 50));
  // A press of the second button does nothing; the first steps on, and the panel follows.
  cInfoPanel::OnNextClick(panel->m_next->m_id, 1, 2);
  EXPECT_TRUE(city->m_selected);
  cInfoPanel::OnNextClick(panel->m_next->m_id, 1, 1);
  cInfoPanel::OnNextClick(panel->m_next->m_id, 1, 1);
  EXPECT_FALSE(city->m_selected);
  ASSERT_TRUE(game.RunUntil([&] { return cInfoPanel::ShownObject() != city->m_id; }, 20));
  EXPECT_TRUE(cActiveObjectInstanceManager::GetInstance()->GetObject(cInfoPanel::ShownObject())->m_selected);
  game.Stop();
}

}  // namespace QM_FILE_LOCAL

#endif
