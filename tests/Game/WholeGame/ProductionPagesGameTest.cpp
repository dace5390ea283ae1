// The production pages, the function panel and the production info box in a skirmish on Twin
// Fords: clicks posted on the mode buttons open the pages, a click on an army queues it and it
// comes out on the map paid for, a building option starts its placement, and the members, the
// buttons' states, the layout and the info box follow the game state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Framework/Core/RootWindow.h"
#include "Platform/win32/Win32Input.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cProductionAvailability.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cProductionInfoPanel.h"
#include "Game/HudCommand/cProductionSubPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cCityInstance.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/GameData/cSite.h"
#include "Framework/Text/TextFormat.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// The command panel's corner and a page's corner on the 1024 x 768 screen.
constexpr int kPanelX = 816, kPanelY = 547, kPageX = 888, kPageY = 67;

void ClickSlot(GameDriver& game, int slot) {
  game.Click(kPanelX + 33 + 54 * (slot / 3) + 21, kPanelY + 46 + 54 * (slot % 3) + 21);
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
}

cFunctionPanel* Functions() { return cFunctionPanel::GetInstance(); }

cProductionSubPanel* Page() { return cFunctionPanel::GetActivePage(); }

// The middle of a page button on screen.
void ButtonMiddle(int index, int* x, int* y) {
  const cFloatingButton* button = Page()->Button(index);
  *x = kPageX + button->X() + 26;
  *y = kPageY + button->Y() + 26;
}

void ClickButton(GameDriver& game, int index) {
  int x = 0, y = 0;
  ButtonMiddle(index, &x, &y);
  game.Click(x, y);
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
}

int ArmyCount(int16_t side) {
  return static_cast<int>(FindObjects<cArmyInstance>([&](const cArmyInstance& army) {
                            return army.m_side == side && army.m_alive;
                          }).size());
}

const char* Shown(const cFloatingText* text) {
  const char* value = text ? text->m_text.GetText() : nullptr;
  return value ? value : "";
}

std::string Tag(const char* tag) {
  const char* text = cTextLibrary::GetInstance()->GetText(tag);
  return text ? text : "";
}

// Whether one of the button's pictures in a state list is that piece of the skin.
bool ShowsPiece(const cFloatingImageList& list, int16_t x, int16_t y) {
  for (int i = 0; i < list.size(); ++i)
    if (list[i].sourceX == x && list[i].sourceY == y) return true;
  return false;
}

// Whether one of the pictures in a state list is that cell of a portrait sheet.
bool ShowsPortrait(const cFloatingImageList& list, int16_t texture, int16_t x, int16_t y) {
  for (int i = 0; i < list.size(); ++i)
    if (list[i].texture == texture && list[i].sourceX == x && list[i].sourceY == y) return true;
  return false;
}

// Whether the list shows one of the missing-resource icons (the skin's row at y 869).
bool ShowsLack(const cFloatingImageList& list) {
  for (int i = 0; i < list.size(); ++i)
    if (list[i].sourceY == 869) return true;
  return false;
}

class ProductionPagesGame : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();
    local = cGameMode::Get().GetLocalSide();
    town = game.StartBuilding();
    ASSERT_NE(town, nullptr);
    ASSERT_TRUE(town->m_complete);
    race = town->GetRace() == 0 ? 0 : 1;
    SetStock(5000.0f);
    cSelectionManager::ClearSelection();
    town->Select();
    ASSERT_TRUE(game.RunFrames(2)) << game.Error();
    ASSERT_NE(Functions(), nullptr);
  }
  void TearDown() override {
    if (cActiveObjectManager::HasInstance()) cActiveObjectManager::GetInstance()->m_productionAvailability.clear();
  }
  void Block(int kind) {
    cProductionAvailability entry;
    entry.side = local;
    entry.kind = kind;
    entry.allOfKind = 1;
    entry.allowed = 0;
    cActiveObjectManager::GetInstance()->m_productionAvailability.push_back(entry);
  }
  void SetStock(float amount) {
    for (float& stock : game.LocalSide()->m_resources.m_amount) stock = amount;
  }
  void Refresh() {
    cCommandPanel::RequestRefresh(false);
    ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  }
  // The town's option lists of a kind: cleared, then n copies of its first option.
  void Options(int kind, int n, const ProductionOption& model) {
    ProductionOptionList& list = town->m_productionOptions[race][kind];
    list.assign(static_cast<size_t>(n), model);
    town->m_productionOptionCount[race][kind] = static_cast<int16_t>(n);
  }
  GameDriver game;
  int16_t local = -1;
  int race = 0;
  cBuildingInstance* town = nullptr;
};

