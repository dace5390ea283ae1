// The resource bar on a real floating manager in a running game's mode, with the local side's
// record in the game's scenario and the game clock driven by the test: the values, their cap,
// warning colour and arrow in both layouts, the countdowns from scripts, the saved-game block
// with its old forms and its damaged forms, the stone buttons and the quick-spell slots.
#include <optional>

#include <cstring>
#include <memory>
#include <string>

#include "../TestLevel.h"
#include "../StoredRoundTrip.h"
#include "Framework/Text/TextTestDisplay.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Services/cDice.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cUnitCapManager.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cResourcesPanel.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/ParticleRandom.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"

namespace QM_FILE_LOCAL {

// Milliseconds returned by Clock(). It is a global that outlives each test, so SetUp puts it back
// to 1000.
DWORD s_clock = 1000;
// Given to cGameTimer::SetClock, so system time stands still until a test changes s_clock.
DWORD Clock() { return s_clock; }

// The bar is made lazily: a test first prepares the side through Side(), as the race decides the
// layout, then calls Bar(), and from there moves time with Advance() or calls the panel directly.
class ResourcesPanelTest : public TextDisplayTest {
protected:
  // The test clock is installed and set to 1000 before the closing HouseKeep, so the timer has
  // already read that value when a test first advances it.
  void SetUp() override {
    TextDisplayTest::SetUp();
    cGameMode::SetRunMode(cGameMode::MODE_GAME);
    cGameMode::SetLocalSide(0);
    level_.emplace();
    cGameTimer::SetClock(Clock);
    s_clock = 1000;
    cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_NORMAL);
    cGameTimer::GetInstance()->HouseKeep();
  }
  // The floating manager goes first, while the scripts, spells, level and timer that its panels
  // may use still exist. The clock function is taken away only after the timer that reads it is
  // gone.
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    ScriptingEngine::DestroyInstance();
    SpellManager::DestroyInstance();
    level_.reset();
    cGameTimer::DestroyInstance();
    cGameTimer::SetClock(nullptr);
    cGameMode::Reset();
    TextDisplayTest::TearDown();
  }
  // Creates side 0 on the first call and afterwards returns the same record with its race changed.
  // Stocks and incomes set by an earlier call therefore stay until they are overwritten.
  static cGameSide* Side(int32_t race) {
    cGameScenarioData* scenario = cGameScenarioData::GetInstance();
    if (!scenario->GetGameSide(0)) {
      EXPECT_TRUE(scenario->CreateSide(0));
    }
    cGameSide* side = scenario->GetGameSide(0);
    side->m_race = race;
    return side;
  }
  // After cResourcesPanel::DestroyInstance the next call makes a fresh bar, so a pointer kept from
  // before must be fetched again.
  static cResourcesPanel* Bar() { return cResourcesPanel::GetInstance(); }
  // Game time moves by the system clock at normal speed.
  static void Advance(DWORD ms) {
    // The order matters: the clock moves, HouseKeep turns the step into game time, and Update then
    // lets the panels show it. Advance(0) moves no time but still refreshes the texts.
    s_clock += ms;
    cGameTimer::GetInstance()->HouseKeep();
    cFloatingManager::GetInstance()->Update(s_clock);
  }
  // The const_cast is there because the text is reached through a non-const call; nothing is
  // changed. The result is a copy, so EXPECT_EQ compares characters and not pointers.
  static std::string Text(const cFloatingText* text) { return const_cast<cFloatingText*>(text)->GetText()->GetText(); }
  // lua_dobuffer returns 0 on success, so both a syntax error and an error while running give
  // false. Functions named HOST_... need the engine initialized with RegisterHostAPI first.
  static bool Run(const char* chunk) {
    lua_State* L = ScriptingEngine::GetInstance()->GetState();
    return lua_dobuffer(L, chunk, std::strlen(chunk), "test") == 0;
  }
  // Returns -12345 for a global that is nil or otherwise not a number, so that a missing result
  // differs from a real 0. The settop call pops the one value that getglobal pushed, which leaves
  // the Lua stack balanced.
  static double Global(const char* name) {
    lua_State* L = ScriptingEngine::GetInstance()->GetState();
    lua_getglobal(L, name);
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -12345.0;
    lua_settop(L, -2);
    return value;
  }
  // Returns the id under which the manager filed the spell. Text and Help are the same for each
  // spell, and they are the first two lines of a quick slot's tip.
  static int32_t AddSpell(const char* name, int32_t coolDown, int32_t flags) {
    cSpellDefinition spell;
    spell.SetName(name);
    spell.Text = "Fireball";
    spell.Help = "Burns";
    spell.CoolDown = coolDown;
    spell.SpellFlags = flags;
    return SpellManager::GetInstance()->AddSpell(spell);
  }
  // Optional, so that the level is built inside SetUp and destroyed at a chosen point of TearDown
  // instead of with the fixture object.
  std::optional<TestLevel> level_;
};

