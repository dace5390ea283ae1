// The command panel in a skirmish on Twin Fords: the grid follows the selection (the own
// spearmen and bowmen, an enemy army, the own town), and clicks posted on its buttons change the
// armies, halt them, ask the upgrade and destroy questions and carry out the answers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cUpgradeRule.h"
#include "Game/GameData/cVillage.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/CommandMessages.h"
#include "Game/GameData/SpellManager.h"
#include "Game/HudCommand/CommandTooltips.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/InGame/cDemonStoneMenu.h"
#include "Game/InGame/cPromoteBoxMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Input/cSelectionManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/WholeGame/GameDriver.h"
#include "tests/Game/LevelObjects.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

// The middle of a grid slot on screen: the panel sits at (816, 547).
void ClickSlot(GameDriver& game, int slot) {
  game.Click(816 + 33 + 54 * (slot / 3) + 21, 547 + 46 + 54 * (slot % 3) + 21);
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
}

cCommandPanel* Panel() { return cCommandPanel::GetInstance(); }

void SetStock(cGameSide* side, float gold, float stone) {
  side->m_resources.m_amount[cResourceAmounts::GOLD] = gold;
  side->m_resources.m_amount[cResourceAmounts::STONE] = stone;
}

int VisibleSlots() {
  int mask = 0;
  for (int slot = 0; slot < cCommandPanel::kButtons; ++slot)
    if (Panel()->ButtonInSlot(slot)->m_visible) mask |= 1 << slot;
  return mask;
}

// The cell of the button sheet a slot shows in its normal state.
int Row(int slot) { return Panel()->ButtonInSlot(slot)->m_images[0].sourceY / cCommandPanel::kCellSize; }
int Column(int slot) { return Panel()->ButtonInSlot(slot)->m_images[0].sourceX / cCommandPanel::kCellSize; }

std::vector<cArmyInstance*> ArmiesOf(int16_t side) {
  return FindObjects<cArmyInstance>([&](const cArmyInstance& army) { return army.m_side == side && army.m_alive; });
}

void SelectOnly(GameDriver& game, const std::vector<cArmyInstance*>& armies) {
  cSelectionManager::ClearSelection();
  for (cArmyInstance* army : armies) army->Select();
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
}

void SelectBuilding(GameDriver& game, cBuildingInstance* building) {
  cSelectionManager::ClearSelection();
  building->Select();
  ASSERT_TRUE(game.RunFrames(2)) << game.Error();
}

// A skirmish with every army held, so that armies move only as ordered.
class CommandPanelGame : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.StartHeldSkirmish()) << game.Error();
    local = cGameMode::Get().GetLocalSide();
    own = ArmiesOf(local);
    ASSERT_GE(own.size(), 3u);
    ASSERT_NE(Panel(), nullptr);
    // The start building offers exactly one upgrade, whatever the level made of it: the rule is
    // the test's own, and the types get their rules back at the end.
    cBuilding* type = dynamic_cast<cBuilding*>(game.StartBuilding()->m_type);
    ASSERT_NE(type, nullptr);
    cUpgradeRule rule{};
    rule.race = 0;
    rule.civOrRealm = -1;
    rule.targets[0] = type->m_id == kFortId ? kTownId : kFortId;
    rule.targetCount = 1;
    rule.action = UPGRADE_UPGRADE;
    rule.cost = cResourceAmounts(0.0f, 400.0f, 0.0f, 0.0f, 0.0f, 50.0f);
    rule.index = 0;
    SetRules(type, {rule});
  }
  void TearDown() override {
    for (auto& kept : saved) {
      kept.first->m_upgradeRules.clear();
      for (const cUpgradeRule& rule : kept.second) kept.first->m_upgradeRules.push_back(rule);
    }
  }
  void SetRules(cBuilding* type, const std::vector<cUpgradeRule>& rules) {
    std::vector<cUpgradeRule> old;
    for (int i = 0; i < type->m_upgradeRules.size(); ++i) old.push_back(type->m_upgradeRules[i]);
    saved.emplace_back(type, old);
    type->m_upgradeRules.clear();
    for (const cUpgradeRule& rule : rules) type->m_upgradeRules.push_back(rule);
  }
  static constexpr int32_t kTownId = 2020, kFortId = 2021;
  static constexpr int16_t kRiftId = 2140;
  std::vector<std::pair<cBuilding*, std::vector<cUpgradeRule>>> saved;
  GameDriver game;
  int16_t local = -1;
  std::vector<cArmyInstance*> own;
};