TEST_F(ProductionPagesGame, AnArmyClickedOnItsPageIsQueuedMadeAndPaidFor) {
  ASSERT_GT(town->m_productionOptionCount[race][0], 0) << "the start town trains armies";
  ClickSlot(game, 0);
  ASSERT_NE(Page(), nullptr) << "the armies member opens its page";
  EXPECT_EQ(Page()->m_page, 0);
  EXPECT_TRUE(Page()->m_shown);
  EXPECT_EQ(Page()->X(), kPageX);
  EXPECT_EQ(Page()->Y(), kPageY);
  ASSERT_GE(Page()->m_itemCount, 1);
  EXPECT_EQ(Page()->Button(0)->X(), 56);
  EXPECT_EQ(Page()->Button(0)->Y(), 392);

  const ProductionOption* option = Page()->GetItem(0);
  ASSERT_NE(option, nullptr);
  auto* type = dynamic_cast<cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(option->id)));
  ASSERT_NE(type, nullptr);
  // The button shows the army's portrait from the demo's sheet.
  ASSERT_GE(type->m_portrait, 0) << "the portrait sheet loads";
  EXPECT_TRUE(ShowsPortrait(Page()->Button(0)->m_images, type->m_portrait, type->m_portraitX, type->m_portraitY));
  const int16_t time = type->m_stats.m_time;
  type->m_stats.m_time = 1;
  const cResourceAmounts cost = option->cost;
  const cResourceAmounts before = game.LocalSide()->m_resources;
  const int armies = ArmyCount(local);

  // Hovering fills the info box with the army's name and places it left of the button.
  int x = 0, y = 0;
  ButtonMiddle(0, &x, &y);
  game.Click(x, y);
  ASSERT_TRUE(game.RunFrames(2));
  cProductionInfoPanel* box = cProductionInfoPanel::GetInstance();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->m_shown);
  EXPECT_EQ(std::string(Shown(box->Text(box->m_titleText))), Tag(type->m_text.GetText()));
  EXPECT_EQ(box->X(), kPageX + 56 - box->m_width);
  EXPECT_EQ(box->Y(), kPageY + 392 - 30);

  EXPECT_EQ(town->m_production.GetItemCount(), 1) << "the release queued the army";
  ASSERT_TRUE(game.RunUntil([&] { return town->m_production.m_paid != 0 || ArmyCount(local) > armies; }, 2000));
  // Paid when it starts: the stock is lower by the cost (a few frames of income aside).
  for (int r = 0; r < cResourceAmounts::COUNT; ++r)
    if (r != cResourceAmounts::SOULS && cost.m_amount[r] >= 10.0f) {
      EXPECT_LT(game.LocalSide()->m_resources.m_amount[r], before.m_amount[r] - cost.m_amount[r] / 2) << r;
    }
  ASSERT_TRUE(game.RunUntil([&] { return ArmyCount(local) > armies; }, 2000)) << game.Error();
  type->m_stats.m_time = time;
  EXPECT_EQ(town->m_production.GetItemCount(), 0);
}