// The two races warn by different rules. A mortal's food turns red when it is at or below zero and
// falling: 0 at rate -3 warns, 0 at rate 0 does not. A demon's blood at 0 warns even while it
// rises by 5. The arrow follows the sign of the rate alone.
TEST_F(ResourcesPanelTest, ValuesAreCappedAndWarnAndTrendByTheLayout) {
  struct Case {
    const char* what;
    int32_t race;
    float food, gold, blood, stone, rate;
    const char* gold_or_blood;
    bool warned;  // the food (mortal) or blood (demon) text is red
    int arrow;    // 1 up, -1 down, 0 hidden
    // Added to the food stock before it is shown and judged: 0 + 12.5 shows "12" without a
    // warning, 20 - 25 shows "-5" in red. A null foodShown skips the check of the food text.
    float foodModifier = 0.0f;
    const char* foodShown = nullptr;
  } cases[] = {
      {"rich mortal", 0, 50, 12500, 0, 0, 4, "9999", false, 1},
      {"starving mortal", 0, 0, 10, 0, 0, -3, "10", true, -1},
      {"empty but steady", 0, 0, 10, 0, 0, 0, "10", false, 0},
      {"demon out of blood while it rises", 1, 0, 0, 0, 7, 5, "0", true, 1},
      {"demon with blood running down", 1, 0, 0, 30, 7, -2, "30", false, -1},
      // The food shown and judged is the stock with the side's food modifier.
      {"mortal fed by the modifier", 0, 0, 10, 0, 0, -3, "10", false, -1, 12.5f, "12"},
      {"mortal starved by the modifier", 0, 20, 10, 0, 0, -3, "10", true, -1, -25.0f, "-5"},
  };
  for (const Case& c : cases) {
    cGameSide* side = Side(c.race);
    float* stock = side->m_resources.m_amount;
    stock[cResourceAmounts::FOOD] = c.food;
    stock[cResourceAmounts::GOLD] = c.gold;
    stock[cResourceAmounts::BLOOD] = c.blood;
    stock[cResourceAmounts::STONE] = c.stone;
    // Above the cap in each case, so the fourth value must read "9999" whatever the race.
    stock[cResourceAmounts::REPUTATION] = 10000.7f;
    (c.race == 0 ? side->m_foodIncome : side->m_bloodIncome).current = c.rate;
    side->m_foodModifier = c.foodModifier;
    cResourcesPanel* bar = Bar();
    // The stocks were written straight into the side's record; this update is what brings them
    // into the texts, the colours and the arrow.
    Advance(20);
    if (c.foodShown) {
      EXPECT_EQ(Text(bar->m_values[2]), c.foodShown) << c.what;
    }
    EXPECT_EQ(Text(bar->m_values[1]), c.gold_or_blood) << c.what;
    EXPECT_EQ(Text(bar->m_values[3]), "9999") << c.what;
    // The warned text sits at index 2, food, for a mortal and at index 1, blood, for a demon. Its
    // colour parts hold -1 while there is no warning.
    const cFloatingText* warned = bar->m_values[c.race == 0 ? 2 : 1];
    EXPECT_EQ(warned->m_colour[0], c.warned ? 255 : -1) << c.what;
    EXPECT_EQ(warned->m_colour[1], c.warned ? 0 : -1) << c.what;
    EXPECT_EQ(bar->m_arrow->m_visible, c.arrow != 0) << c.what;
    if (c.arrow != 0) {
      EXPECT_EQ(bar->m_arrow->m_images[0].sourceX, c.arrow > 0 ? 837 : 850) << c.what;
    }
    // The layouts differ in their places too, and the arrow stands among the icons.
    EXPECT_EQ(bar->m_values[0]->X(), c.race == 0 ? 707 : 709) << c.what;
    EXPECT_EQ(bar->m_icons[2]->X(), c.race == 0 ? 830 : 833) << c.what;
    EXPECT_EQ(bar->m_arrow->X(), c.race == 0 ? 881 : 814) << c.what;
    EXPECT_EQ(bar->m_arrow->m_id, c.race == 0 ? 3 : 2) << c.what;
    // The next case may be of the other race and needs a bar laid out for it.
    cResourcesPanel::DestroyInstance();
  }
}