TEST_F(CommandPanelGame, TheGridFollowsTheSelection) {
  cSelectionManager::ClearSelection();
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_TRUE(Panel()->m_visible) << "the background stays on screen";
  EXPECT_EQ(VisibleSlots(), 0);

  // Attitudes by selection: mixed, shared, and a script's value out of range.
  const std::vector<cArmyInstance*> three(own.begin(), own.begin() + 3);
  struct Case {
    int32_t attitudes[3];
    int row;
  };
  const Case cases[] = {{{0, 0, 1}, 8}, {{3, 3, 3}, 7}, {{7, 0, 0}, 4}};
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) three[i]->m_unitAI.m_attitude = c.attitudes[i];
    SelectOnly(game, three);
    cCommandPanel::RequestRefresh(false);
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(VisibleSlots(), 0xFF) << "every army command but slot 8";
    EXPECT_EQ(Row(0), c.row) << c.attitudes[0] << c.attitudes[1] << c.attitudes[2];
    EXPECT_EQ(Column(0), 4);
  }
  EXPECT_EQ(three[0]->m_unitAI.m_attitude, 0) << "an attitude outside 0..4 is reset";

  // Another side's army: only the demonstone.
  const std::vector<cArmyInstance*> enemies = ArmiesOf(static_cast<int16_t>(local == 0 ? 1 : 0));
  ASSERT_FALSE(enemies.empty());
  SelectOnly(game, {enemies[0]});
  EXPECT_EQ(VisibleSlots(), 1 << 7);
  ClickSlot(game, 7);
  ASSERT_TRUE(cDemonStoneMenu::HasInstance());
  EXPECT_TRUE(cDemonStoneMenu::GetInstance()->m_Open) << "the button opens the demonstone screen";
  cDemonStoneMenu::GetInstance()->Close();

  // The own town: repair in 1, its one upgrade rule in 2, the rally point in 4.
  cBuildingInstance* town = game.StartBuilding();
  cGameSide* side = game.LocalSide();
  SetStock(side, 5000.0f, 500.0f);
  SelectBuilding(game, town);
  EXPECT_EQ(Panel()->m_currentObjectId, town->m_id);
  EXPECT_EQ(VisibleSlots() & ((1 << 1) | (1 << 2)), (1 << 1) | (1 << 2));
  EXPECT_EQ(Panel()->m_slotCommand[2], CMD_UPGRADE);
  EXPECT_EQ(Panel()->ButtonInSlot(1)->m_enabled, 0) << "an undamaged town needs no repair";
  EXPECT_EQ(Panel()->ButtonInSlot(2)->m_enabled, 1);
  side->m_resources.m_amount[cResourceAmounts::GOLD] = 0.0f;
  cCommandPanel::RequestRefresh(false);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(Panel()->ButtonInSlot(2)->m_enabled, 0) << "one rule the side cannot pay";

  // A directed spell aimed at buildings names its target on the lower help line.
  town->m_stats.m_life = town->m_stats.m_maxLife[cObjectStats::FINAL] - 100.0f;
  cCommandPanel::RequestRefresh(false);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_EQ(Panel()->ButtonInSlot(1)->m_enabled, 1) << "a damaged town may be repaired";
  ClickSlot(game, 1);
  EXPECT_EQ(town->m_repairing, 1) << "the click starts the repair";

  // A neutral village: the agents' buttons, but no espionage in a camp.
  cBuildingInstance* village = FindObject<cBuildingInstance>(
      [&](const cBuildingInstance& b) { return b.m_kind == BK_VILLAGE && b.m_side != local; });
  ASSERT_NE(village, nullptr);
  SelectBuilding(game, village);
  EXPECT_EQ(VisibleSlots(), (1 << 1) | (1 << 4));
  EXPECT_EQ(Panel()->m_slotCommand[1], CMD_DIPLOMACY);
  EXPECT_EQ(Panel()->ButtonInSlot(1)->m_enabled, 0) << "no ambassador of the side is there";
  auto* villageType = dynamic_cast<cVillage*>(village->m_type);
  ASSERT_NE(villageType, nullptr);
  villageType->m_own.isCamp = 1;
  cCommandPanel::RequestRefresh(false);
  ASSERT_TRUE(game.RunFrames(2));
  villageType->m_own.isCamp = 0;
  EXPECT_EQ(VisibleSlots(), 1 << 1);

  // An own portal with an upgrade rule: the upgrade in 2, the portal's own destroy in 8.
  cBuildingInstance* portal = cActiveObjectInstanceManager::GetInstance()->CreatePortal(kRiftId, local, 1);
  ASSERT_NE(portal, nullptr);
  const cUpgradeRule rule = dynamic_cast<cBuilding*>(town->m_type)->m_upgradeRules[0];
  SetRules(dynamic_cast<cBuilding*>(portal->m_type), {rule});
  SelectBuilding(game, portal);
  EXPECT_EQ(Panel()->m_slotCommand[2], CMD_UPGRADE);
  EXPECT_EQ(Panel()->m_slotCommand[8], CMD_DESTROY_PORTAL);

  // The script host finds the panel and its buttons by command type.
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  const std::string query = "panel = HOST_GET_COMMAND_PANEL() button = HOST_GET_BTN_ON_COMMAND_PANEL(1)";
  ASSERT_EQ(lua_dobuffer(L, query.data(), query.size(), "test"), 0);
  lua_getglobal(L, "panel");
  EXPECT_EQ(lua_tonumber(L, -1), cCommandPanel::kFloatingId);
  lua_getglobal(L, "button");
  EXPECT_EQ(lua_tonumber(L, -1), Panel()->ButtonInSlot(1)->m_id);
  lua_settop(L, -3);

  // The rally modes' help lines.
  SelectOnly(game, {own[0]});
  ClickSlot(game, 5);
  ASSERT_EQ(cGameInputHandler::GetInstance()->m_mode, INPUT_ARMY_RALLY);
  const cFloatingObject* upper = Panel()->m_children[Panel()->m_upperHelpLineIndex];
  const cFloatingObject* lower = Panel()->m_children[Panel()->m_lowerHelpLineIndex];
  EXPECT_TRUE(upper->m_visible);
  EXPECT_TRUE(lower->m_visible) << "one army may close a loop";
  own[1]->Select();
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_TRUE(upper->m_visible);
  EXPECT_FALSE(lower->m_visible);
  cGameInputHandler::GetInstance()->m_mode = INPUT_NORMAL;
}