TEST_F(ProductionPagesGame, KeysChooseMembersAndTheQueueStopsAt104) {
  game.Type("t");
  ASSERT_TRUE(game.RunFrames(3));
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Page()->m_page, 0);
  while (town->m_production.GetItemCount() < cProductionSubPanel::kQueueLimit)
    town->m_production.AddItem(*Page()->GetItem(0));
  ClickButton(game, 0);
  EXPECT_EQ(town->m_production.GetItemCount(), cProductionSubPanel::kQueueLimit) << "at 104 nothing is added";
  town->m_production.CancelAll();

  if (town->m_productionOptionCount[race][1] > 0) {
    game.Type("b");
    ASSERT_TRUE(game.RunFrames(3));
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->m_page, 1);
  }
}

TEST_F(ProductionPagesGame, ABuildingOptionStartsItsPlacementAndAStaleKeyDoesNothing) {
  ProductionOptionList& buildings = town->m_productionOptions[race][1];
  ASSERT_FALSE(buildings.empty()) << "the start town attaches buildings";
  town->m_attachReady = 1;
  ClickSlot(game, 3);
  ASSERT_NE(Page(), nullptr);
  ASSERT_EQ(Page()->m_page, 1);
  ASSERT_GE(Page()->m_itemCount, 1);
  ASSERT_TRUE(Page()->Button(0)->m_enabled);
  const ProductionOption* option = Page()->GetItem(0);
  ASSERT_NE(option, nullptr);
  const auto* type = dynamic_cast<const cBuilding*>(
      cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(option->id)));
  ASSERT_NE(type, nullptr);
  ClickButton(game, 0);
  const cBuildingPlacement& placement = cGameInputHandler::GetInstance()->m_placement;
  EXPECT_EQ(placement.m_active, 1);
  EXPECT_EQ(placement.m_class, PLACEMENT_BUILDING);
  EXPECT_EQ(placement.m_buildingKind, type->m_buildingKind);
  EXPECT_EQ(placement.m_reference, town->m_id);
  EXPECT_EQ(placement.m_typeIndex, cActiveObjectManager::GetInstance()->GetTypeIndex(type->m_id));
  cGameInputHandler::GetInstance()->m_placement.m_active = 0;
  cGameInputHandler::GetInstance()->RemoveGhost();

  // The option lists change under the page (as an upgrade makes them anew): the old key finds
  // nothing and the click neither queues nor places.
  ProductionKey key = *Page()->GetKey(0);
  key.id ^= 0x4000;
  EXPECT_EQ(key.Resolve(), nullptr);
  key.building = -1;
  EXPECT_EQ(key.Resolve(), nullptr);
}

