// The building, character and feature panes through their widgets over the demo's types: each
// line keeps its type id, the kind radios choose what is listed, shortcuts mark their lines and
// restore the list they were recorded from.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EditorScreensFixture.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cFeaturePane.h"
#include "Game/Editor/cParticlesPane.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/GameData/cObjectTypeStats.h"
#include "Game/GameData/cVillage.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/Displays/cFeatureDisplay.h"

namespace QM_FILE_LOCAL {

// Checks how the three placement panes turn a list line into a type id in the editor's state,
// which the map tools then use. Each pane keeps an array of ids in step with its lines, and the
// tests compare both. Choosing a kind or category rebuilds the list and selects its first line.
// Shortcuts live in the input handler and hold a pane number, a category and a line, so restoring
// one has to bring back the right list before the line means anything.
enum : int32_t { kList = 20, kSideList = 22, kAdd = 30, kEditOp = 31 };

class PlacementPanesTest : public EditorScreensFixture {
protected:
  void SetUp() override {
    EditorScreensFixture::SetUp();
    cTextLibrary::GetInstance()->SetText("[NEUTRAL]", "Neutral");
  }
  // The panes are singletons, so a list, category or scale left by one test would otherwise show
  // up in the next.
  void TearDown() override {
    cEditorPanel::DestroyInstance();
    cFeaturePane::DestroyInstance();
    cParticlesPane::DestroyInstance();
    EditorScreensFixture::TearDown();
  }
  static cEditorInputHandler* Input() { return cEditorInputHandler::GetInstance(); }
  static cBuildingPane* Buildings() {
    cBuildingPane* pane = cBuildingPane::GetInstance();
    pane->Open(-1, -1);
    return pane;
  }
  static void ShowKind(cBuildingPane* pane, const char* radio, int32_t widget) { Tick(pane, radio, widget, true); }
  // A line that does not exist may come back as null, and a std::string must not be built from
  // null, so it is turned into an empty one.
  static std::string Line(cVorlMenu* pane, const char* list, int line) {
    const char* text = List(pane, list)->LineText(line);
    return text ? text : "";
  }
  // Looks the expected text up from the type itself, so the tests do not spell out names from the
  // data. An unknown id gives an empty text.
  static std::string TypeText(int16_t id) {
    const cMapObject* type = cActiveObjectManager::GetInstance()->GetTypeById(id);
    return type ? editor::Text(type->m_text.GetText()) : "";
  }
};

TEST_F(PlacementPanesTest, EachKindListsItsTypesByIdAndAChosenLineSetsThatType) {
  struct Case {
    const char* radio;
    int32_t widget;
    // Villages and camps share one category, so it cannot tell which of the two lists is shown;
    // the radio decides that.
    int32_t category;
    int16_t firstType;
  } cases[] = {{"radio_lair", 33, cEditorMain::CATEGORY_LAIR, kTwLair},
               {"radio_city", 34, cEditorMain::CATEGORY_CITY, kFenTown},
               {"radio_village", 35, cEditorMain::CATEGORY_VILLAGE, kFenVillage},
               {"radio_demonstone", 36, cEditorMain::CATEGORY_DEMONSTONE, kStone},
               {"radio_camp", 37, cEditorMain::CATEGORY_VILLAGE, kCamp},
               {"radio_strat", 38, cEditorMain::CATEGORY_STRATEGIC_POINT, kPoint}};
  cBuildingPane* pane = Buildings();
  for (const Case& c : cases) {
    ShowKind(pane, c.radio, c.widget);
    // The assert protects the index 0 used below.
    ASSERT_FALSE(pane->m_lineTypes.empty()) << c.radio;
    EXPECT_EQ(List(pane, "list_buildings")->GetLineCount(), static_cast<int16_t>(pane->m_lineTypes.size()));
    EXPECT_EQ(pane->m_lineTypes[0], c.firstType) << c.radio;
    EXPECT_EQ(Line(pane, "list_buildings", 0), TypeText(c.firstType)) << c.radio;
    EXPECT_EQ(Editor()->m_buildingCategory, c.category) << c.radio;
    // Pressing the radio alone is enough: the first line is selected and its type is ready to be
    // placed without a click in the list.
    EXPECT_EQ(Editor()->m_buildingTypeId, c.firstType) << c.radio;
    EXPECT_EQ(Editor()->m_buildingOp, cEditorMain::BUILDING_ADD);
    EXPECT_EQ(Input()->m_tool, cEditorMain::MODE_BUILDINGS);
    // A demonstone has no settings to edit.
    EXPECT_EQ(editor::IsActive(pane, "radio_select"), c.category != cEditorMain::CATEGORY_DEMONSTONE) << c.radio;
  }

  // A camp is listed among the camps only; a village never among them.
  ShowKind(pane, "radio_village", 35);
  // Both directions are checked: no camp among the villages, and below nothing but camps among the
  // camps.
  for (int16_t id : pane->m_lineTypes) EXPECT_NE(id, kCamp);
  ShowKind(pane, "radio_camp", 37);
  for (int16_t id : pane->m_lineTypes)
    EXPECT_TRUE(dynamic_cast<const cVillage*>(cActiveObjectManager::GetInstance()->GetTypeById(id))->m_own.isCamp);

  ShowKind(pane, "radio_city", 34);
  ASSERT_GE(pane->m_lineTypes.size(), 2u);
  List(pane, "list_buildings")->SetSelection(1, false, false);
  pane->OnListSel(kList, 1);
  EXPECT_EQ(Editor()->m_buildingTypeId, pane->m_lineTypes[1]);
  Tick(pane, "radio_select", kEditOp, true);
  EXPECT_EQ(Editor()->m_buildingOp, cEditorMain::BUILDING_EDIT);
}

TEST_F(PlacementPanesTest, AShortcutMarksItsLineAndRestoresTheListItWasRecordedFrom) {
  cBuildingPane* pane = Buildings();
  ShowKind(pane, "radio_demonstone", 36);
  ASSERT_GE(pane->m_lineTypes.size(), 3u);
  List(pane, "list_buildings")->SetSelection(2, false, false);
  pane->RecordShortcut(&Input()->m_shortcuts[3]);
  EXPECT_EQ(Line(pane, "list_buildings", 2), TypeText(pane->m_lineTypes[2]) + "   [3]");
  // Marking a line changes its text, and the selection must survive that.
  EXPECT_EQ(List(pane, "list_buildings")->GetSelection(), 2);
  EXPECT_EQ(Line(pane, "list_buildings", 1), TypeText(pane->m_lineTypes[1]));

  ShowKind(pane, "radio_lair", 33);
  pane->ApplyShortcut(Input()->m_shortcuts[3]);
  EXPECT_EQ(ValueOf(pane, "radio_demonstone"), 1);
  EXPECT_EQ(Editor()->m_buildingCategory, cEditorMain::CATEGORY_DEMONSTONE);
  EXPECT_EQ(Editor()->m_buildingTypeId, cBuildingPane::GetInstance()->m_lineTypes[2]);
  EXPECT_EQ(Editor()->m_buildingOp, cEditorMain::BUILDING_ADD);

  // Camp and strategic point lines never show a slot: their records would name other lists.
  Input()->m_shortcuts[5] = EditorShortcut{2, cEditorMain::CATEGORY_VILLAGE, 0};
  ShowKind(pane, "radio_camp", 37);
  EXPECT_EQ(Line(pane, "list_buildings", 0), TypeText(kCamp));
  ShowKind(pane, "radio_village", 35);
  EXPECT_EQ(Line(pane, "list_buildings", 0), TypeText(kFenVillage) + "   [5]");

  // A record of another pane is not this pane's to restore.
  pane->ApplyShortcut(EditorShortcut{3, 0, 0});
  // The record's first field is 3, which the feature pane uses, so nothing changes here; the
  // building pane's own records carry 2.
  EXPECT_EQ(ValueOf(pane, "radio_village"), 1);
}

TEST_F(PlacementPanesTest, TheSideListOffersTheScenariosSidesAndTheLineSetsTheArmySide) {
  // Leaves sides 0 and 2 with a gap between them, so that a line and a side number are no longer
  // the same thing.
  Data()->DeleteSide(1);
  ASSERT_TRUE(Data()->CreateSide(2));
  cCharacterPane* pane = cCharacterPane::GetInstance();
  pane->Open(-1, -1);
  cListBox* sides = List(pane, "list_side");
  // Neutral comes first, followed by one line for each of the two sides. Their names count from 1,
  // so side 2 reads "Side 3".
  ASSERT_EQ(sides->GetLineCount(), 3);
  EXPECT_EQ(Line(pane, "list_side", 0), "Neutral");
  EXPECT_EQ(Line(pane, "list_side", 1), "Side 1");
  EXPECT_EQ(Line(pane, "list_side", 2), "Side 3");
  sides->SetSelection(2, false, false);
  pane->OnListSel(kSideList, 2);
  EXPECT_EQ(Editor()->m_armySide, 3);
  EXPECT_EQ(Editor()->ArmySideIndex(), 2);

  // The choice survives a refresh; a side the scenario lost falls back to neutral.
  pane->Refresh();
  EXPECT_EQ(List(cCharacterPane::GetInstance(), "list_side")->GetSelection(), 2);
  Data()->DeleteSide(2);
  cCharacterPane::GetInstance()->Refresh();
  EXPECT_EQ(Editor()->m_armySide, 0);
}

TEST_F(PlacementPanesTest, AnArmyLineNamesItsAgeOrRealmFirstAndKeepsItsTypeId) {
  cTextLibrary* text = cTextLibrary::GetInstance();
  text->SetText("[AGE_IRON]", "Iron");
  text->SetText("[REALM_FIRE]", "Fire");
  {
    // The stream sits in its own block so that it is closed, and the file fully written, before
    // the managers read it. Just one age and one realm are given; the other sections stay empty.
    std::ofstream out("Ages.xml");
    out << "<GameData><Terrain/><BuildingDisplay/><ArmyDisplay/><Army/><Lair/><Portal/><City/><Village/><Site/>"
           "<Promotion/><Civ/><Age name=\"iron\" text=\"[AGE_IRON]\"/><Realm name=\"fire\" text=\"[REALM_FIRE]\"/>"
           "</GameData>";
  }
  cAgeManager::GetInstance()->Reload("Ages.xml");
  cRealmManager::GetInstance()->Reload("Ages.xml");
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  auto* first = dynamic_cast<cMapObjectActive*>(types->GetTypeAt(types->m_armyStart));
  auto* second = dynamic_cast<cMapObjectActive*>(types->GetTypeAt(types->m_armyStart + 1));
  auto* third = dynamic_cast<cMapObjectActive*>(types->GetTypeAt(types->m_armyStart + 2));
  auto* fourth = dynamic_cast<cMapObjectActive*>(types->GetTypeAt(types->m_armyStart + 3));
  ASSERT_TRUE(first && second && third && fourth);
  // The flags belong to type data shared beyond this test, so they are kept here and put back
  // after the list is built.
  const uint32_t kept[] = {first->m_stats.m_flags, second->m_stats.m_flags, third->m_stats.m_flags,
                           fourth->m_stats.m_flags};
  // Carries an age and a realm at once, and the age is expected to win: the line starts with
  // "Iron", not "Fire".
  first->m_stats.m_flags = UF_IRON | UF_FIRE;
  second->m_stats.m_flags = UF_FIRE;
  // The file has no entry for either of these flags, so this line gets no prefix.
  third->m_stats.m_flags = UF_MODERN | UF_FUTURE;
  fourth->m_stats.m_flags = UF_FIRE;
  Input()->m_shortcuts[3] = EditorShortcut{4, 0, 3};

  cCharacterPane* pane = cCharacterPane::GetInstance();
  // The line texts are built here, while the changed flags and the test's file are in force.
  pane->Refresh();
  // Restored before the checks: the lines are already finished text, so this does not change them,
  // and a failing check cannot leave altered types behind.
  first->m_stats.m_flags = kept[0];
  second->m_stats.m_flags = kept[1];
  third->m_stats.m_flags = kept[2];
  fourth->m_stats.m_flags = kept[3];
  cAgeManager::GetInstance()->Reload(nullptr);
  cRealmManager::GetInstance()->Reload(nullptr);

  EXPECT_EQ(Line(pane, "list_characters", 0), "Iron - " + TypeText(first->m_id));
  EXPECT_EQ(Line(pane, "list_characters", 1), "Fire - " + TypeText(second->m_id));
  EXPECT_EQ(Line(pane, "list_characters", 2), TypeText(third->m_id));
  EXPECT_EQ(pane->m_lineTypes[2], third->m_id);
  EXPECT_EQ(Line(pane, "list_characters", 3), TypeText(fourth->m_id) + "   [3]")
      << "a marked line names the type alone";
  EXPECT_EQ(Editor()->m_armyTypeId, first->m_id);
  List(pane, "list_characters")->SetSelection(2, false, false);
  pane->OnListSel(kList, 2);
  EXPECT_EQ(Editor()->m_armyTypeId, third->m_id);
  EXPECT_EQ(Input()->m_tool, cEditorMain::MODE_CHARACTERS);
  cCharacterPane::GetInstance()->OnClick(36, 0, 0);
  EXPECT_EQ(Editor()->m_characterOp, cEditorMain::OP_EDIT);
}

TEST_F(PlacementPanesTest, TheFeatureListFollowsTheCategoryAndAShortcutRestoresBoth) {
  const cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  // The test switches between categories 0 and 1, so the data must have both.
  ASSERT_GE(displays->m_categoryCount, 2);
  cFeaturePane* pane = cFeaturePane::GetInstance();
  pane->Open(-1, -1);
  EXPECT_EQ(pane->m_category, 0);
  EXPECT_EQ(Drop(pane, "drop_feature")->GetItemCount(), displays->m_categoryCount);
  ASSERT_FALSE(pane->m_lineDisplays.empty());
  EXPECT_EQ(Editor()->m_featureDisplayId, pane->m_lineDisplays[0]);

  // Choosing a category rebuilds m_lineDisplays, so each id in it must now belong to category 1.
  Choose(pane, "drop_feature", 22, 1);
  ASSERT_GE(pane->m_lineDisplays.size(), 2u);
  for (int16_t id : pane->m_lineDisplays)
    EXPECT_EQ(dynamic_cast<cFeatureDisplay*>(displays->GetDisplay(id))->m_category, 1);
  List(pane, "list_features")->SetSelection(1, false, false);
  pane->OnListSel(kList, 1);
  // Copied, because the array is rebuilt with the next category and index 1 would then name
  // another display.
  const int16_t chosen = pane->m_lineDisplays[1];
  EXPECT_EQ(Editor()->m_featureDisplayId, chosen);
  pane->RecordShortcut(&Input()->m_shortcuts[3]);
  EXPECT_NE(Line(pane, "list_features", 1).find("   [3]"), std::string::npos);

  // Moves away from both recorded settings, to category 0 and then to delete, so that the shortcut
  // has to bring back the category, the line and the add operation.
  Choose(pane, "drop_feature", 22, 0);
  pane->OnClick(31, 0, 0);
  EXPECT_EQ(Editor()->m_featureOp, cEditorMain::OP_DELETE);
  pane->ApplyShortcut(Input()->m_shortcuts[3]);
  EXPECT_EQ(pane->m_category, 1);
  EXPECT_EQ(Drop(pane, "drop_feature")->GetSelection(), 1);
  EXPECT_EQ(Editor()->m_featureDisplayId, chosen);
  EXPECT_EQ(Editor()->m_featureOp, cEditorMain::OP_ADD);
  pane->ApplyShortcut(EditorShortcut{3, 99, 0});
  EXPECT_EQ(pane->m_category, 1) << "a category the data lacks is not restored";
}

}  // namespace QM_FILE_LOCAL