TEST_F(CommandPanelGame, ClicksChangeTheArmies) {
  const std::vector<cArmyInstance*> two(own.begin(), own.begin() + 2);
  two[0]->m_unitAI.m_attitude = 1;
  two[1]->m_unitAI.m_attitude = 2;
  SelectOnly(game, two);
  ClickSlot(game, 0);
  EXPECT_EQ(two[0]->m_unitAI.m_attitude, 0) << "mixed attitudes start over at 0";
  EXPECT_EQ(two[1]->m_unitAI.m_attitude, 0);
  EXPECT_EQ(Row(0), 4);
  ClickSlot(game, 0);
  EXPECT_EQ(two[0]->m_unitAI.m_attitude, 1);
  EXPECT_EQ(two[1]->m_unitAI.m_attitude, 1);

  for (cArmyInstance* army : two) army->m_attackMode = 2;
  cCommandPanel::RequestRefresh(false);
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_EQ(Panel()->m_slotCommand[6], CMD_COMBAT_MODE);
  EXPECT_EQ(Row(6), 2);
  ClickSlot(game, 6);
  EXPECT_EQ(two[0]->m_attackMode, 0);
  EXPECT_EQ(two[1]->m_attackMode, 0);

  // Stop: a marching army halts where it stands.
  cArmyInstance* walker = two[0];
  SelectOnly(game, {walker});
  const GridPos from = walker->m_gridPos;
  walker->QueueMoveOrder(static_cast<int16_t>(from.x + 12), from.y, 1, false, false);
  ASSERT_TRUE(game.RunUntil([&] { return walker->m_gridPos != from; }, 300)) << "the army sets out";
  ClickSlot(game, 1);
  const GridPos halted = walker->m_gridPos;
  ASSERT_TRUE(game.RunFrames(60));
  EXPECT_LE(std::abs(walker->m_gridPos.x - halted.x) + std::abs(walker->m_gridPos.y - halted.y), 1)
      << "at most the step under way is finished";
  EXPECT_LT(walker->m_gridPos.x, from.x + 12);

  // Promotion of two armies through the question box: nothing before the answer.
  cGameSide* side = game.LocalSide();
  side->m_resources.m_amount[cResourceAmounts::GOLD] = 5000.0f;
  side->m_resources.m_amount[cResourceAmounts::REPUTATION] = 5000.0f;
  SelectOnly(game, two);
  cGameSettings::GetInstance()->m_show_promotebox = 1;
  ASSERT_EQ(Panel()->ButtonInSlot(4)->m_enabled, 1);
  const int16_t before[2] = {two[0]->m_stats.m_level, two[1]->m_stats.m_level};
  ClickSlot(game, 4);
  ASSERT_TRUE(cPromoteBoxMenu::HasInstance());
  ASSERT_EQ(cPromoteBoxMenu::GetInstance()->m_handler, &command::PromoteSelected) << "the box asks first";
  EXPECT_EQ(two[0]->m_stats.m_level, before[0]);
  cPromoteBoxMenu::GetInstance()->OnClick(1, 0, 0);
  EXPECT_EQ(two[0]->m_stats.m_level, before[0] + 1);
  EXPECT_EQ(two[1]->m_stats.m_level, before[1] + 1);
}