// HoverHelp takes the id of a control and leaves the finished text in m_tip. A value and an icon
// are both accepted, as the food text and the gold icon show.
TEST_F(ResourcesPanelTest, HoverHelpGivesTheRatesThroughTheirTexts) {
  cTextLibrary* texts = cTextLibrary::GetInstance();
  texts->SetText("[RES_FOOD_HEAD]", "Food");
  texts->SetText("[RES_FOOD_BODY]", "Eaten");
  texts->SetText("[RH_FP]", "in %d");
  texts->SetText("[RH_FC]", "out %d");
  texts->SetText("[RH_NET]", "net %d");
  texts->SetText("[RES_GOLD_HEAD]", "Gold");
  texts->SetText("[RES_GOLD_BODY]", "Coin");
  // A translation asking for a text where a number is given shows an empty line, not memory.
  texts->SetText("[RH_GP]", "%s a minute");
  cGameSide* side = Side(0);
  side->m_goldIncome.current = 12.0f;
  // Farms bring 5.5 a minute; the period's armies eat 9.2, which the rate is already net of.
  side->ResetIncomes();
  // The base becomes 5.5 - 9.2 = -3.7 and the upkeep -9.2. The tip gets the inflow back by taking
  // the upkeep out of the rate, -3.7 + 9.2 = 5.5, shown as 5; the outflow 9.2 shows as 9 and the
  // net -3.7 as -4.
  side->m_foodIncome.base = 5.5f;
  side->m_foodIncome.base -= 9.2f;
  side->m_foodUpkeep -= 9.2f;
  side->RecomputeIncomes();
  cResourcesPanel* bar = Bar();
  bar->HoverHelp(bar->m_values[2]->m_id);
  EXPECT_STREQ(bar->m_tip, "Food\nEaten\n \nin 5\nout 9\n \nnet -4");
  bar->HoverHelp(bar->m_icons[1]->m_id);
  // The text ends right after the last line feed: the refused "%s" format yields an empty line,
  // and the lines before it stay.
  EXPECT_STREQ(bar->m_tip, "Gold\nCoin\n \n");
}

// The script gives minutes, seconds and an optional timer number that defaults to 0. So (2, 30) is
// 150000 ms or "02:30", and 31000 ms later 119000 ms are left, "01:59".
TEST_F(ResourcesPanelTest, ScriptTimersCountGameTimeAndStopAtZero) {
  Side(0);
  ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  ASSERT_TRUE(Run("HOST_DISPLAY_TIMER(2, 30)"));
  cResourcesPanel* bar = Bar();
  Advance(0);
  EXPECT_TRUE(bar->m_timerTexts[0]->m_visible);
  EXPECT_TRUE(bar->m_timerBacks[0]->m_visible);
  EXPECT_FALSE(bar->m_timerTexts[1]->m_visible);
  EXPECT_EQ(Text(bar->m_timerTexts[0]), "02:30");
  Advance(31000);
  EXPECT_EQ(Text(bar->m_timerTexts[0]), "01:59");
  // A paused game stops the countdown.
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_PAUSED);
  // The system clock does move here, by 20 seconds, but the paused timer adds nothing to game
  // time.
  Advance(20000);
  EXPECT_EQ(Text(bar->m_timerTexts[0]), "01:59");
  cGameTimer::GetInstance()->SetSpeed(cGameTimer::SPEED_NORMAL);
  cGameTimer::GetInstance()->Resync();
  // More than the 119000 ms left, so the countdown would pass zero if it were not held there.
  Advance(200000);
  EXPECT_EQ(Text(bar->m_timerTexts[0]), "00:00");
  // A timer that has run out still counts as on and stays on the bar until a script hides it.
  ASSERT_TRUE(Run("left = HOST_GET_TIMER() on = HOST_IS_TIMER_ON(0)"));
  EXPECT_EQ(Global("left"), 0.0);
  EXPECT_EQ(Global("on"), 1.0);
  ASSERT_TRUE(Run("HOST_HIDE_TIMER() on = HOST_IS_TIMER_ON()"));
  EXPECT_EQ(Global("on"), 0.0);
  EXPECT_FALSE(bar->m_timerTexts[0]->m_visible);

  // Only timers 0 and 1 exist; durations saturate, and a negative one counts as nothing.
  ASSERT_TRUE(Run("HOST_DISPLAY_TIMER(1, 0, 2) other = HOST_IS_TIMER_ON(2)"));
  EXPECT_EQ(Global("other"), -12345.0) << "timer 2 is refused";
  // The refused call must not fall back to a valid timer: neither 0 nor 1 may have started.
  EXPECT_FALSE(bar->IsTimerOn(0));
  EXPECT_FALSE(bar->IsTimerOn(1));
  ASSERT_TRUE(Run("HOST_DISPLAY_TIMER(100000, 0, 1) big = HOST_GET_TIMER(1)"));
  // 100000 minutes are 6000000000 ms, beyond 32 bits. What saturates is the end in game time, at
  // 2147483647, so the time left is that limit minus the current game time.
  EXPECT_EQ(Global("big"), 2147483647.0 - cGameTimer::GetInstance()->m_total);
  // The parts are added before the sign is judged: -60000 + 5000 = -55000 ms, which leaves 0 and
  // not 5000.
  ASSERT_TRUE(Run("HOST_DISPLAY_TIMER(-1, 5, 1) small = HOST_GET_TIMER(1)"));
  EXPECT_EQ(Global("small"), 0.0);
  ASSERT_TRUE(Run("HOST_DISPLAY_TIMER('x', 5, 0)"));
  EXPECT_FALSE(bar->IsTimerOn(0)) << "minutes that are not a number start nothing";
}

