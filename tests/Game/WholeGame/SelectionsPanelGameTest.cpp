// The selections panel in a skirmish on Twin Fords: the grid of the selected armies, the building
// view with its garrison or garrison size, clicks posted on grid units, the current unit's
// buttons, their help and the script host's view of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cCommanderList.h"
#include "Game/Armies/cMoraleManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cAttackSet.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cVillage.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cInfoPanel.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/SelectionsUnits.h"
#include "Game/HudCommand/cFunctionPanel.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Objects/cListManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"
#include "Platform/win32/Win32Input.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// Checks what the selections panel shows for chosen armies, buildings and a demon stone in a live,
// held skirmish, and what clicks, help texts and scripts do with it. A test makes armies through
// the fixture, changes their stats or their type, selects them and lets frames run so that the
// panel builds its children. The helpers then find those children again by click callback, by
// recorded index or by the source position of an image. Selection, panel, army types and script
// state are reached through singletons and shared records, so the order of change, selection,
// frames and reading matters throughout.
cSelectionsPanel* Panel() { return cSelectionsPanel::GetInstance(); }

// The screen point of a panel point: the panel sits at (516, 585).
void ClickPanel(GameDriver& game, int x, int y, bool right = false) {
  // Panel point (26, 48) becomes window point (542, 633).
  if (right)
    game.RightClick(516 + x, 585 + y);
  else
    game.Click(516 + x, 585 + y);
  // The click only reaches the panel while frames run, so callers can read the result as soon as
  // this returns. A fatal failure here leaves the helper alone, and the calling test goes on.
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
}

// The grid's unit buttons as (x, y, size), in child order.
struct Placed {
  int x, y, size;
  // The vectors of places are compared as a whole by EXPECT_EQ, which needs this operator.
  bool operator==(const Placed& o) const { return x == o.x && y == o.y && size == o.size; }
};
std::vector<Placed> GridButtons() {
  std::vector<Placed> out;
  for (int16_t i = 0; i < Panel()->m_childCount; ++i) {
    auto* button = dynamic_cast<cFloatingButton*>(Panel()->m_children[i]);
    // The panel also holds attack, spell and promote buttons of the same class, so a unit button
    // is told apart by its callback. Children of another class come out of the cast as null and
    // are skipped.
    if (button && button->m_clickCallback == cSelectionsPanel::OnUnitButtonClick)
      out.push_back({button->X(), button->Y(), button->m_width});
  }
  return out;
}

// The unit of the k-th grid button.
cArmyInstance* UnitAt(int k) {
  // Counts unit buttons only: the increment stands last in the condition and is not reached for
  // other children. For k = 1 the first unit button compares 0 and the second compares 1 and is
  // returned; with too few buttons the result is null.
  int seen = 0;
  for (int16_t i = 0; i < Panel()->m_childCount; ++i) {
    auto* button = dynamic_cast<cFloatingButton*>(Panel()->m_children[i]);
    if (button && button->m_clickCallback == cSelectionsPanel::OnUnitButtonClick && seen++ == k)
      return Panel()->UnitOfChild(i);
  }
  return nullptr;
}

// The health bar of a unit in the grid; null when it has none.
cFloatingGraphic* HealthBarOf(const cArmyInstance* army) {
  // Relies on the health bar being the child directly after its unit's button, so the index minus
  // one leads back to the unit. A change in the order in which the grid adds its children breaks
  // this lookup.
  for (int i = 0; i < Panel()->m_healthBars.size(); ++i)
    if (Panel()->UnitOfChild(static_cast<int16_t>(Panel()->m_healthBars[i] - 1)) == army)
      return dynamic_cast<cFloatingGraphic*>(Panel()->Child(Panel()->m_healthBars[i]));
  return nullptr;
}

std::string Text(int16_t index) {
  // A child that is no text, or a text without content, reads as an empty string, so a comparison
  // fails instead of reading through null.
  auto* text = dynamic_cast<cFloatingText*>(Panel()->Child(index));
  return text && text->m_text.GetText() ? text->m_text.GetText() : "";
}

// The number image an attack button carries: its index, or -1 for none.
int AttackNumber(int slot) {
  // The number images lie in source column 988, 22 pixels apart from row 181 on: a source row of
  // 203 gives (203 - 181) / 22 = 1. A missing button gives -2, so that it cannot pass for a button
  // without a number.
  const cFloatingButton* button = Panel()->ButtonChild(Panel()->m_attackButtons[slot]);
  if (!button) return -2;
  for (int i = 0; i < button->m_images.size(); ++i)
    if (button->m_images[i].sourceX == 988) return (button->m_images[i].sourceY - 181) / 22;
  return -1;
}