TEST_F(CommandPanelGame, UpgradeAndDestroyAskFirst) {
  cBuildingInstance* town = game.StartBuilding();
  cGameSide* side = game.LocalSide();
  SetStock(side, 5000.0f, 500.0f);
  SelectBuilding(game, town);
  ASSERT_EQ(Panel()->m_slotCommand[2], CMD_UPGRADE);

  // Short when the answer comes: a notice, and the town stays.
  ClickSlot(game, 2);
  cYesNoMenu* box = cYesNoMenu::GetInstance();
  ASSERT_TRUE(box->m_Open);
  side->m_resources.m_amount[cResourceAmounts::GOLD] = 0.0f;
  const int notices = cNotificationPanel::GetInstance()->m_notices.size();
  box->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(2));
  ASSERT_EQ(cNotificationPanel::GetInstance()->m_notices.size(), notices + 1);
  EXPECT_STREQ(cNotificationPanel::GetInstance()->m_notices[notices].heading,
               cTextLibrary::GetInstance()->GetText("[CANT_AFFORD_UPGRADE]"));
  EXPECT_TRUE(town->m_alive);
  EXPECT_EQ(cActiveObjectInstanceManager::GetInstance()->GetObject(town->m_id), town);

  // Paid: the town becomes the other type, which offers destroy once it has no upgrade.
  side->m_resources.m_amount[cResourceAmounts::GOLD] = 5000.0f;
  const InstanceId townId = town->m_id;
  const GridPos cell = town->m_gridPos;
  ClickSlot(game, 2);
  ASSERT_TRUE(box->m_Open);
  box->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(2));
  cBuildingInstance* stronghold = nullptr;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        stronghold = FindObject<cBuildingInstance>([&](const cBuildingInstance& b) {
          return b.m_id != townId && b.m_side == local && b.m_gridPos == cell && b.m_alive;
        });
        return stronghold != nullptr;
      },
      50));
  const InstanceId strongholdId = stronghold->m_id;
  SetRules(dynamic_cast<cBuilding*>(stronghold->m_type), {});
  SelectBuilding(game, stronghold);
  ASSERT_EQ(Panel()->m_slotCommand[2], CMD_DESTROY);

  // Destroy, then another selection before the answer: nothing is destroyed.
  ClickSlot(game, 2);
  ASSERT_TRUE(box->m_Open);
  EXPECT_EQ(command::PendingDestroyBuilding(), stronghold->m_id);
  own[0]->Select();
  cSelectionManager::ClearSelection();
  own[0]->Select();
  box->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(2));
  EXPECT_TRUE(stronghold->m_alive);

  // Asked and answered with the stronghold still selected: it comes down.
  SelectBuilding(game, stronghold);
  ClickSlot(game, 2);
  ASSERT_TRUE(box->m_Open);
  box->OnClick(1, 0, 0);
  ASSERT_TRUE(game.RunFrames(2));
  const cMapObjectActiveInstance* after = cActiveObjectInstanceManager::GetInstance()->GetObject(strongholdId);
  EXPECT_TRUE(!after || !after->m_alive);
}

