/*
 * Loads display definitions from XML written for each test and checks the defaults, the handling
 * of bad values and the lookups by name, id and position. The manager is a single shared instance
 * that reads the data when it is created, so the data has to be in place before GetInstance;
 * Displays keeps that order for most tests. The last two go without it, one with no file and one
 * with the demo's data. Errors are gathered in a global count, which the tests compare as well.
 */
#include "Game/GameData/cMapObjectDisplayManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Game/Displays/cArmyDisplay.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "Game/Displays/cFeatureDisplay.h"
#include "Game/Displays/cFlagDisplay.h"
#include "GameDataLoadFixture.h"

namespace QM_FILE_LOCAL {

class DisplayDefinitionsTest : public GameDataLoadFixture {
protected:
  // The old instance must be destroyed between writing and getting, or GetInstance would hand back
  // the displays of the previous data. Pointers taken from an earlier call are no longer valid
  // after the next one.
  static cMapObjectDisplayManager* Displays(const std::string& body) {
    WriteGameData(body);
    cMapObjectDisplayManager::DestroyInstance();
    return cMapObjectDisplayManager::GetInstance();
  }
};

TEST_F(DisplayDefinitionsTest, ArmyDisplaysTakeTheirDefaultsAndTheirFirstDeathAndTwoDusts) {
  cMapObjectDisplayManager* displays = Displays(R"(
    <ArmyDisplay name="walker" id="4" model="walker" dir="Assets\Models\" idle="stand" use_blocking="auto">
      <Death explode="boom" fast_disappear="0" vanish="yes"/><Death vanish="no" run_attached_actors="yes"/>
      <MoveDust phase="0.5"/><MoveDust phase="0.7"/><MoveDust phase="0.9"/>
      <Attachment type="model" bone="head" model="helm" anim="ignored"/>
      <Sound type="idle" file="a"/><Sound type="idle" file="b"/><Sound type="roar" file="c"/>
      <Actor model="banner" idle="wave"/>
    </ArmyDisplay>
    <ChestDisplay name="chest" id="5" use_blocking="no"/>
    <ArmyDisplay name="stone" id="6" use_blocking="2.5" tilt="yes"/>)");
  EXPECT_EQ(displays->m_armyCount, 3) << "chest displays count as army displays";
  cArmyDisplay* walker = static_cast<cArmyDisplay*>(displays->FindDisplay("walker"));
  ASSERT_NE(walker, nullptr);
  EXPECT_STREQ(walker->m_animationName[ANIM_SLOT_IDLE].GetText(), "stand");
  // Some slots get the name "Undefined_Anim" when their attribute is absent, others, such as slot
  // 6 below, stay empty; code that looks for a missing animation has to expect both.
  EXPECT_STREQ(walker->m_animationName[ANIM_SLOT_IDLE2].GetText(), "Undefined_Anim");
  EXPECT_STREQ(gamedata::TextOf(walker->m_animationName[6]), "") << "a slot without attribute stays empty";
  EXPECT_EQ(walker->m_scale, 1.0f);
  // use_blocking="auto" fixes no radius, whereas "no" fixes it at 0 and a number fixes it at that
  // number, as the chest and the stone show below.
  EXPECT_EQ(walker->m_hasFixedRadius, 0);
  // "boom" is not a number or a yes, yet the flag is set.
  EXPECT_EQ(walker->m_death.explode, 1);
  EXPECT_EQ(walker->m_death.fastDisappear, 0) << "fast_disappear is read after explode";
  EXPECT_EQ(walker->m_death.vanish, 1);
  EXPECT_EQ(walker->m_death.runAttachedActors, 0) << "only the first Death";
  // There are two dust slots: the second MoveDust fills index 1 and the third, with 0.9, must not
  // overwrite it.
  EXPECT_EQ(walker->m_moveDust[1].phase, 0.7f);
  ASSERT_EQ(walker->m_attachments.size(), 1u);
  EXPECT_EQ(walker->m_attachments[0].type, 2);
  EXPECT_EQ(walker->m_attachments[0].bone, 3);
  // An attachment of type "model" takes no animation, so the given "ignored" is dropped.
  EXPECT_STREQ(gamedata::TextOf(walker->m_attachments[0].animFile), "");
  // Two sounds of the same type share one slot and the later one wins. The unknown type "roar"
  // must not end up in it.
  EXPECT_STREQ(walker->m_sound[0].GetText(), "b");
  ASSERT_EQ(walker->m_actors.size(), 1u);
  // Actors get the same placeholder as the display itself for an animation they do not name.
  EXPECT_STREQ(walker->m_actors[0].animationName[ANIM_SLOT_WALK].GetText(), "Undefined_Anim");
  EXPECT_STREQ(walker->GetModelName(), "walker");

  cMapObjectDisplay* chest = displays->GetDisplay(5);
  EXPECT_EQ(chest->m_hasFixedRadius, 1);
  EXPECT_EQ(chest->GetRadius(), 0.0f);
  cMapObjectDisplay* stone = displays->GetDisplay(6);
  EXPECT_EQ(stone->GetRadius(), 2.5f);
  EXPECT_EQ(stone->m_tilt, 1);
}

// A figure's drawing scale and its body in the rules: absent, the figure is drawn at its scale
// and its body is its model's; a value that is no number above 0 or lies beyond its limit is
// reported and leaves the default, for an army display as for a chest's.
TEST_F(DisplayDefinitionsTest, AFiguresDrawingScaleAndBodyAreReadAndABadOneIsReported) {
  struct Case {
    const char* attributes;
    float drawScale;
    float bodyRadius;
    int errors;
  };
  // The limits themselves are accepted and values past them refused: 4 and 300 pass, 4.5 and 301
  // do not. Zero is refused as well. Two bad attributes on one element give two errors, so the
  // first does not end the reading.
  const Case cases[] = {
      {"", 1.0f, 0.0f, 0},
      {R"(draw_scale="1.25" body_radius="24")", 1.25f, 24.0f, 0},
      {R"(draw_scale="4" body_radius="300")", 4.0f, 300.0f, 0},
      {R"(draw_scale="0")", 1.0f, 0.0f, 1},
      {R"(draw_scale="-2")", 1.0f, 0.0f, 1},
      {R"(draw_scale="4.5")", 1.0f, 0.0f, 1},
      {R"(draw_scale="wide" body_radius="nan")", 1.0f, 0.0f, 2},
      {R"(body_radius="0")", 1.0f, 0.0f, 1},
      {R"(body_radius="301")", 1.0f, 0.0f, 1},
  };
  for (const char* element : {"ArmyDisplay", "ChestDisplay"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(element) + " " + c.attributes);
      // The count is global and grows with each load, so it is cleared before the data is read;
      // otherwise a row would also see the errors of the rows before it.
      gamedata::ResetErrors();
      cMapObjectDisplayManager* displays =
          Displays(std::string("<") + element + R"( name="figure" id="4" scale="1.5" )" + c.attributes + "/>");
      EXPECT_EQ(gamedata::ErrorCount(), c.errors) << gamedata::LastError();
      cMapObjectDisplay* figure = displays->GetDisplay(4);
      ASSERT_NE(figure, nullptr) << "a bad value costs the display nothing else";
      EXPECT_EQ(figure->m_scale, 1.5f);
      EXPECT_EQ(figure->m_drawScale, c.drawScale);
      EXPECT_EQ(figure->m_bodyRadius, c.bodyRadius);
      // Without a model, a body the data gives is the only one; the footprint follows it.
      EXPECT_EQ(figure->GetBodyRadius(), c.bodyRadius);
      // A body of 24 at scale 1.5 gives 24 / 60 * 1.5 = 0.6. A body of 300 would give 7.5 and is
      // held at 2.5. The drawing scale has no part in it: 1.25 in the first of these rows changes
      // nothing.
      EXPECT_EQ(figure->GetRadius(), std::min(c.bodyRadius / 60.0f * 1.5f, 2.5f));
    }
}

TEST_F(DisplayDefinitionsTest, FeatureCategoriesAndBlocking) {
  struct Case {
    const char* what;
    const char* categories;
    int16_t expectedMisc;
    int16_t expectedCount;
  };
  // In the first row misc stands between A and B and keeps index 1 of 3. In the second it is
  // missing and gets appended after A, at index 1 of 2.
  const Case cases[] = {
      {"a misc category of the file", R"(<Feature_Category name="A"/><Feature_Category name="misc" text="[M]"/>
                                         <Feature_Category name="B"/>)",
       1, 3},
      {"no misc category", R"(<Feature_Category name="A"/>)", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The categories follow the displays in this document, yet f2 must find A: the lookup may not
    // depend on their order in the file.
    cMapObjectDisplayManager* displays = Displays(std::string(R"(
      <FeatureDisplay name="f1" id="1"/><FeatureDisplay name="f2" id="2" category="A" use_blocking="auto"/>
      <FeatureDisplay name="f3" id="3" use_blocking="2.5"/><FeatureDisplay name="f4" id="4" use_blocking="0"/>
      <FeatureDisplay name="f5" id="5" category="Z" use_blocking="no"/>)") +
                                                  c.categories);
    EXPECT_EQ(displays->m_categoryCount, c.expectedCount) << "misc is appended at most once";
    EXPECT_EQ(displays->FindFeatureCategory("misc"), c.expectedMisc);
    const auto feature = [&](int16_t id) { return static_cast<cFeatureDisplay*>(displays->GetDisplay(id)); };
    EXPECT_EQ(feature(1)->m_category, c.expectedMisc);
    EXPECT_EQ(feature(3)->m_category, c.expectedMisc);
    EXPECT_EQ(feature(2)->m_category, 0);
    // An unknown category gives -1 and does not fall back to misc, which is kept for displays that
    // name none.
    EXPECT_EQ(feature(5)->m_category, -1);
    EXPECT_EQ(feature(2)->m_useBlocking, 1);
    EXPECT_EQ(feature(2)->m_hasFixedRadius, 0);
    EXPECT_EQ(feature(3)->m_hasFixedRadius, 1);
    EXPECT_EQ(feature(3)->m_fixedRadius, 2.5f);
    // "0" does not switch blocking off: it acts like "auto", blocking without a fixed radius. "no"
    // is what turns it off, as f5 shows.
    EXPECT_EQ(feature(4)->m_useBlocking, 1);
    EXPECT_EQ(feature(4)->m_hasFixedRadius, 0);
    EXPECT_EQ(feature(5)->m_useBlocking, 0);
    // The last category is the appended misc, or B when the file brought its own misc and nothing
    // was added.
    EXPECT_EQ(displays->m_categories.back().name.GetText(), std::string(c.expectedCount == 2 ? "misc" : "B"));
  }
}

TEST_F(DisplayDefinitionsTest, IdsNamesFamiliesAndTheFlagDisplay) {
  cMapObjectDisplayManager* displays = Displays(R"(
    <BuildingDisplay name="hall" id="7" model="hall" anim="hall_anims" radiusB="3">
      <DamageParticle name="smoke" damage="50"/><DamageParticle name="fire" damage="50"/><Light type="point" red="300"/>
    </BuildingDisplay>
    <ArmyDisplay name="again" id="7"/>
    <BuildingDisplay name=")" + std::string(40, 'x') +
                                                R"(" id="8"/>)");
  EXPECT_EQ(gamedata::ErrorCount(), 1) << "a display name longer than its field is refused";
  // Three displays are written and the one with the 40-character name is refused, leaving two.
  EXPECT_EQ(displays->m_displayCount, 2);
  EXPECT_EQ(displays->GetDisplay(7), displays->FindDisplay("again")) << "a later display takes the id over";
  // The id now leads to "again", but the earlier display stays in the list and is still found by
  // its name.
  const cBuildingDisplay* hall = static_cast<cBuildingDisplay*>(displays->FindDisplay("hall"));
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->m_hasStages, 1);
  EXPECT_EQ(hall->m_radiusB, 3);
  // Particles are kept by their damage value, and two with the same value must both survive; a
  // plain map would drop one.
  EXPECT_EQ(hall->m_damageParticles.count(50), 2u);
  // Colours are stored in a byte, so 300 wraps to 44 instead of being held at 255. The fourth
  // component, not given here, is 255.
  EXPECT_EQ(hall->m_lights[0].colour[0], 300 & 0xFF);
  EXPECT_EQ(hall->m_lights[0].colour[3], 255);
  EXPECT_EQ(displays->GetDisplay(8), nullptr);
  // An unknown name gives 0, not -1 as the category lookup does.
  EXPECT_EQ(displays->GetDisplayId("nobody"), 0);
  EXPECT_EQ(displays->m_buildingFirst, 0);
  // Displays are grouped by family in the list: the one building takes position 0, so the armies
  // begin at 1.
  EXPECT_EQ(displays->m_armyFirst, 1);

