// The numbers that rise over objects: made by a hit through the object's listeners or by a
// resource change, in the font of the object's kind and side, hidden for their delay, rising and
// fading, and gone after their time or with their object.
#include <gtest/gtest.h>

#include <vector>

#include "../Armies/DemoModelsFixture.h"
#include "Engine/ar3d/Actor.h"
#include "Game/Hud/cDamageDisplayManager.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/VQRMain/Globals.h"

#ifdef QM_GAME_DIR
namespace QM_FILE_LOCAL {

// Numbers are panels of the floating manager, so the tests find them by searching its list and
// move them along by calling its Update with chosen times.
class DamageDisplayTest : public DemoModelsFixture {
protected:
  void SetUp() override {
    DemoModelsFixture::SetUp();
    // The program's globals tell the HUD of the objects' hits.
    if (!cGameGlobals::Get()) m_globals = cGameGlobals::Create();
    LookAt(600.0f, 600.0f, 100.0f, 2000.0f);
    cGameMode::SetLocalSide(0);
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    // Destroys the globals only if SetUp created them; ones that existed before belong to someone
    // else.
    if (m_globals) cGameGlobals::Destroy();
    DemoModelsFixture::TearDown();
  }
  cGameGlobals* m_globals = nullptr;
  static std::vector<cDamageDisplay*> Numbers() {
    std::vector<cDamageDisplay*> out;
    // Asks first, because fetching the instance would create a manager just to look for numbers.
    if (!cFloatingManager::HasInstance()) return out;
    cFloatingManager* hud = cFloatingManager::GetInstance();
    for (int i = 0; i < hud->PanelCount(); ++i)
      if (cDamageDisplay* d = dynamic_cast<cDamageDisplay*>(hud->PanelAt(i))) out.push_back(d);
    return out;
  }
  // Null unless there is exactly one number. The failed expectation does not stop the test, so
  // callers must check the result.
  static cDamageDisplay* Only() {
    const std::vector<cDamageDisplay*> all = Numbers();
    EXPECT_EQ(all.size(), 1u);
    return all.size() == 1 ? all[0] : nullptr;
  }
  static cArmyInstance* Shown(int16_t side, int x, int y) {
    cArmyInstance* army = PlacedArmy(side, x, y);
    if (army && army->m_actor) army->m_actor->shown = 1;
    return army;
  }
};

TEST_F(DamageDisplayTest, AHitShowsItsNumberInTheFontOfTheObjectsKindAndSide) {
  cArmyInstance* mine = Shown(0, 10, 10);
  cArmyInstance* theirs = Shown(1, 11, 10);
  ASSERT_TRUE(mine && theirs);
  const struct {
    cArmyInstance* army;
    int16_t font;
  } cases[] = {{mine, 15}, {theirs, 16}};
  for (const auto& c : cases) {
    // No number is requested here: the hit itself has to raise it through the object's listeners.
    // Side 0 is local and gets font 15, the other side 16.
    c.army->TakeDamage(-1, 30);
    cDamageDisplay* number = Only();
    ASSERT_NE(number, nullptr);
    ASSERT_NE(number->m_text, nullptr);
    EXPECT_STREQ(number->m_text->m_text.GetText(), "30");
    EXPECT_EQ(number->m_text->m_fontIndex, c.font);
    EXPECT_EQ(number->m_instanceId, c.army->m_id);
    // Must go before the next case, as Only accepts a single number.
    number->Close();
  }
  // A building's number uses its own font and is shifted around the centre.
  cBuildingInstance* city = Table()->CreateCity(2020, 0, 1);
  ASSERT_TRUE(city && city->m_actor);
  city->m_actor->shown = 1;
  // The shift varies from number to number, so twenty are made and each is held to the range: up
  // to 20 across, and up to 10 either way around 24 in height.
  for (int i = 0; i < 20; ++i) cDamageDisplayManager::AddDamageNumber(city, 30, 1500.0f);
  const std::vector<cDamageDisplay*> numbers = Numbers();
  ASSERT_EQ(numbers.size(), 20u);
  for (cDamageDisplay* n : numbers) {
    EXPECT_EQ(n->m_text->m_fontIndex, 2);
    EXPECT_GE(n->m_textOffset[0], -20);
    EXPECT_LE(n->m_textOffset[0], 20);
    EXPECT_GE(n->m_textOffset[1], 24 - 10);
    EXPECT_LE(n->m_textOffset[1], 24 + 10);
  }
}

TEST_F(DamageDisplayTest, NoNumberIsMadeOutOfViewForNothingOrForAnotherSidesResources) {
  cArmyInstance* mine = Shown(0, 10, 10);
  cArmyInstance* theirs = Shown(1, 11, 10);
  cArmyInstance* far = Shown(0, 58, 58);
  // The tighter view leaves the army at 58, 58 outside, while the one at 10, 10 stays in and can
  // still get a number.
  LookAt(600.0f, 600.0f, 100.0f, 300.0f);
  ASSERT_TRUE(mine && theirs && far);
  cDamageDisplayManager::AddDamageNumber(nullptr, 30, 1500.0f);
  cDamageDisplayManager::AddDamageNumber(far, 30, 1500.0f);
  cDamageDisplayManager::AddDamageNumber(mine, 30, 0.0f);  // its fade would divide by 0
  cDamageDisplayManager::AddDamageDisplay(theirs, 1, 25, 1500.0f, 0.0f);
  cDamageDisplayManager::AddDamageDisplay(mine, 7, 25, 1500.0f, 0.0f);  // a kind without a word
  EXPECT_TRUE(Numbers().empty());
  // The same call with a known kind on the local side's army does make a number, so the refusals
  // above come from their arguments.
  cDamageDisplayManager::AddDamageDisplay(mine, 1, 25, 1500.0f, 0.0f);
  EXPECT_EQ(Numbers().size(), 1u);
}

TEST_F(DamageDisplayTest, AResourceNumberWaitsItsDelayThenRisesFadesAndGoes) {
  cArmyInstance* mine = Shown(0, 10, 10);
  ASSERT_TRUE(mine);
  cDamageDisplayManager::AddDamageDisplay(mine, 3, -12, 1500.0f, 500.0f);
  cDamageDisplay* number = Only();
  ASSERT_TRUE(number && number->m_text);
  EXPECT_EQ(std::string(number->m_text->m_text.GetText()), cDamageDisplayManager::DisplayText(3, -12));
  // The last minus sign is also the first character, so there is just one.
  EXPECT_EQ(std::string(number->m_text->m_text.GetText()).rfind('-'), 0u) << "one minus sign";
  cFloatingManager* hud = cFloatingManager::GetInstance();
  const struct {
    uint32_t at;
    bool visible;
    int16_t y;
    int alpha;
  } steps[] = {
      {10000, false, 24, 255},  // the first update starts the clock
      {10499, false, 24, 255}, {10500, true, 24, 255}, {11250, true, 1, 127}, {12000, true, 24 - 45, 0},
  };
  // The clock starts at 10000 and the delay ends at 10500. At 11250 half of the 1500 ms has
  // passed: 24 - 22.5 is cut to 1, and half of 255 to 127. At 12000 the full rise of 45 is done
  // and the number is clear but still present.
  for (const auto& s : steps) {
    hud->Update(s.at);
    // Stops the test if the number has gone, since the checks below read through its pointer.
    ASSERT_EQ(Numbers().size(), 1u) << s.at;
    EXPECT_EQ(number->m_text->m_visible, s.visible ? 1 : 0) << s.at;
    EXPECT_EQ(number->m_text->Y(), s.y) << s.at;
    EXPECT_EQ(number->m_text->m_alpha, s.alpha) << s.at;
  }
  // The number is deleted here, so from now on its pointer must not be used; the list is asked
  // instead.
  hud->Update(12001);
  EXPECT_TRUE(Numbers().empty()) << "deleted once its delay and time have passed";

  // A number whose object goes leaves at the next update.
  cDamageDisplayManager::AddDamageNumber(mine, 30, 1500.0f);
  ASSERT_EQ(Numbers().size(), 1u);
  // Starts the new number's clock. The next update comes 100 ms later, well within its 1500 ms, so
  // only the loss of its object can remove it.
  hud->Update(20000);
  Table()->DeleteObject(mine->m_id);
  hud->Update(20100);
  EXPECT_TRUE(Numbers().empty());
}

}  // namespace QM_FILE_LOCAL
#endif