class SelectionsPanelGame : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();
    local = cGameMode::Get().GetLocalSide();
    ASSERT_NE(Panel(), nullptr);
    city = game.StartBuilding();
    ASSERT_NE(city, nullptr);
  }
  // Runs before the fixture's members are destroyed, so the game is still up while the type
  // records are written.
  void TearDown() override {
    for (auto& kept : large) kept.first->m_large = kept.second;
    for (auto& kept : attacks) kept.first->m_attacks.descriptions = kept.second;
  }
  // Armies of a type of their own size, made for the test beside the start building.
  std::vector<cArmyInstance*> Make(int16_t typeId, int count, bool isLarge, int16_t side = -1) {
    auto* type = dynamic_cast<cArmy*>(cActiveObjectManager::GetInstance()->GetTypeById(typeId));
    // The method returns a value, where gtest's ASSERT macros cannot be used, so a missing type is
    // reported and then left by hand with an empty list.
    EXPECT_NE(type, nullptr);
    if (!type) return {};
    large.emplace_back(type, type->m_large);
    // Size belongs to the type and not to the single army, so one type cannot supply large and
    // small units at the same time.
    type->m_large = isLarge ? 1 : 0;
    std::vector<cArmyInstance*> made;
    for (int i = 0; i < count; ++i) {
      // Rows of eight, two cells apart, starting five cells from the city; each call moves its
      // block six cells further. The tenth army (i = 9) of the second call is wanted at x + 2, y +
      // 5 + 2 + 6 = y + 13. Three rows, or 24 armies, fit before a block would run into the next
      // one.
      const GridPos wanted(static_cast<int16_t>(city->m_gridPos.x + 2 * (i % 8)),
                           static_cast<int16_t>(city->m_gridPos.y + 5 + 2 * (i / 8) + 6 * placed));
      // A negative side stands for the local player. An army that finds no place is reported and
      // left out, so the list can be shorter than the count asked for.
      cArmyInstance* army = ArmyNear(typeId, side < 0 ? local : side, wanted, 0, 20);
      EXPECT_NE(army, nullptr);
      if (army) made.push_back(army);
    }
    // Counts calls, not armies, so a call for zero armies also uses up a block.
    ++placed;
    // The hold taken when the skirmish started came before these armies existed, so it is asked
    // for again.
    game.HoldAllArmies();
    return made;
  }
  void SelectOnly(const std::vector<cArmyInstance*>& armies) {
    cSelectionManager::ClearSelection();
    for (cArmyInstance* army : armies) army->Select();
    // The panel takes up the new selection while frames run; its children are read only after
    // this.
    ASSERT_TRUE(game.RunFrames(2)) << game.Error();
  }
  void SetAttacks(cArmy* type, const std::vector<cAttackDescription>& descriptions) {
    attacks.emplace_back(type, type->m_attacks.descriptions);
    // The new attacks go to the type and nothing is rebuilt here. A test that looks at the buttons
    // has to select afterwards, while one that asks for the help text reads the change directly.
    type->m_attacks.descriptions = descriptions;
  }
  // Two different types, so that a test can have large and small units side by side. The size
  // itself comes from the flag given to Make, not from the id.
  static constexpr int16_t kLargeType = 3, kSmallType = 1;
  GameDriver game;
  int16_t local = -1;
  int placed = 0;
  cBuildingInstance* city = nullptr;
  std::vector<std::pair<cArmy*, int32_t>> large;
  std::vector<std::pair<cArmy*, std::vector<cAttackDescription>>> attacks;
};

// The chance is a weight and not a percentage: the help works out the share among the attacks of
// the same class, here those with equal flags.
cAttackDescription Described(int32_t flags, float chance, int16_t level, const char* name, const char* text) {
  cAttackDescription d;
  d.attackIds = {1};
  d.flags = flags;
  d.chance = chance;
  d.require_level = level;
  d.name.Assign(name);
  d.text.Assign(text);
  return d;
}