// --- The saved-game block ---------------------------------------------------------------------

StoredBytes Le32(int32_t v) {
  // Unsigned, so that the shifts of a negative value are well defined: -1 gives four 0xFF bytes.
  // The lowest byte comes first whatever the machine's own order.
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}
// Appends the pieces in the order given, so an expected block reads field by field as it lies in
// the file.
StoredBytes Join(std::initializer_list<StoredBytes> parts) {
  StoredBytes out;
  for (const StoredBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The block is a timer count, then a flag for each timer, followed by its remaining time only if
// the flag is 1, then five slot ids with -1 for an empty one. Here 61000 is 0xEE48, stored as 48
// EE 00 00.
TEST_F(ResourcesPanelTest, TheSavedBlockHoldsTheRunningTimersAndTheSlots) {
  Side(0);
  const int32_t first = AddSpell("First", 0, 0);
  const int32_t second = AddSpell("Second", 0, 0);
  cResourcesPanel* bar = Bar();
  // Starting a timer and showing it are separate calls; the tests that need a running timer on the
  // bar make both.
  bar->StartTimer(1, 61000);
  bar->SetTimerVisible(1, true);
  bar->PlaceQuickSpell(2, second);
  bar->PlaceQuickSpell(4, first);
  int16_t status = kStoredOk;
  const StoredBytes bytes = BytesWrittenBy([](cFile& f) { return cResourcesPanel::Save(f, SavedGameAt(91)); }, &status);
  ASSERT_EQ(status, kStoredOk);
  EXPECT_EQ(bytes,
            Join({Le32(2), {0}, {1}, {0x48, 0xEE, 0, 0}, Le32(-1), Le32(-1), Le32(second), Le32(-1), Le32(first)}));

  // Loaded into a fresh bar, only timer 1 shows, with its time left.
  cResourcesPanel::DestroyInstance();
  ASSERT_EQ(ReadFromBytes(bytes, [](cFile& f) { return cResourcesPanel::Load(f, SavedGameAt(91)); }), kStoredOk);
  bar = Bar();
  EXPECT_FALSE(bar->IsTimerOn(0));
  EXPECT_FALSE(bar->m_timerTexts[0]->m_visible);
  EXPECT_TRUE(bar->m_timerTexts[1]->m_visible);
  // Exactly the saved value, because the test clock has not moved since the timer was started.
  EXPECT_EQ(bar->GetTimerRemaining(1), 61000);
  EXPECT_EQ(cResourcesPanel::GetQuickSpell(2), second);
  EXPECT_EQ(cResourcesPanel::GetQuickSpell(4), first);
  EXPECT_TRUE(bar->m_quickButtons[2]->m_visible);

  // Values unlike the defaults, so a field lost on the way would show. The flag must be set for
  // the 5 to survive, as an inactive timer's time is not written.
  ResourceBarBlock filled;
  filled.active[0] = 1;
  filled.remaining[0] = 5;
  filled.quickSpells[3] = 7;
  EXPECT_TRUE(FieldsRoundTrip(filled, ResourceBarBlock(), SavedGameAt(91)));
}

// Version 52 has a single timer with no count before it, versions 53 and 60 start with a count,
// and version 14 stores nothing at all.
TEST_F(ResourcesPanelTest, OldBlocksReadTheirOwnForms) {
  Side(0);
  AddSpell("First", 0, 0);
  struct Case {
    int32_t version;
    StoredBytes bytes;
    bool timer0;
    int32_t remaining;
  } cases[] = {
      {52, Join({{1}, Le32(4000)}), true, 4000},
      {52, {0}, false, 0},
      {14, {}, false, 0},
      {53, Join({Le32(1), {1}, Le32(9000)}), true, 9000},
      {60, Join({Le32(0)}), false, 0},
  };
  for (const Case& c : cases) {
    cResourcesPanel* bar = Bar();
    // The bar is dirtied first with a running timer and a filled slot, so the checks show that
    // loading replaces both even when the block says nothing about them.
    bar->StartTimer(0, 777);
    bar->SetTimerVisible(0, true);
    bar->PlaceQuickSpell(1, 0);
    ASSERT_EQ(ReadFromBytes(c.bytes,
                            [&](cFile& f) {
                              const int16_t status = cResourcesPanel::Load(f, SavedGameAt(c.version));
                              // Seek by 0 from the current position returns that position. A wrong
                              // size read here would shift whatever follows the block in a saved
                              // game.
                              EXPECT_EQ(f.Seek(0, 1), static_cast<int32_t>(c.bytes.size())) << "read whole";
                              return status;
                            }),
              kStoredOk)
        << c.version;
    EXPECT_EQ(bar->IsTimerOn(0), c.timer0) << c.version;
    EXPECT_EQ(bar->GetTimerRemaining(0), c.remaining) << c.version;
    // A file before version 91 holds no slots, and the loaded game keeps none from before.
    EXPECT_EQ(cResourcesPanel::GetQuickSpell(1), -1) << c.version;
    EXPECT_FALSE(bar->m_quickButtons[1]->m_visible) << c.version;
    cResourcesPanel::DestroyInstance();
  }
}

// A load must read and check the entire block before it touches the bar. Otherwise a fault found
// late would leave the first timer already changed.
TEST_F(ResourcesPanelTest, ADamagedBlockIsRefusedAndChangesNothing) {
  Side(0);
  // Both timers are active, with times unlike the bar's own, so applying even part of a cut block
  // would be noticed. It is 34 bytes long: 4 + 5 + 5 + 20.
  const StoredBytes whole =
      Join({Le32(2), {1}, Le32(500), {1}, Le32(800), Le32(-1), Le32(-1), Le32(-1), Le32(-1), Le32(-1)});
  struct Case {
    const char* what;
    StoredBytes bytes;
    int16_t status;
  } cases[] = {
      {"three timers", Join({Le32(3), {0}, {0}, {0}, Le32(-1), Le32(-1), Le32(-1), Le32(-1), Le32(-1)}),
       kStoredBadValue},
      {"a negative count", Join({Le32(-1), Le32(-1), Le32(-1), Le32(-1), Le32(-1), Le32(-1)}), kStoredBadValue},
      {"a negative time", Join({Le32(2), {1}, Le32(-5), {0}, Le32(-1), Le32(-1), Le32(-1), Le32(-1), Le32(-1)}),
       kStoredBadValue},
  };
  cResourcesPanel* bar = Bar();
  bar->StartTimer(1, 3000);
  bar->SetTimerVisible(1, true);
  // Each refusal is tried on the same bar, so any change made by one would also fail those after
  // it. The clock stands still, which keeps timer 1 at exactly 3000.
  const auto refused = [&](const char* what, const StoredBytes& bytes, int16_t status) {
    EXPECT_EQ(ReadFromBytes(bytes, [](cFile& f) { return cResourcesPanel::Load(f, SavedGameAt(91)); }), status) << what;
    EXPECT_FALSE(bar->IsTimerOn(0)) << what;
    EXPECT_EQ(bar->GetTimerRemaining(1), 3000) << what;
  };
  for (const Case& c : cases) refused(c.what, c.bytes, c.status);
  // Cuts of 0 to 33 bytes; the full length is left out because that block would load.
  for (size_t cut = 0; cut < whole.size(); ++cut)
    refused(("cut at " + std::to_string(cut)).c_str(), StoredBytes(whole.begin(), whole.begin() + cut),
            kStoredTruncated);
}

// --- Stones and quick spells --------------------------------------------------------------------

TEST_F(ResourcesPanelTest, QuickSpellsMoveBetweenSlotsAndTellTheirKey) {
  Side(0);
  const int32_t spell = AddSpell("Fire", 0, 0);
  cResourcesPanel* bar = Bar();
  bar->PlaceQuickSpell(1, spell);
  EXPECT_TRUE(bar->m_quickButtons[1]->m_visible);
  // A spell holds one slot at a time: placing it in slot 3 empties slot 1 and hides its button.
  bar->PlaceQuickSpell(3, spell);
  EXPECT_EQ(cResourcesPanel::GetQuickSpell(1), -1);
  EXPECT_FALSE(bar->m_quickButtons[1]->m_visible);
  EXPECT_EQ(cResourcesPanel::GetQuickSpell(3), spell);
  // Slots stand 29 pixels apart from 237, so slot 3 is at 324.
  EXPECT_EQ(bar->m_quickButtons[3]->X(), 237 + 29 * 3);
  bar->PlaceQuickSpell(0, 99);
  bar->PlaceQuickSpell(0, -1);
  EXPECT_EQ(cResourcesPanel::GetQuickSpell(0), -1) << "an unknown id leaves the slot empty";
  EXPECT_FALSE(bar->m_quickButtons[0]->m_visible);

  cTextLibrary::GetInstance()->SetText("[QUICKSPELL_SK_HELP]", "Key %d");
  // The slot number is not the key number: slot 4 is told as key 0.
  bar->PlaceQuickSpell(4, spell);
  bar->HoverHelp(bar->m_quickButtons[4]->m_id);
  EXPECT_STREQ(bar->m_tip, "Fireball\nBurns\nKey 0");
  // Cleared so that the tip of slot 4 cannot be mistaken for one written by the empty slot.
  bar->m_tip[0] = 0;
  bar->HoverHelp(bar->m_quickButtons[1]->m_id);
  EXPECT_STREQ(bar->m_tip, "") << "an empty slot has no tip";
  // Without a selection of the local side no slot can be used.
  bar->UpdateQuickSpells();
  // Visible and enabled are separate states: the spell stays in its slot and on the bar but cannot
  // be pressed.
  EXPECT_FALSE(bar->m_quickButtons[4]->m_enabled);
}

// --- With armies ---------------------------------------------------------------------------------

class ResourcesPanelArmiesTest : public ResourcesPanelTest {
protected:
  void SetUp() override {
    ResourcesPanelTest::SetUp();
    Side(0);
    m_base.name = "bar_walker";
    m_type = std::make_unique<cArmy>(1, cObjectTypeStats(), m_base, cPortraitRecord(), 0, cTypeRequirements(),
                                     cAttackSet(), cLevelDisplayRecord(), 0);
  }
  // The armies point at the type owned by this fixture, so these pointers are cleared before the
  // table destroys the armies. Ids run up to and including m_highestId, and an entry without an
  // object is skipped.
  void TearDown() override {
    cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
    for (InstanceId id = 0; id <= table->m_highestId; ++id)
      if (cMapObjectActiveInstance* object = table->GetObject(id)) object->m_type = nullptr;
    cGameInputHandler::DestroyInstance();
    cActiveObjectInstanceManager::DestroyInstance();
    // The armies reach the map as they are made.
    cMapSystem::DestroyInstance();
    cActiveObjectManager::DestroyInstance();
    ResourcesPanelTest::TearDown();
  }
  // The id is both the table entry and the grid column, so armies with different ids stand on
  // different cells. The table keeps the army; the pointer is good until TearDown destroys the
  // table.
  cArmyInstance* Army(InstanceId id, int16_t side) {
    cArmyInstance* army = cActiveObjectInstanceManager::GetInstance()->CreateBlankArmy(id);
    army->m_side = side;
    army->m_type = m_type.get();
    army->AttachActors();
    army->m_gridPos = GridPos(static_cast<int16_t>(id), 7);
    return army;
  }
  // The spell is added to the type that all armies of this fixture share, so each of them offers
  // it. Its effect is a script function that the test must define before it expects the slot to be
  // usable.
  int32_t OfferedSpell(const char* name, int32_t coolDown, int32_t flags) {
    const int32_t id = AddSpell(name, coolDown, flags);
    SpellManager::GetInstance()->GetSpell(id)->OnActivateFunc.SetFunction("BarTestEffect");
    m_type->m_spells.push_back(cTypeSpell{-1, id, 0});
    return id;
  }
  // Game time, not s_clock: a cooldown is stored as the moment in game time at which it ends.
  static int32_t Now() { return cGameTimer::GetInstance()->m_total; }

  // Declared before m_type, which is built from it, so it is destroyed after it.
  cMapObjectBase m_base;
  std::unique_ptr<cArmy> m_type;
};

// The band's height is the share of the cooldown left: 7500 / 10000 of 19 pixels is 14.25, drawn
// as 14. Its top, 4.75, becomes 4, so it covers rows 4 to 17.
TEST_F(ResourcesPanelArmiesTest, TheCooldownBandAndTheSlotsFollowTheSelection) {
  const int32_t spell = OfferedSpell("Fire", 10000, SpellFlag_Sourced);
  cArmyInstance* caster = Army(1, 0);
  // Cast 2500 ms ago: 7500 ms of its 10000 are left.
  caster->m_spellCooldowns.push_back(SpellCooldown{static_cast<int16_t>(spell), Now() + 7500});
  caster->Select();
  cResourcesPanel* bar = Bar();
  bar->PlaceQuickSpell(0, spell);
  bar->UpdateQuickSpells();
  // A reference to the button's own list, so the size checks below see each later update. Image 1
  // is the band laid over image 0.
  const cFloatingImageList& images = bar->m_quickButtons[0]->m_images;
  ASSERT_EQ(images.size(), 2);
  EXPECT_EQ(images[1].destY, 4) << "19 - 14.25, the bottom row stays uncovered";
  EXPECT_EQ(images[1].destHeight, 14);
  EXPECT_EQ(images[1].destWidth, 19);
  EXPECT_EQ(images[1].green, 255);
  EXPECT_EQ(images[1].alpha, 128);
  EXPECT_FALSE(bar->m_quickButtons[0]->m_enabled) << "its only caster is cooling down";
  caster->m_spellCooldowns.clear();
  bar->UpdateQuickSpells();
  EXPECT_EQ(bar->m_quickButtons[0]->m_images.size(), 1) << "no band once ready";

  // Another side's army selected: no slot can be used, whatever it holds.
  ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  ASSERT_TRUE(Run("function BarTestEffect() end"));
  bar->UpdateQuickSpells();
  // Shown enabled first, so the disabled buttons below can be put down to the change of selection.
  EXPECT_TRUE(bar->m_quickButtons[0]->m_enabled);
  caster->Deselect();
  // This army has the same type and so offers the same spell; its side is the one thing that rules
  // it out.
  Army(2, 1)->Select();
  bar->UpdateQuickSpells();
  for (cFloatingButton* button : bar->m_quickButtons) EXPECT_FALSE(button->m_enabled);
}

// A directed spell does not go off at the press: the input handler enters target mode with the
// spell and one chosen caster. The choice must come from the particle generator and leave the
// shared dice alone.
TEST_F(ResourcesPanelArmiesTest, ASourcedSpellIsCastByEachAbleCasterOverTheDraws) {
  ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  ASSERT_TRUE(Run("function BarTestEffect() end"));
  const int32_t spell = OfferedSpell("Bolt", 0, SpellFlag_Sourced | SpellFlag_Directed);
  for (InstanceId id = 1; id <= 3; ++id) Army(id, 0)->Select();
  cResourcesPanel* bar = Bar();
  bar->PlaceQuickSpell(4, spell);
  bar->UpdateQuickSpells();
  ASSERT_TRUE(bar->m_quickButtons[4]->m_enabled);
  cDice::GetInstance()->Seed(77);
  // The first draw after seed 77 is noted and the dice are seeded again. If no press draws from
  // them, the draw after the loop gives the same number.
  const int32_t shared = cDice::GetInstance()->RandomRange(0, 1000);
  cDice::GetInstance()->Seed(77);
  bool picked[4] = {};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    particle_random::Seed(seed);
    // The press before left the handler in target mode, so it is reset to make each round start
    // alike.
    cGameInputHandler::GetInstance()->m_mode = INPUT_NORMAL;
    cResourcesPanel::PressQuickSpell(4);
    cGameInputHandler* input = cGameInputHandler::GetInstance();
    EXPECT_EQ(input->m_mode, INPUT_SPELL_TARGET);
    EXPECT_EQ(input->m_spellId, spell);
    // Asserted and not merely expected, because the caster's id is the index into picked, which
    // has entries 0 to 3.
    ASSERT_GE(input->m_caster, 1);
    ASSERT_LE(input->m_caster, 3);
    picked[input->m_caster] = true;
  }
  EXPECT_TRUE(picked[1] && picked[2] && picked[3]);
  EXPECT_EQ(cDice::GetInstance()->RandomRange(0, 1000), shared) << "the shared dice were not drawn";
}

TEST_F(ResourcesPanelArmiesTest, StoneButtonsShowTheirCooldownButNeverAppear) {
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  // The stone types are found as a range in the type list, so the start is taken before the three
  // are appended; kind n is then at start + n.
  types->m_demonstoneStart = static_cast<int16_t>(types->m_types.size());
  types->m_demonstoneCount = 3;
  for (int16_t kind = 0; kind < 3; ++kind) {
    cDemonStoneValues own;
    own.huCooldown = 60;
    types->m_types.push_back(new cDemonStone(static_cast<int16_t>(2070 + kind), cBuildingValues(), own,
                                             cObjectTypeStats(), m_base, cPortraitRecord(), cTypeRequirements()));
  }
  cDemonstoneManager* stones = cDemonstoneManager::GetInstance();
  // Side 0 receives the stone of kind 2, which is why button 2 is examined below.
  ASSERT_TRUE(stones->ActivateDemonStone(0, 2));
  // 6 s of the 60 left: nine tenths of the strip.
  const_cast<cActivatedStone&>(stones->GetActivatedStones(0)[0]).cooldown = 6000;
  // The bar is first made here, after the cooldown was set, so its buttons are drawn with it from
  // the start.
  cResourcesPanel* bar = Bar();
  const cFloatingImageList& images = bar->m_stones[2]->m_images;
  ASSERT_EQ(images.size(), 2);
  EXPECT_EQ(images[0].red, 128);
  EXPECT_EQ(images[1].sourceX, 52);
  EXPECT_EQ(images[1].sourceY, 32);
  EXPECT_EQ(images[1].sourceWidth, 22);
  // The part drawn grows as the cooldown runs down: 54 of 60 seconds have passed, and 22 * 0.9 =
  // 19.8 is cut to 19.
  EXPECT_EQ(images[1].destWidth, 19);
  EXPECT_EQ(images[1].destHeight, 32);

  // Only a caster coming or going refreshes the buttons.
  cArmyInstance* caster = Army(1, 0);
  caster->m_stats.m_class |= cDemonstoneManager::kCasterClassBit;
  caster->m_stats.m_level = 1;
  cArmyInstance* other = Army(2, 0);
  other->m_stats.m_class |= cDemonstoneManager::kCasterClassBit;
  other->m_stats.m_level = 2;
  // No cooldown means no strip, so a drop from two images to one proves that the buttons were
  // redrawn.
  const_cast<cActivatedStone&>(stones->GetActivatedStones(0)[0]).cooldown = 0;
  caster->Select();
  bar->RefreshDemonstoneCaster();
  EXPECT_EQ(bar->m_demonstoneCaster, 1);
  EXPECT_EQ(images.size(), 1) << "from none to a caster";
  // A cooldown is set again without a redraw. The single image after the swap of casters shows
  // that it caused no refresh, and the second image returns once no caster is left.
  const_cast<cActivatedStone&>(stones->GetActivatedStones(0)[0]).cooldown = 30000;
  caster->Deselect();
  other->Select();
  bar->RefreshDemonstoneCaster();
  EXPECT_EQ(bar->m_demonstoneCaster, 2);
  EXPECT_EQ(images.size(), 1) << "one caster for another";
  other->Deselect();
  bar->RefreshDemonstoneCaster();
  EXPECT_EQ(bar->m_demonstoneCaster, -1);
  EXPECT_EQ(images.size(), 2) << "from a caster to none";
  for (cFloatingButton* button : bar->m_stones) EXPECT_FALSE(button->m_visible);
}

}  // namespace QM_FILE_LOCAL