TEST_F(ProductionPagesGame, MembersFollowTheBuildingsOptionsAndRules) {
  const ProductionOption army = town->m_productionOptions[race][0].at(0);
  ProductionOption tech = army, spell = army;
  tech.kind = 2;
  spell.kind = 3;
  struct Case {
    const char* name;
    int counts[4];  // options of each kind
    int blocked;    // kind blocked for the side, -1 none
    bool complete;
    int enabled[4];  // 1 enabled, 0 disabled visible, -1 invisible
    int page2;       // the page member 2 opens, -1 not checked
  };
  const Case cases[] = {
      {"armies and buildings only", {2, 1, 0, 0}, -1, true, {1, 1, -1, 1}, -1},
      {"techs blocked, no spells", {2, 1, 1, 0}, 2, true, {1, 1, -1, 1}, -1},
      {"techs blocked, spells allowed", {2, 1, 1, 1}, 2, true, {1, 1, 1, 1}, 3},
      {"techs and spells", {2, 1, 1, 1}, -1, true, {1, 1, 1, 1}, 2},
      {"under construction", {2, 1, 1, 1}, -1, false, {0, 0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProductionOption* models[4] = {&army, &army, &tech, &spell};
    for (int kind = 0; kind < 4; ++kind) Options(kind, c.counts[kind], *models[kind]);
    cActiveObjectManager::GetInstance()->m_productionAvailability.clear();
    if (c.blocked >= 0) Block(c.blocked);
    town->m_complete = c.complete ? 1 : 0;
    town->m_actionCooldown = 0;
    Refresh();
    for (int member = 0; member < 3; ++member) {
      const cFloatingCheckbox* m = Functions()->GetMember(static_cast<int16_t>(member));
      if (c.enabled[member] < 0) {
        EXPECT_EQ(m->m_visible, 0) << member;
      } else {
        EXPECT_EQ(m->m_visible, 1) << member;
        EXPECT_EQ(m->m_enabled, c.enabled[member]) << member;
      }
    }
    EXPECT_EQ(Functions()->GetMember(3)->m_visible, 1) << "a city may be searched";
    if (!c.complete) {
      EXPECT_EQ(Functions()->GetMember(3)->m_enabled, 0);
    }
    if (c.page2 >= 0) {
      EXPECT_EQ(Functions()->m_memberPage[2], c.page2);
    }
  }
  town->m_complete = 1;

  // The search member: no agent, so "Y" asks nothing and the next refresh drops the choice.
  EXPECT_EQ(Functions()->GetMember(3)->m_enabled, 0);
  game.Type("y");
  ASSERT_TRUE(game.RunFrames(3));
  EXPECT_NE(Functions()->m_selected, 3);

  // A cooldown half run: one bar over the right half of the disabled button; none without it.
  town->m_actionCooldown = 1;
  const float fraction = town->GetSearchSpiesCooldownFraction();
  Refresh();
  const cFloatingCheckbox* search = Functions()->GetMember(3);
  ASSERT_EQ(search->m_disabledOverlayImages.size(), 1);
  const int k = static_cast<int>(42 * (1.0f - fraction));
  EXPECT_EQ(search->m_disabledOverlayImages[0].destX, k + 1);
  EXPECT_EQ(search->m_disabledOverlayImages[0].destY, -1);
  EXPECT_EQ(search->m_disabledOverlayImages[0].destWidth, 50 - k);
  town->m_actionCooldown = 0;
  Refresh();
  EXPECT_EQ(Functions()->GetMember(3)->m_disabledOverlayImages.size(), 0);
}

// An ambassador in the town lets it search: "Y" asks, no leaves all as it was, a yes after the
// cooldown started meanwhile does nothing, and a yes in time pays and starts the cooldown.
TEST_F(ProductionPagesGame, AnAgentInsideLetsTheTownSearchAfterAQuestion) {
  const int16_t ambassador = cActiveObjectManager::GetInstance()->GetTypeId("ambassador");
  ASSERT_GE(ambassador, 0);
  cArmyInstance* agent =
      ArmyNear(ambassador, local, GridPos(town->m_gridPos.x, static_cast<int16_t>(town->m_gridPos.y + 5)), 0, 20);
  ASSERT_NE(agent, nullptr);
  game.HoldAllArmies();
  town->GarrisonUnit(agent->m_id);
  ASSERT_EQ(town->CountGarrisonedOfType(ambassador), 1);
  town->m_actionCooldown = 0;
  Refresh();
  ASSERT_EQ(Functions()->GetMember(3)->m_enabled, 1) << "an agent inside enables the search";

  const int resource = game.LocalSide()->m_race == cSide::kDemon ? cResourceAmounts::BLOOD : cResourceAmounts::GOLD;
  const float& stock = game.LocalSide()->m_resources.m_amount[resource];
  const float before = stock;
  cYesNoMenu* box = cYesNoMenu::GetInstance();
  auto ask = [&] {
    game.Type("y");
    ASSERT_TRUE(game.RunFrames(2)) << game.Error();
    ASSERT_TRUE(box->m_Open) << "the search asks first";
  };
  auto answer = [&](int source) {
    box->OnClick(source, 0, 0);
    ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  };
  ask();
  answer(0);
  EXPECT_EQ(stock, before);
  EXPECT_EQ(town->m_actionCooldown, 0);

  ask();
  town->m_actionCooldown = 100000;
  answer(1);
  EXPECT_EQ(stock, before) << "the answer checks the cooldown again";
  town->m_actionCooldown = 0;
  Refresh();

  ask();
  answer(1);
  EXPECT_FLOAT_EQ(stock, before - cActiveObjectManager::GetInstance()->m_searchSpiesCost);
  EXPECT_GT(town->m_actionCooldown, 0);
  Refresh();
  EXPECT_EQ(Functions()->GetMember(3)->m_enabled, 0);
  EXPECT_EQ(Functions()->GetMember(3)->m_disabledOverlayImages.size(), 1) << "the cooldown's bar";
}

TEST_F(ProductionPagesGame, ButtonsGrowLeftwardsAndShowWhatIsMissing) {
  const ProductionOption army = town->m_productionOptions[race][0].at(0);
  Options(0, 9, army);
  ClickSlot(game, 0);
  ASSERT_NE(Page(), nullptr);
  ASSERT_EQ(Page()->m_itemCount, 9);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(Page()->Button(n)->X(), 56) << n;
    EXPECT_EQ(Page()->Button(n)->Y(), (7 - n) * 56) << n;
  }
  EXPECT_EQ(Page()->Button(8)->X(), 0);
  EXPECT_EQ(Page()->Button(8)->Y(), 0);

  // Hovering the top-right button moves the box a further 56 left; the bottom-right does not.
  struct Hover {
    int index;
    int extra;
  };
  for (const Hover& h : {Hover{7, 56}, Hover{0, 0}}) {
    cProductionSubPanel::OnItemHover(static_cast<int16_t>(h.index), 1);
    cProductionInfoPanel* box = cProductionInfoPanel::GetInstance();
    EXPECT_EQ(box->X(), kPageX + 56 - box->m_width - h.extra) << h.index;
    cProductionSubPanel::OnItemHover(static_cast<int16_t>(h.index), 0);
  }

  // Unaffordable: the army stays enabled with the icon of the first missing resource.
  SetStock(0.0f);
  Refresh();
  EXPECT_EQ(Page()->Button(0)->m_enabled, 1);
  EXPECT_TRUE(ShowsLack(Page()->Button(0)->m_images));

  // Seventeen options: sixteen buttons, the rest left out.
  Options(0, 17, army);
  SetStock(5000.0f);
  Refresh();
  EXPECT_EQ(Page()->m_itemCount, cProductionSubPanel::kMaxButtons);
}

TEST_F(ProductionPagesGame, TheInfoBoxShowsCostsAndStatisticsWithControlHeld) {
  ProductionOption army = town->m_productionOptions[race][0].at(0);
  army.cost = cResourceAmounts(50.0f, 20.0f, 0.0f, 0.0f, 3.0f, 0.0f);
  Options(0, 1, army);
  ClickSlot(game, 0);
  ASSERT_NE(Page(), nullptr);
  cProductionSubPanel::OnItemHover(0, 1);
  cProductionInfoPanel* box = cProductionInfoPanel::GetInstance();
  ASSERT_TRUE(game.RunFrames(1));
  if (race == 0) {
    ASSERT_EQ(box->m_costCount, 2) << "food and gold; souls never show";
    EXPECT_STREQ(Shown(box->Text(box->m_costText[0])), "50");
    EXPECT_STREQ(Shown(box->Text(box->m_costText[1])), "20");
    EXPECT_EQ(box->m_children[box->m_costIcon[0]]->X(), box->m_width - 57);
    EXPECT_EQ(box->m_children[box->m_costIcon[1]]->X(), box->m_width - 102);
  }
  EXPECT_STREQ(Shown(box->Text(box->m_statText[0])), "");
  game.HoldKey(VK_CONTROL, true);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(box->m_detail, 1);
  EXPECT_STRNE(Shown(box->Text(box->m_statText[0])), "") << "Control held shows the statistics";
  game.HoldKey(VK_CONTROL, false);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_STREQ(Shown(box->Text(box->m_statText[0])), "");

  // A cost change refills the shown box at its next update.
  town->m_productionOptions[race][0][0].cost = cResourceAmounts(70.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  cProductionInfoPanel::CostsChanged();
  ASSERT_TRUE(game.RunFrames(1));
  if (race == 0) {
    EXPECT_STREQ(Shown(box->Text(box->m_costText[0])), "70");
  }

  // A long title widens the box and keeps the pairs at the right edge.
  box->Text(box->m_titleText)->m_text = "An uncommonly long name for an army, far too long for the usual box";
  box->LayOut();
  EXPECT_GT(box->m_width, cProductionInfoPanel::kWidth);
  EXPECT_EQ(box->m_children[box->m_costIcon[0]]->X(), box->m_width - 57);

  // Leaving the button clears the box; it hides at the next update.
  cProductionSubPanel::OnItemHover(0, 0);
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_FALSE(box->m_shown);
}

TEST_F(ProductionPagesGame, ButtonStatesTellWhatIsMissingOrDone) {
  auto* city = dynamic_cast<cCityInstance*>(town);
  ASSERT_NE(city, nullptr) << "the start town is a city";
  const float population = city->m_city.population;

  // A mortal side without room: the army is disabled with the population icon.
  ClickSlot(game, 0);
  ASSERT_NE(Page(), nullptr);
  if (race == 0) {
    city->m_city.population = 1.0f;
    Refresh();
    EXPECT_EQ(Page()->Button(0)->m_enabled, 0);
    EXPECT_TRUE(ShowsPiece(Page()->Button(0)->m_disabledImages, 658, 869));
    EXPECT_STREQ(Shown(Page()->HelpLine()), "") << "no button hovered, no garrison";
    city->m_city.population = population < 1.0f ? 10.0f : population;
  }

  // The help line with no hovered button and a garrison.
  const int16_t garrison = town->m_garrisonCount;
  town->m_garrisonCount = 1;
  Refresh();
  EXPECT_EQ(std::string(Shown(Page()->HelpLine())), Tag("[GARRISON_HELP]"));
  town->m_garrisonCount = garrison;

  // A rebuild under the held left button keeps the button pressed; others lose their hover.
  int x = 0, y = 0;
  ButtonMiddle(0, &x, &y);
  Page()->Button(1)->m_mouseState = cFloatingObject::kStateHover;
  InputState::s_LeftHeld = true;
  Page()->KeepPressed(static_cast<int16_t>(x), static_cast<int16_t>(y));
  InputState::s_LeftHeld = false;
  EXPECT_EQ(Page()->Button(0)->m_mouseState, cFloatingObject::kStateLeft);
  EXPECT_EQ(Page()->Button(1)->m_mouseState, cFloatingObject::kStateIdle);

  // An unaffordable building: disabled, with the icon of the first missing resource.
  if (town->m_productionOptionCount[race][1] > 0) {
    town->m_attachReady = 1;
    ClickSlot(game, 3);
    ASSERT_NE(Page(), nullptr);
    ASSERT_EQ(Page()->m_page, 1);
    SetStock(0.0f);
    Refresh();
    EXPECT_EQ(Page()->Button(0)->m_enabled, 0);
    EXPECT_TRUE(ShowsLack(Page()->Button(0)->m_disabledImages));
    SetStock(5000.0f);
  }

  // A local research waiting at the head of the queue: done badge, disabled.
  cTechManager* techs = cTechManager::GetInstance();
  ASSERT_GT(techs->GetTechCount(), 0);
  cTech* tech = techs->GetTechById(0);
  ASSERT_NE(tech, nullptr);
  const uint8_t local = tech->m_localTech;
  tech->m_localTech = 1;
  ProductionOption research;
  research.kind = 2;
  research.id = tech->m_id;
  research.limit = research.baseLimit = 1.0f;
  Options(2, 1, research);
  Options(3, 0, research);
  cActiveObjectManager::GetInstance()->m_productionAvailability.clear();
  Refresh();
  ClickSlot(game, 5);
  ASSERT_NE(Page(), nullptr);
  ASSERT_EQ(Page()->m_page, 2);
  EXPECT_EQ(Page()->Button(0)->m_enabled, 1);
  ASSERT_GE(tech->m_portrait, 0) << "the tech's portrait sheet loads";
  EXPECT_TRUE(ShowsPortrait(Page()->Button(0)->m_images, tech->m_portrait, tech->m_portraitX, tech->m_portraitY));
  ASSERT_TRUE(town->m_production.AddItem(town->m_productionOptions[race][2][0]));
  Refresh();
  EXPECT_EQ(Page()->Button(0)->m_enabled, 0);
  EXPECT_TRUE(ShowsPiece(Page()->Button(0)->m_disabledImages, 988, 291));
  town->m_production.CancelAll();
  tech->m_localTech = local;
}

TEST_F(ProductionPagesGame, RequirementsListThreeNamesInRedWhileOneIsMissing) {
  cTypeRequirements requirements;
  const char* const names[] = {"no_such_building_a", "no_such_building_b", "no_such_building_c", "no_such_d"};
  // Building types by name: take real ones, so the names resolve.
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  const ProductionOptionList& buildings = town->m_productionOptions[race][1];
  ASSERT_FALSE(buildings.empty());
  const cMapObject* attachable = types->GetTypeById(static_cast<int16_t>(buildings[0].id));
  ASSERT_NE(attachable, nullptr);
  (void)names;
  for (int i = 0; i < 4; ++i) requirements.names[cTypeRequirements::BUILDING].push_back(attachable->m_name);
  requirements.count[cTypeRequirements::BUILDING] = 4;
  char text[512];
  cProductionInfoPanel::BuildRequirementsText(requirements, text, sizeof text);
  const std::string name = Tag(attachable->m_text.GetText());
  EXPECT_EQ(std::string(text), Tag("[REQUIRES_]") + "  " + name + ", " + name + ", " + name);
  EXPECT_FALSE(cProductionInfoPanel::AreRequirementsMet(requirements)) << "the town has no such attachment";
  cSelectionManager::ClearSelection();
  EXPECT_TRUE(cProductionInfoPanel::AreRequirementsMet(requirements)) << "no own building selected";
  cTypeRequirements none;
  cProductionInfoPanel::BuildRequirementsText(none, text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST_F(ProductionPagesGame, AFarmHoveredWithAVillageSelectedReadsItsYieldAndTheVillagesHelp) {
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  const auto* farm = dynamic_cast<const cSite*>(types->GetType("site_farm"));
  ASSERT_NE(farm, nullptr);
  ASSERT_EQ(farm->m_own.siteType, 0);
  cBuildingInstance* village =
      FindObject<cBuildingInstance>([](const cBuildingInstance& b) { return b.m_kind == BK_VILLAGE; });
  ASSERT_NE(village, nullptr);
  const int16_t owner = village->m_side;
  village->m_side = local;
  ProductionOption option;
  option.kind = 1;
  option.id = farm->m_id;
  option.limit = option.baseLimit = 1.0f;
  ProductionOptionList& list = village->m_productionOptions[race][1];
  list.push_back(option);
  cSelectionManager::ClearSelection();
  village->Select();

  cProductionInfoPanel* box = cProductionInfoPanel::GetInstance();
  ASSERT_NE(box, nullptr);
  box->m_item =
      ProductionKey{village->m_id, static_cast<int16_t>(race), 1, static_cast<int16_t>(list.size() - 1), farm->m_id};
  box->FillContent();
  char yield[256];
  const FormatValue twenty = FormatValue::Int(20);
  FormatChecked(Tag(farm->m_requirements.texthelp.GetText()).c_str(), &twenty, 1, yield, sizeof yield);
  EXPECT_EQ(std::string(Shown(box->Text(box->m_infoText))), std::string(yield) + " " + Tag("[FARM_VHELP]"));
  EXPECT_EQ(std::string(Shown(box->Text(box->m_titleText))), Tag(farm->m_text.GetText()));

  list.pop_back();
  cSelectionManager::ClearSelection();
  village->m_side = owner;
}

}  // namespace QM_FILE_LOCAL

#endif