TEST_F(SelectionsPanelGame, GridsPlaceLargeUnitsThenSmallOnesInBlocks) {
  struct Case {
    const char* name;
    int large, small;
    bool own;
    std::vector<Placed> expected;
  };
  // Large units take 64 pixels and run along the row; small ones take 32 and fill downwards first,
  // so the third of them starts a new column at x = 42. Small units begin where the large ones
  // end: two large give 10 + 2 * 64 = 138. The foreign grid holds four large units to a row and
  // two rows, which leaves the ninth without a button, while the own grid starts a new row after
  // three.
  const std::vector<Case> cases = {
      {"nine large, foreign grid",
       9,
       0,
       false,
       {{10, 32, 64},
        {74, 32, 64},
        {138, 32, 64},
        {202, 32, 64},
        {10, 96, 64},
        {74, 96, 64},
        {138, 96, 64},
        {202, 96, 64}}},
      {"five small", 0, 5, false, {{10, 32, 32}, {10, 64, 32}, {42, 32, 32}, {42, 64, 32}, {74, 32, 32}}},
      {"own, two large and three small",
       2,
       3,
       true,
       {{10, 32, 64}, {74, 32, 64}, {138, 32, 32}, {138, 64, 32}, {170, 32, 32}}},
      {"own, four large", 4, 0, true, {{10, 32, 64}, {74, 32, 64}, {138, 32, 64}, {10, 96, 64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Large units are selected ahead of the small ones, and a count of zero simply adds none.
    std::vector<cArmyInstance*> armies = Make(kLargeType, c.large, true);
    const std::vector<cArmyInstance*> small = Make(kSmallType, c.small, false);
    armies.insert(armies.end(), small.begin(), small.end());
    SelectOnly(armies);
    // The selected armies are the player's own, so the frames have laid out the own grid. Building
    // the other grid directly replaces it and tests that layout without enemy armies.
    if (!c.own) Panel()->BuildSelectionGrid();
    EXPECT_EQ(GridButtons(), c.expected);
    // The armies of one case must be gone before the next makes its own, or they would still be in
    // the level; the frames let the deaths take effect.
    for (cArmyInstance* army : armies) army->Die(nullptr);
    ASSERT_TRUE(game.RunFrames(2));
  }
}

TEST_F(SelectionsPanelGame, APoweredUnitsHealthBarSitsHigherWithItsPowerBarBelow) {
  const std::vector<cArmyInstance*> armies = Make(kLargeType, 2, true);
  // Both maxima are set by hand so that the type's own power does not matter, and before the
  // selection, because the bars are made when the grid is built. Only the unit with a maximum
  // above zero gets a power bar.
  armies[0]->m_stats.m_maxPower[cObjectStats::FINAL] = 40;
  armies[0]->m_stats.m_power = 10;
  armies[1]->m_stats.m_maxPower[cObjectStats::FINAL] = 0;
  SelectOnly(armies);
  ASSERT_EQ(Panel()->m_healthBars.size(), 2);
  ASSERT_EQ(Panel()->m_powerBars.size(), 1);
  const cFloatingGraphic* powered = HealthBarOf(armies[0]);
  const cFloatingGraphic* plain = HealthBarOf(armies[1]);
  ASSERT_TRUE(powered && plain);
  const auto* power = dynamic_cast<const cFloatingGraphic*>(Panel()->Child(Panel()->m_powerBars[0]));
  EXPECT_EQ(plain->Y() - powered->Y(), 4) << "the powered unit's bar is lifted";
  EXPECT_EQ(power->Y(), powered->Y() + 4);
  // Image 1 is the fill. It is left out altogether when there is nothing to show, which is why the
  // empty bar further down has a single image.
  ASSERT_EQ(power->m_images.size(), 2);
  EXPECT_EQ(power->m_images[1].destWidth, 8) << "a quarter of the power fills a quarter of 32 pixels";

  // Out-of-range fills draw empty or full, and a refresh follows life.
  auto* health = const_cast<cFloatingGraphic*>(plain);
  Panel()->SetHealthBar(health, -20, true);
  EXPECT_EQ(health->m_images.size(), 1) << "no fill";
  Panel()->SetHealthBar(health, 250, true);
  EXPECT_EQ(health->m_images[1].destWidth, 32);
  // A hit on a selected unit refills its bar in place: the grid is not built again.
  armies[1]->m_stats.m_life = armies[1]->m_stats.m_maxLife[cObjectStats::FINAL];
  armies[1]->TakeDamage(-1, static_cast<int32_t>(armies[1]->m_stats.m_maxLife[cObjectStats::FINAL] / 2.0f));
  ASSERT_TRUE(game.RunFrames(1));
  ASSERT_EQ(HealthBarOf(armies[1]), health) << "the same bar, refilled";
  EXPECT_EQ(health->m_images[1].destWidth, 16);
}

TEST_F(SelectionsPanelGame, TheBuildingViewShowsTheGarrisonOrOnlyItsSize) {
  // Thirteen is the largest garrison tried below, one more than the twelve that still get the
  // smaller label.
  const std::vector<cArmyInstance*> members = Make(kSmallType, 13, false);
  cBuildingInstance* foreign = nullptr;
  cBuildingInstance* village = nullptr;
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  // The highest id is itself in use as an id, hence the inclusive bound; an id without an object
  // fails the cast and is passed over.
  for (InstanceId id = 0; id <= table->m_highestId; ++id)
    if (auto* b = dynamic_cast<cBuildingInstance*>(table->GetObject(id))) {
      // The type is checked as well as the kind, because the camp flag is later written through
      // the type's village record.
      if (!village && b->m_kind == BK_VILLAGE && dynamic_cast<cVillage*>(b->m_type)) village = b;
      // Allied sides are ruled out because the test is about what an enemy may see, and sides from
      // 8 up are not taken as enemies.
      if (!foreign && b->m_side != local && b->m_side < 8 && b->m_kind != BK_VILLAGE &&
          !cGameScenarioData::GetInstance()->AreAllied(b->m_side, local))
        foreign = b;
    }
  ASSERT_NE(foreign, nullptr);
  ASSERT_NE(village, nullptr);
  UnitGroupManager* groups = UnitGroupManager::GetInstance();
  // A group of the test's own is lent to the foreign building, so its real garrison is not touched
  // and can be given back by its id.
  const int32_t groupId = groups->NewGroup();
  const int32_t keptGroup = foreign->m_garrisonGroup;
  foreign->m_garrisonGroup = groupId;
  struct Case {
    int count;
    const char* expected;
  };
  // The cases stand on both sides of the step between twelve and thirteen, and an empty garrison
  // has a label of its own apart from a small one.
  for (const Case& c : {Case{13, "[GARRISONSIZE4]"}, Case{12, "[GARRISONSIZE3]"}, Case{0, "[GARRISONSIZE0]"},
                        Case{2, "[GARRISONSIZE1]"}}) {
    SCOPED_TRACE(c.expected);
    UnitGroup* group = groups->GetGroup(groupId);
    group->Clear();
    for (int i = 0; i < c.count; ++i) group->AddUnit(members[i]->m_id);
    cSelectionManager::ClearSelection();
    foreign->Select();
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(Panel()->m_viewKind, 1);
    // The expected text is looked up by the same key, so the check does not depend on the language
    // of the game's texts.
    EXPECT_EQ(Text(Panel()->m_helpTextIndex), cTextLibrary::GetInstance()->GetText(c.expected));
    EXPECT_TRUE(GridButtons().empty()) << "an enemy sees no units";
  }
  foreign->m_garrisonGroup = keptGroup;

  // A camp hides even from the viewer's agents; another village shows them its units.
  auto* villageType = dynamic_cast<cVillage*>(village->m_type);
  const int16_t villageSide = village->m_side;
  // Only the side field is changed, to get an enemy village with one agent of the local player
  // inside; the spies are indexed by the side that sent them.
  village->m_side = foreign->m_side;
  village->m_spiesInside[local] = 1;
  villageType->m_own.isCamp = 1;
  cSelectionManager::ClearSelection();
  village->Select();
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(Text(Panel()->m_helpTextIndex), cTextLibrary::GetInstance()->GetText("[GARRISONSIZE5]"));
  villageType->m_own.isCamp = 0;
  // The selection stays the same while the type's flag changes, so the panel has to be told to
  // build itself again.
  cSelectionsPanel::RequestRebuild();
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(Panel()->m_helpTextIndex, -1) << "an agent inside sees the garrison itself";
  village->m_spiesInside[local] = 0;
  village->m_side = villageSide;

  // The own city: its units and the help line above the panel; no capacity, no label.
  for (int i = 0; i < 3; ++i) city->GarrisonUnit(members[i]->m_id);
  cSelectionManager::ClearSelection();
  city->Select();
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(GridButtons().size(), 3u);
  ASSERT_GE(Panel()->m_garrisonHelpIndex, 0);
  EXPECT_EQ(Panel()->Child(Panel()->m_garrisonHelpIndex)->Y(), -40);
  // With a production mode chosen the page's own help line speaks for the garrison.
  cFunctionPanel::SelectFunction(0, false);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(Panel()->m_garrisonHelpIndex, -1);
  EXPECT_TRUE(Panel()->Child(Panel()->m_garrisonLabelIndex)->m_visible);
  const int16_t bonus = city->m_garrisonBonus;
  // The bonus is part of the capacity, so the bonus that cancels the rest gives a capacity of
  // zero. With a capacity of 12 that includes a bonus of 2, the rest is 10 and the bonus becomes
  // -10.
  city->m_garrisonBonus = static_cast<int16_t>(-(city->GetGarrisonCapacity() - bonus));
  cSelectionsPanel::RequestRebuild();
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_FALSE(Panel()->Child(Panel()->m_garrisonLabelIndex)->m_visible);
  // The child just before the label belongs to it and has to disappear together with it.
  EXPECT_FALSE(Panel()->Child(static_cast<int16_t>(Panel()->m_garrisonLabelIndex - 1))->m_visible);
  city->m_garrisonBonus = bonus;

  // A left release on an own garrisoned unit sends it out.
  cSelectionsPanel::RequestRebuild();
  ASSERT_TRUE(game.RunFrames(2));
  const cArmyInstance* first = members[0];
  // The middle of the first small button, which is expected to show the first army that entered
  // the garrison.
  ClickPanel(game, 10 + 16, 32 + 16);
  // Leaving may empty the garrison or do away with its group, so both are checked before the group
  // is asked for the unit.
  ASSERT_TRUE(game.RunUntil([&] {
    return !city->m_garrisonCount || groups->GetGroup(city->m_garrisonGroup) == nullptr ||
           !groups->GetGroup(city->m_garrisonGroup)->Contains(first->m_id);
  })) << "the clicked unit leaves the garrison";
}

TEST_F(SelectionsPanelGame, ClicksOnGridUnitsChangeTheSelectionOrTheCurrentUnit) {
  const std::vector<cArmyInstance*> armies = Make(kLargeType, 3, true);
  armies[2]->m_stats.m_leadership[cObjectStats::FINAL] = 5;
  SelectOnly(armies);
  EXPECT_EQ(cSelectionsPanel::GetCurrentUnit(), armies[2]->m_id) << "the best leader";

  // A right release keeps the selection and changes the current unit.
  cArmyInstance* second = UnitAt(1);
  ASSERT_NE(second, nullptr);
  // If this unit were already the current one, the click below would prove nothing.
  ASSERT_NE(second->m_id, cSelectionsPanel::GetCurrentUnit());
  ClickPanel(game, 74 + 32, 32 + 32, true);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 3);
  EXPECT_EQ(cSelectionsPanel::GetCurrentUnit(), second->m_id);

  // Shift with a left release removes the unit; a plain left release leaves only it.
  game.HoldKey(VK_SHIFT, true);
  ClickPanel(game, 74 + 32, 32 + 32);
  game.HoldKey(VK_SHIFT, false);
  EXPECT_FALSE(second->m_selected);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 2);
  // Taking a unit out has rebuilt the grid, so the first button's unit is looked up anew.
  cArmyInstance* first = UnitAt(0);
  ClickPanel(game, 10 + 32, 32 + 32);
  EXPECT_TRUE(first->m_selected);
  EXPECT_EQ(cListManager::GetInstance()->m_selectionCount, 1);

  // Leaders all at 0: the first army of the selection.
  for (cArmyInstance* army : armies) army->m_stats.m_leadership[cObjectStats::FINAL] = 0;
  SelectOnly({armies[1], armies[2]});
  // Asks the game for the head of the selection, which need not be the army selected first here.
  const cArmyInstance* listFirst = command::FirstSelectedArmy();
  EXPECT_EQ(cSelectionsPanel::GetCurrentUnit(), listFirst->m_id);
  // A promotion asks to keep the current unit even when another now leads better.
  cArmyInstance* other = listFirst == armies[1] ? armies[2] : armies[1];
  other->m_stats.m_leadership[cObjectStats::FINAL] = 9;
  // The wish to keep the unit has to be there before the rebuild; without it the rebuild would
  // choose the army whose leadership is now 9.
  cSelectionsPanel::KeepCurrentUnit();
  cSelectionsPanel::RequestRebuild();
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(cSelectionsPanel::GetCurrentUnit(), listFirst->m_id);
}

TEST_F(SelectionsPanelGame, AttackButtonsAreNumberedWithinTheirClassAndTheirHelpShowsShares) {
  const std::vector<cArmyInstance*> armies = Make(kLargeType, 1, true);
  auto* type = dynamic_cast<cArmy*>(armies[0]->m_type);
  // One attack with flags 2 and two with flags 4, so that one class has a single member and the
  // other needs numbers.
  SetAttacks(type, {Described(2, 1.0f, 0, "Stab", ""), Described(4, 1.0f, 0, "Shoot", "Far"),
                    Described(4, 1.0f, 0, "Volley", "Farther")});
  armies[0]->m_stats.m_level = 1;
  SelectOnly(armies);
  EXPECT_EQ(AttackNumber(0), -1) << "one melee attack needs no number";
  EXPECT_EQ(AttackNumber(1), 0);
  EXPECT_EQ(AttackNumber(2), 1);
  EXPECT_EQ(Panel()->ButtonChild(Panel()->m_attackButtons[3])->m_enabled, 0) << "the empty slot";
  // After a right release on the unit the numbers run across the classes: the melee attack,
  // without a number before, gets 0 and the two others move up to 1 and 2.
  ClickPanel(game, 10 + 32, 32 + 32, true);
  EXPECT_EQ(AttackNumber(0), 0);
  EXPECT_EQ(AttackNumber(1), 1);
  EXPECT_EQ(AttackNumber(2), 2);

  // Shares of the class among the attacks the level allows.
  struct Case {
    int16_t secondLevel;
    int index;
    const char* percent;
  };
  // Weights 1 and 3 give 1 / 4 = 25 and 3 / 4 = 75 percent. When the second attack needs level 5
  // and the army has level 1, it drops out of the sum and the first has 1 / 1 = 100. The third
  // attack is of another class and does not count.
  for (const Case& c : {Case{0, 0, "25"}, Case{0, 1, "75"}, Case{5, 0, "100"}}) {
    SetAttacks(type, {Described(2, 1.0f, 0, "Stab", ""), Described(2, 3.0f, c.secondLevel, "Cleave", ""),
                      Described(4, 1.0f, 0, "Shoot", "")});
    // Starts at a value that is neither a line number nor the -1 for no red line, so the check
    // also shows that the call wrote it.
    int red = -2;
    const command::Tooltip lines = selections::AttackHelp(*armies[0], c.index, &red);
    ASSERT_GE(lines.size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this tests that the line
    // begins with the number and leaves the words after it open.
    EXPECT_EQ(lines[1].text.rfind(c.percent, 0), 0u) << lines[1].text;
    EXPECT_EQ(red, -1);
  }
  // No text and too low a level: two lines, the second red.
  int red = -2;
  // Uses the attacks left by the last case above, where Cleave needs level 5, so that case has to
  // stay last.
  const command::Tooltip lines = selections::AttackHelp(*armies[0], 1, &red);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(red, 1);
}

TEST_F(SelectionsPanelGame, PromoteAndCommanderButtonsFollowTheUnitAndRunTheirScripts) {
  const std::vector<cArmyInstance*> armies = Make(kLargeType, 1, true);
  SelectOnly(armies);
  cFloatingButton* promote = Panel()->ButtonChild(Panel()->m_buttonRun[cSelectionsPanel::RUN_PROMOTE]);
  ASSERT_NE(promote, nullptr);
  armies[0]->m_stats.m_level = 1000;
  // Updates the existing buttons without building the panel again, so the pointer taken above can
  // still be read.
  cSelectionsPanel::RefreshUnitButtons();
  EXPECT_EQ(promote->m_enabled, 0) << "past the last level";

  // The script host reads the button run by position; other positions are nil.
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  // Position 3 is the promote button and 6 lies past the end of the run; the attack buttons answer
  // to negative numbers, -4 being the first slot.
  const std::string query =
      "calls = 0 function OnCommander() calls = calls + 1 end "
      "promote = HOST_GET_BTN_ON_SELECTION_PANEL(3) outside = HOST_GET_BTN_ON_SELECTION_PANEL(6) "
      "attack = HOST_GET_BTN_ON_SELECTION_PANEL(-4)";
  ASSERT_EQ(lua_dobuffer(L, query.data(), query.size(), "test"), 0);
  lua_getglobal(L, "promote");
  EXPECT_EQ(lua_tonumber(L, -1), Panel()->m_buttonRun[cSelectionsPanel::RUN_PROMOTE]);
  lua_getglobal(L, "outside");
  EXPECT_EQ(lua_rawtag(L, -1), LUA_TNIL);
  lua_getglobal(L, "attack");
  EXPECT_EQ(lua_tonumber(L, -1), Panel()->m_attackButtons[0]);
  // Takes the three values read above off the stack, as -4 sets the top three places lower.
  lua_settop(L, -4);
  EXPECT_FALSE(cSelectionsPanel::SetSpellButtonFunction(0, std::string(256, 'a').c_str()));
  EXPECT_TRUE(cSelectionsPanel::SetSpellButtonFunction(1, "OnSpell"));
  EXPECT_EQ(std::string(cSelectionsPanel::GetSpellButtonCallback(1).GetText()), "OnSpell");
  // From a script: spell button 0 or 1 takes the function; another number changes nothing.
  const std::string set =
      "HOST_SET_SLECTION_PANEL_SPELL_BUTTON_CALLBACK(0, \"OnFirst\") "
      "HOST_SET_SLECTION_PANEL_SPELL_BUTTON_CALLBACK(2, \"OnThird\")";
  ASSERT_EQ(lua_dobuffer(L, set.data(), set.size(), "test"), 0);
  EXPECT_EQ(std::string(cSelectionsPanel::GetSpellButtonCallback(0).GetText()), "OnFirst");
  // Still the name set from C++ above, so the number 2 was not taken for the last button.
  EXPECT_EQ(std::string(cSelectionsPanel::GetSpellButtonCallback(1).GetText()), "OnSpell");

  // The commander press runs its function whatever the list did.
  Panel()->m_callbacks[cSelectionsPanel::CALLBACK_COMMANDER].Assign("OnCommander");
  cCommanderList* list = selections::LocalCommanders();
  ASSERT_NE(list, nullptr);
  const bool wasCommander = list->Contains(armies[0]);
  // The arguments are the child, the pressed state and the mouse button, in the order the script
  // functions receive them; 1 is the left button and 2 the right.
  cSelectionsPanel::OnCommanderButtonClick(Panel()->m_buttonRun[cSelectionsPanel::RUN_COMMANDER], 1, 1);
  EXPECT_EQ(list->Contains(armies[0]), wasCommander || (list->HasRoom() && cCommanderList::IsEligible(armies[0])));
  lua_getglobal(L, "calls");
  EXPECT_EQ(lua_tonumber(L, -1), 1);
  lua_settop(L, -2);
}

TEST_F(SelectionsPanelGame, SpellButtonsShowTheirStateAndRunTheirScriptsOnlyWhenPressable) {
  const std::vector<cArmyInstance*> armies = Make(kLargeType, 1, true);
  auto* type = dynamic_cast<cArmy*>(armies[0]->m_type);
  SpellManager* spells = SpellManager::GetInstance();
  cSpellDefinition cooling;
  cooling.SetName("TestCooling");
  cooling.CoolDown = 10000;
  cSpellDefinition unlearned;
  unlearned.SetName("TestUnlearned");
  const int32_t coolingId = spells->AddSpell(cooling), unlearnedId = spells->AddSpell(unlearned);
  const VectorDynArray<cTypeSpell> kept = type->m_spells;
  type->m_spells.clear();
  type->m_spells.push_back(cTypeSpell{-1, coolingId, 0});
  type->m_spells.push_back(cTypeSpell{0, unlearnedId, 0});
  // Half of the cooldown of 10000 is still to run. It is set before the selection because the
  // band's height is worked out when the button is built.
  armies[0]->SetSpellCooldown(static_cast<int16_t>(coolingId), cArmyInstance::Now() + 5000);
  SelectOnly(armies);

  const cFloatingButton* first = Panel()->ButtonChild(Panel()->m_buttonRun[cSelectionsPanel::RUN_SPELL0]);
  const cFloatingButton* second = Panel()->ButtonChild(Panel()->m_buttonRun[cSelectionsPanel::RUN_SPELL1]);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(Panel()->m_spellIds[0], coolingId) << "the full id, whatever the tag";
  EXPECT_EQ(Panel()->CastableFlag(0), 0);
  EXPECT_EQ(Panel()->CastableFlag(1), 0) << "not learned";
  // A spell that cannot be cast leaves its button enabled, since a right press on it still has to
  // work.
  EXPECT_EQ(second->m_enabled, 1);
  int band = -1;
  // The cooldown band is recognised by its colour, full green without red. If there is none the
  // height stays -1 and fails the range below.
  for (int i = 0; i < first->m_images.size(); ++i)
    if (first->m_images[i].green == 255 && first->m_images[i].red == 0) band = first->m_images[i].destHeight;
  // Half the cooldown was left two frames before the build: just under half of 26 pixels.
  EXPECT_GE(band, 12);
  EXPECT_LE(band, 13);

  // A spell that cannot be cast runs no script on a left press; a right press opens the bar and
  // runs it.
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  // Adding the button number tells the presses apart: a left press that got through would add 1,
  // so a total of 2 means that only the right press ran the function, and only once.
  const std::string script =
      "spellCalls = 0 function OnSpell(child, pressed, button) spellCalls = spellCalls + button end";
  ASSERT_EQ(lua_dobuffer(L, script.data(), script.size(), "test"), 0);
  ASSERT_TRUE(cSelectionsPanel::SetSpellButtonFunction(1, "OnSpell"));
  const int16_t child = Panel()->m_buttonRun[cSelectionsPanel::RUN_SPELL1];
  cSelectionsPanel::OnSpellButtonClick(child, 1, 1);
  lua_getglobal(L, "spellCalls");
  EXPECT_EQ(lua_tonumber(L, -1), 0);
  cSelectionsPanel::OnSpellButtonClick(child, 1, 2);
  lua_getglobal(L, "spellCalls");
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  lua_settop(L, -3);
  type->m_spells = kept;
}

// With nothing selected, the demon stone the info panel shows gets its help in the empty panel,
// worded for the local side's race; once the info panel shows nothing the help goes.
TEST_F(SelectionsPanelGame, AnEmptyPanelExplainsTheDemonStoneTheInfoPanelShows) {
  cBuildingInstance* stone =
      FindObject<cBuildingInstance>([](const cBuildingInstance& b) { return b.m_kind == BK_DEMONSTONE && b.m_alive; });
  ASSERT_NE(stone, nullptr) << "Twin Fords has a demon stone";
  cInputHandler* input = cInputHandler::GetCurrent();
  ASSERT_NE(input, nullptr);
  input->m_lastJump = -1;
  cSelectionManager::ClearSelection();
  ASSERT_TRUE(game.RunFrames(2));
  // The starting point for the count of one child further down: without a selection and a shown
  // object the panel is empty.
  ASSERT_EQ(Panel()->m_childCount, 0);

  // The info panel shows what the mouse rests on while nothing is selected: the mouse rests on
  // the open map and the stone is taken as the object under it.
  game.Post(WM_MOUSEMOVE, 0, MAKELPARAM(320, 200));
  ASSERT_TRUE(game.RunFrames(2));
  // Written only after the posted mouse move has been handled, so that its handling does not
  // replace these values.
  input->m_overHud = 0;
  input->m_hoveredObject = stone->m_id;
  ASSERT_TRUE(game.RunUntil([] { return cInfoPanel::ShownObject() != -1; }, 50));
  // The wait ends on any shown object and the id is compared separately, so a wrong object fails
  // here at once with both ids.
  ASSERT_EQ(cInfoPanel::ShownObject(), stone->m_id);
  // The selections panel follows what the info panel shows, so it gets one more frame to build the
  // help.
  ASSERT_TRUE(game.RunFrames(1));
  ASSERT_EQ(Panel()->m_childCount, 1);
  const bool demon = game.LocalSide()->m_race == cSide::kDemon;
  EXPECT_EQ(Text(Panel()->m_helpTextIndex),
            cTextLibrary::GetInstance()->GetText(demon ? "[DS_CASTER_HELP_DEMON]" : "[DS_CASTER_HELP_HUMAN]"));

  input->m_hoveredObject = -1;
  ASSERT_TRUE(game.RunUntil([] { return cInfoPanel::ShownObject() == -1; }, 50));
  ASSERT_TRUE(game.RunFrames(1));
  EXPECT_EQ(Panel()->m_childCount, 0);
}

#endif

}  // namespace