// "Conceal" takes the combat mode's slot while every selected army may cast it now or once power
// or a cooldown allows; an army the spell is not offered to keeps the combat mode. A press casts
// once for each army that may cast now.
TEST_F(CommandPanelGame, ConcealStandsInForTheCombatModeAndCastsOncePerAbleArmy) {
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  const std::string effect =
      "conceal_casts = {} function TestConceal(caster) conceal_casts[caster] = (conceal_casts[caster] or 0) + 1 end";
  ASSERT_EQ(lua_dobuffer(L, effect.data(), effect.size(), "test"), 0);
  cSpellDefinition spell;
  spell.SetName("Conceal");
  spell.PowerCost = 5;
  spell.CoolDown = 60000;
  spell.OnActivateFunc.SetFunction("TestConceal");
  SpellManager* spells = SpellManager::GetInstance();
  const int32_t id = spells->AddSpell(spell);
  ASSERT_GE(id, 0);
  const std::vector<cArmyInstance*> three(own.begin(), own.begin() + 3);
  std::vector<std::pair<cMapObject*, VectorDynArray<cTypeSpell>>> kept;
  for (cArmyInstance* army : three) {
    for (auto& most : army->m_stats.m_maxPower) most = 20;
    army->m_stats.m_power = 20.0f;
    bool seen = false;
    for (const auto& k : kept) seen = seen || k.first == army->m_type;
    if (seen) continue;
    kept.emplace_back(army->m_type, army->m_type->m_spells);
    army->m_type->m_spells.push_back(cTypeSpell{-1, id, 0});
  }
  cArmyInstance* last = three[2];
  const auto requireLevel = [&](int level) {
    for (auto& k : kept)
      for (cTypeSpell& entry : k.first->m_spells)
        if (entry.spellId == id) entry.requireLevel = static_cast<uint8_t>(level);
  };
  struct Case {
    const char* name;
    std::function<void()> change, undo;
    int32_t answer;
    int16_t slot6;
  };
  const Case cases[] = {
      {"all may cast", [] {}, [] {}, 1, CMD_SPELL},
      {"one short of power", [&] { last->m_stats.m_power = 0.0f; }, [&] { last->m_stats.m_power = 20.0f; },
       kCastNoPower, CMD_SPELL},
      {"one cooling down",
       [&] {
         last->m_spellCooldowns.push_back({static_cast<int16_t>(id), INT32_MAX});
       },
       [&] { last->m_spellCooldowns.clear(); }, kCastRangeOrCoolDown, CMD_SPELL},
      {"offered only at a higher level", [&] { requireLevel(last->m_stats.m_level + 1); }, [&] { requireLevel(0); },
       kCastNotOffered, CMD_COMBAT_MODE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(spells->UnitCanCastSpell(id, last->m_id), c.answer);
    SelectOnly(game, three);
    cCommandPanel::RequestRefresh(false);
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(Panel()->m_slotCommand[6], c.slot6);
    c.undo();
  }

  // One army out of power: the press casts for the other two, once each.
  last->m_stats.m_power = 0.0f;
  SelectOnly(game, three);
  ASSERT_EQ(Panel()->m_slotCommand[6], CMD_SPELL);
  ClickSlot(game, 6);
  ASSERT_TRUE(game.RunFrames(3));
  for (int i = 0; i < 3; ++i) {
    const std::string query = "cast = conceal_casts[" + std::to_string(three[i]->m_id) + "] or 0";
    ASSERT_EQ(lua_dobuffer(L, query.data(), query.size(), "test"), 0);
    lua_getglobal(L, "cast");
    EXPECT_EQ(lua_tonumber(L, -1), i < 2 ? 1 : 0) << i;
    lua_settop(L, -2);
  }
  for (auto& k : kept) k.first->m_spells = k.second;
}

// The upgrade choice among three rules, and what the tooltips say about the commands.
TEST_F(CommandPanelGame, TheUpgradeChoiceAndTheTooltips) {
  cBuildingInstance* town = game.StartBuilding();
  cGameSide* side = game.LocalSide();
  SetStock(side, 5000.0f, 500.0f);
  cBuilding* type = dynamic_cast<cBuilding*>(town->m_type);
  std::vector<cUpgradeRule> rules(3, type->m_upgradeRules[0]);
  // Each names a target of its own: a rule repeating the one before it is dropped.
  rules[1].targets[0] = 2030;
  rules[2].targets[0] = 2031;
  rules[1].action = UPGRADE_FORTIFY;
  rules[1].cost = cResourceAmounts(0.0f, 100000.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  rules[2].action = UPGRADE_POPULATE;
  rules[2].cost = cResourceAmounts();
  for (int i = 0; i < 3; ++i) rules[i].index = i;
  SetRules(type, rules);
  SelectBuilding(game, town);
  ASSERT_EQ(Panel()->m_slotCommand[2], CMD_UPGRADE);
  EXPECT_EQ(Panel()->ButtonInSlot(2)->m_enabled, 1) << "two or more rules open the choice, paid or not";
  ClickSlot(game, 2);
  ASSERT_EQ(Panel()->m_upgradeChoiceMode, 1);
  EXPECT_EQ(VisibleSlots(), (1 << 0) | (1 << 3) | (1 << 6) | (1 << 8));
  EXPECT_EQ(Panel()->m_slotCommand[8], CMD_BACK);
  EXPECT_EQ(Panel()->ButtonInSlot(0)->m_enabled, 1);
  EXPECT_EQ(Panel()->ButtonInSlot(3)->m_enabled, 0) << "a rule the side cannot pay";
  EXPECT_EQ(Panel()->ButtonInSlot(6)->m_enabled, 1);

  // The fortify rule's help names its target; the free rule shows an empty cost line.
  const command::Tooltip fortify = command::BuildTooltip(100, 1);
  ASSERT_EQ(fortify.size(), 3u);
  EXPECT_EQ(fortify[0].tag, "[FORTIFY]");
  EXPECT_TRUE(fortify[0].bold);
  ASSERT_EQ(fortify[1].costs.size(), 1u);
  EXPECT_EQ(fortify[1].costs[0].icon, 3);
  EXPECT_EQ(fortify[1].costs[0].amount, 100000);
  const cMapObject* target =
      cActiveObjectManager::GetInstance()->GetTypeById(static_cast<int16_t>(rules[1].targets[0]));
  EXPECT_EQ(fortify[2].text, std::string(cTextLibrary::GetInstance()->GetText("[FORTIFY_HELP]")) + " (" +
                                 cTextLibrary::GetInstance()->GetText(target->m_text.GetText()) + ")");
  const command::Tooltip free = command::BuildTooltip(100, 2);
  ASSERT_EQ(free.size(), 3u);
  EXPECT_EQ(free[0].tag, "[POPULATE]");
  EXPECT_TRUE(free[1].costs.empty());
  EXPECT_EQ(free[1].text, "");
  EXPECT_EQ(free[2].tag, "[POPULATE_HELP]");
  ClickSlot(game, 8);
  EXPECT_EQ(Panel()->m_upgradeChoiceMode, 0);
  EXPECT_EQ(Panel()->m_slotCommand[2], CMD_UPGRADE);

  // One rule the side is short of: the missing resource is named.
  SetRules(type, {rules[0]});
  side->m_resources.m_amount[cResourceAmounts::GOLD] = 0.0f;
  const command::Tooltip shortOf = command::BuildTooltip(CMD_UPGRADE, 0);
  ASSERT_EQ(shortOf.size(), 4u);
  EXPECT_EQ(shortOf[3].tag, "[INS_RESOURCE]");
  EXPECT_EQ(shortOf[3].text, "Not enough gold");

  // Cost items: gold and stone always, the others while fewer than three are listed.
  struct CostCase {
    cResourceAmounts cost;
    std::vector<int16_t> icons;
  };
  const CostCase costs[] = {
      {cResourceAmounts(1, 2, 3, 4, 5, 6), {3, 4, 1}},
      {cResourceAmounts(1, 0, 3, 4, 5, 0), {1, 2, 6}},
      {cResourceAmounts(7, 0, 0, 0, 0, 0), {5}},
      {cResourceAmounts(), {}},
  };
  for (const CostCase& c : costs) {
    std::vector<int16_t> icons;
    for (const command::CostItem& item : command::CostItems(c.cost)) icons.push_back(item.icon);
    EXPECT_EQ(icons, c.icons);
  }

  // Combat modes 0, 1, 2 are shown by the texts numbered 2, 0, 1.
  const std::vector<cArmyInstance*> two(own.begin(), own.begin() + 2);
  const char* const titles[] = {"[CBT2_TITLE]", "[CBT0_TITLE]", "[CBT1_TITLE]"};
  for (int32_t mode = 0; mode < 3; ++mode) {
    for (cArmyInstance* army : two) army->m_attackMode = mode;
    SelectOnly(game, two);
    EXPECT_EQ(command::BuildTooltip(CMD_COMBAT_MODE, 0)[0].tag, titles[mode]);
  }

  // A translation that asks for more than the number it is given shows nothing it should not.
  cTextLibrary* library = cTextLibrary::GetInstance();
  const std::string kept = library->GetText("[DEMONSTONE_HELP]");
  library->SetText("[DEMONSTONE_HELP]", "%s%n%d");
  EXPECT_EQ(command::BuildTooltip(CMD_DEMONSTONE, 0)[1].text, "");
  library->SetText("[DEMONSTONE_HELP]", kept.c_str());

  // A directed spell aimed at buildings: the lower help line says what to click.
  cSpellDefinition spell;
  spell.SetName("TestBolt");
  spell.SpellFlags = SpellFlag_Directed | SpellFlag_TargetsBuildings;
  const int32_t spellId = SpellManager::GetInstance()->AddSpell(spell);
  ASSERT_GE(spellId, 0);
  cGameInputHandler* input = cGameInputHandler::GetInstance();
  input->m_mode = INPUT_SPELL_TARGET;
  input->m_spellId = spellId;
  ASSERT_TRUE(game.RunFrames(1));
  const auto* lower = static_cast<const cFloatingText*>(Panel()->m_children[Panel()->m_lowerHelpLineIndex]);
  EXPECT_TRUE(lower->m_visible);
  EXPECT_STREQ(lower->m_text.GetText(), library->GetText("[DIRECTED_SPELL_TARGET_BUILDING_HELP]"));
  input->m_mode = INPUT_NORMAL;

  // A demon side with blood enough but no room for the souls: the missing resource has no name.
  cBuildingInstance* lair = FindObject<cBuildingInstance>(
      [](const cBuildingInstance& b) { return b.m_alive && b.m_side == 1 && b.m_kind == BK_LAIR; });
  ASSERT_NE(lair, nullptr) << "Twin Fords' demon side starts at a lair";
  cUpgradeRule souls = rules[0];
  souls.race = 1;
  souls.cost = cResourceAmounts(0.0f, 0.0f, 0.0f, 10.0f, 100000.0f, 0.0f);
  SetRules(dynamic_cast<cBuilding*>(lair->m_type), {souls});
  cGameScenarioData::GetInstance()->GetGameSide(1)->m_resources.m_amount[cResourceAmounts::BLOOD] = 5000.0f;
  cGameMode::SetLocalSide(1);
  SelectBuilding(game, lair);
  const command::Tooltip noRoom = command::BuildTooltip(CMD_UPGRADE, 0);
  cGameMode::SetLocalSide(local);
  ASSERT_EQ(noRoom.size(), 4u);
  EXPECT_EQ(noRoom[3].tag, "[INS_RESOURCE]");
  EXPECT_EQ(noRoom[3].text, "Not enough ");
}

// The requests leave as the host expects them, field by field in little-endian order.
TEST_F(CommandPanelGame, RequestsAreLaidOutForTheHost) {
  cBuildingInstance* town = game.StartBuilding();
  uint8_t bytes[cDestroyBuildingMessage::SIZE];
  ASSERT_EQ(EncodeNet(command::MakeDestroyBuildingRequest(*town), bytes), cDestroyBuildingMessage::SIZE);
  const auto le = [](std::vector<uint8_t>& out, int64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  std::vector<uint8_t> expected;
  le(expected, 1, 1);
  le(expected, town->m_kind, 4);
  le(expected, town->m_id, 4);
  le(expected, town->m_parent, 4);
  le(expected, town->m_typeId, 2);
  le(expected, town->m_side, 2);
  le(expected, town->m_gridPos.x, 2);
  le(expected, town->m_gridPos.y, 2);
  le(expected, -1, 4);  // no time: the host dates the fall
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), expected);

  uint8_t repair[cRepairMessage::SIZE];
  ASSERT_EQ(EncodeNet(command::MakeRepairRequest(*town, 1), repair), cRepairMessage::SIZE);
  expected.clear();
  le(expected, town->m_id, 4);
  le(expected, 0, 4);  // no life added: a request
  le(expected, 1, 1);
  le(expected, -1, 4);           // no time: the host dates the step
  le(expected, 0xBF800000u, 4);  // the life -1.0f: none told
  EXPECT_EQ(std::vector<uint8_t>(repair, repair + sizeof repair), expected);
}

}  // namespace QM_FILE_LOCAL

#endif