  cFlagDisplay* flag = displays->GetFlagDisplay();
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->m_id, 30000);
  EXPECT_STREQ(flag->GetModelName(), "zone_flag");
  EXPECT_EQ(displays->GetDisplay(30000), nullptr) << "the flag display is not in the list";
  EXPECT_TRUE(displays->IsDataPathCurrent());

  displays->MarkAllUnused();
  // The mark lasts from MarkAllUnused until ReleaseUnused, which clears it again. The display
  // itself outlives the sweep, so the pointer can still be read afterwards.
  EXPECT_EQ(hall->m_sweepMarked, 1);
  displays->ReleaseUnused();
  EXPECT_EQ(hall->m_sweepMarked, 0);
}

TEST_F(DisplayDefinitionsTest, AMissingFileGivesNoDisplaysButTheFlagDisplay) {
  // No data is written and no instance destroyed here, so the test depends on the fixture to start
  // with neither.
  cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  EXPECT_EQ(displays->m_displayCount, 0);
  EXPECT_NE(displays->GetFlagDisplay(), nullptr);
}

TEST_F(DisplayDefinitionsTest, TheDemoDisplaysHoldTheDefaults) {
  // Must come before GetInstance, which reads the data in place at that moment.
  UseDemoGameData();
  cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  EXPECT_EQ(gamedata::ErrorCount(), 0) << gamedata::LastError();
  const int16_t misc = displays->FindFeatureCategory("misc");
  // The index is used as a subscript next, so a missing category has to stop the test here.
  ASSERT_GE(misc, 0);
  EXPECT_STREQ(displays->m_categories[misc].text.GetText(), "[MISC]");
  int miscCount = 0;
  // Each comparison adds 1 or 0; the total shows that misc is not appended again when the demo's
  // data already has it.
  for (const cFeatureCategory& category : displays->m_categories)
    miscCount += std::string(category.name.GetText()) == "misc";
  EXPECT_EQ(miscCount, 1);
  const cArmyDisplay* army = static_cast<cArmyDisplay*>(displays->GetDisplayAt(displays->m_armyFirst));
  EXPECT_STREQ(army->m_animationName[ANIM_SLOT_IDLE3].GetText(), "Undefined_Anim");
  // Every figure and chest the demo shows gives its body in the rules: its model can be drawn
  // anew without changing what it meets.
  for (int i = 0; i < displays->m_armyCount; ++i) {
    // The army family lies in one unbroken run from m_armyFirst, chests included, so the position
    // is enough to find each figure.
    const cArmyDisplay* figure = static_cast<cArmyDisplay*>(displays->GetDisplayAt(displays->m_armyFirst + i));
    // Displays without a model name are skipped, as they have no model whose change could alter
    // the body.
    if (*figure->GetModelName()) EXPECT_GT(figure->m_bodyRadius, 0.0f) << figure->m_name;
  }
}

}  // namespace QM_FILE_LOCAL
