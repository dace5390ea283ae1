// The army, city, lair, village, site and portal panes through their widgets, over buildings and
// armies placed in the editor's scenario: what they show, what a change writes at once, and a
// pane whose object is gone closing instead of writing.
#include <gtest/gtest.h>

#include <string>

#include "EditorScreensFixture.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Scenario/cBuildingOptions.h"

namespace QM_FILE_LOCAL {

// Opens each object pane on a building or army placed in the scenario, works its widgets, and
// compares the results with the instance and with its options record. Building panes write most
// choices as soon as a widget's handler runs, while the army pane is tested through its OK button.
// Panes hold an id and look the object up again, which is what lets them notice a deletion. The
// ids here are per pane, so one number can mean different widgets in two panes.
enum : int32_t { kOwnerBox = 20, kAlignBox = 23, kDefender = 24, kAddSite = 50, kCancel = 54, kOk = 55, kDelete = 56 };

class ObjectEditorPanesTest : public EditorScreensFixture {
protected:
  void SetUp() override {
    EditorScreensFixture::SetUp();
    cTextLibrary* text = cTextLibrary::GetInstance();
    text->SetText("[NEUTRAL]", "Neutral");
    text->SetText("[MAXSITES]", "Sites %d");
  }
  // The pane is a singleton and may still be open on another building or on old values. Closing it
  // first makes Open read everything again, so tests also call this to refresh a pane after
  // changing a record by hand.
  template <class Pane>
  static Pane* OpenOn(const cBuildingInstance* building) {
    Pane* pane = Pane::GetInstance();
    pane->Close();
    pane->Edit(building->m_id);
    pane->Open(-1, -1);
    return pane;
  }
  // The building's m_editorIndex picks its record from the scenario's options, which keep
  // ownership. The cast gives null when the record is of another kind, and callers use the result
  // unchecked, so Record must match the kind of building.
  template <class Record>
  static Record* RecordOf(const cBuildingInstance* building) {
    return dynamic_cast<Record*>(Data()->m_buildingOptions[static_cast<size_t>(building->m_editorIndex)].get());
  }
  // The cast gives null if no army was added, so callers check the result before using it.
  static cArmyInstance* NewArmy(int16_t side) {
    return dynamic_cast<cArmyInstance*>(cScenarioObjects(*Data()).AddArmy(kSpearman, side, GridPos(24, 24)));
  }
};

TEST_F(ObjectEditorPanesTest, TheArmyPaneShowsTheDefenderAndItsRingAndOkWritesTheArmy) {
  cArmyInstance* army = NewArmy(0);
  ASSERT_NE(army, nullptr);
  cCharacterEditorPane* pane = cCharacterEditorPane::GetInstance();
  pane->Edit(army->m_id);
  pane->Open(-1, -1);
  cDropList* radius = Drop(pane, "drop_radius");
  // 24 lines run from 5 to 28, so a line is the radius minus 5.
  ASSERT_EQ(radius->GetItemCount(), 24);
  EXPECT_STREQ(radius->m_Items[0].GetText(), "5");
  EXPECT_STREQ(radius->m_Items[23].GetText(), "28");
  EXPECT_EQ(ValueOf(pane, "chk_defender"), 0);
  EXPECT_FALSE(editor::IsActive(pane, "drop_radius"));
  EXPECT_EQ(radius->GetSelection(), 0);
  // The army does not guard yet, so there is no ring to draw although the pane is open on it.
  EXPECT_EQ(cFlagInstanceManager::GetInstance()->GetSelectedArmy(), kNoInstance);

  Tick(pane, "chk_defender", kDefender, true);
  EXPECT_TRUE(editor::IsActive(pane, "drop_radius"));
  EXPECT_EQ(cFlagInstanceManager::GetInstance()->GetSelectedArmy(), army->m_id) << "the ring shows at once";
  radius->SetSelection(7);
  EXPECT_EQ(pane->GetDefenderRadius(), 12);
  // Taken from the item count, so the test does not depend on how many sides come before neutral.
  Drop(pane, "drop_owner")->SetSelection(Drop(pane, "drop_owner")->GetItemCount() - 1);
  // In this pane 23 is the upkeep box; in the city pane the same number is kAlignBox.
  Tick(pane, "chk_noupkeep", 23, true);
  pane->OnClick(kOk, 0, 0);
  EXPECT_EQ(army->m_guardRadius, 12);
  EXPECT_EQ(army->m_noUpkeep, 1);
  EXPECT_EQ(army->m_side, 8) << "the last owner item is neutral";
  EXPECT_FALSE(pane->m_Open);
  EXPECT_TRUE(cCharacterPane::GetInstance()->m_Open);
  EXPECT_EQ(cFlagInstanceManager::GetInstance()->GetSelectedArmy(), kNoInstance) << "closing hides the ring";

  // A radius the list cannot show stays unless another is chosen.
  army->m_guardRadius = 29;
  // 29 is one past the last line, 28. The box must still be checked, because the army does guard,
  // while the list shows no choice.
  pane->Open(-1, -1);
  EXPECT_EQ(ValueOf(pane, "chk_defender"), 1);
  EXPECT_EQ(Drop(pane, "drop_radius")->GetSelection(), -1);
  // With nothing selected, OK must keep the stored radius; computing it from line -1 would give 4.
  pane->OnClick(kOk, 0, 0);
  EXPECT_EQ(army->m_guardRadius, 29);

  // An army gone closes its pane without writing.
  pane->Open(-1, -1);
  // Deleted while its pane is open, so the pane is left with an id that finds nothing. The army
  // pointer is not used after this call.
  cScenarioObjects(*Data()).DeleteArmy(army->m_id);
  EXPECT_EQ(pane->OnClick(kOk, 0, 0), -1);
  EXPECT_FALSE(pane->m_Open);
  pane->Open(-1, -1);
  EXPECT_FALSE(pane->m_Open) << "a pane on an army gone does not open";
}

TEST_F(ObjectEditorPanesTest, TheCityPaneWritesItsOwnerAndAlignmentAtOnce) {
  cBuildingInstance* town = cScenarioObjects(*Data()).AddCity(kFenTown, 0, GridPos(20, 20));
  ASSERT_NE(town, nullptr);
  // A city's owner lives in two places, the instance's m_side and this record's m_owner, and the
  // pane has to keep both the same.
  cCityOptions* record = RecordOf<cCityOptions>(town);
  record->m_owner = 0;
  cCityEditorPane* pane = OpenOn<cCityEditorPane>(town);
  EXPECT_EQ(ValueOf(pane, "chk_owner"), 1);
  // Both sides can own the city, but just one of them can be its alignment, so the two lists
  // differ in length.
  EXPECT_EQ(Drop(pane, "drop_owner")->GetItemCount(), 2);
  EXPECT_EQ(Drop(pane, "drop_alignment")->GetItemCount(), 1) << "only the mortal side";
  EXPECT_TRUE(editor::IsActive(pane, "radio_fixed"));
  EXPECT_EQ(ValueOf(pane, "radio_fixed"), 1);
  EXPECT_EQ(TextOf(pane, "str_numsites"), "Sites 6");
  EXPECT_EQ(Bar(pane, "scroll_sites")->m_Position, 6) << "a type without a maximum keeps the stored count";

  Tick(pane, "chk_owner", kOwnerBox, false);
  // Neutral is stored as side 8, not as a negative number or zero; zero is the first real side.
  EXPECT_EQ(town->m_side, 8) << "clearing the owner makes the city neutral at once";
  EXPECT_EQ(record->m_owner, 8);
  // Writing the owner must not disturb the site count shown by the bar next to it.
  EXPECT_EQ(record->m_siteCount, 6);
  EXPECT_FALSE(editor::IsActive(pane, "drop_owner"));

  Tick(pane, "chk_alignment", kAlignBox, true);
  EXPECT_EQ(record->m_aligned, 1);
  EXPECT_EQ(record->m_alignedSide, 0) << "checked without a choice takes the first side";
  EXPECT_FALSE(editor::IsActive(pane, "radio_fixed")) << "an aligned city takes its side's age";
  EXPECT_TRUE(editor::IsActive(pane, "chk_slcand"));
  Tick(pane, "chk_slcand", 25, true);
  EXPECT_EQ(record->m_startCandidate, 1);
  EXPECT_EQ(record->m_typeMode, cCityOptions::kFixedType) << "no age radio checked keeps the mode";

  Tick(pane, "chk_alignment", kAlignBox, false);
  Tick(pane, "radio_randomall", 32, true);
  EXPECT_EQ(record->m_typeMode, cCityOptions::kRandomOfAll);
  // 255 marks that no side is chosen once the alignment box is cleared; 0 would name the first
  // side.
  EXPECT_EQ(record->m_alignedSide, 255);

  // Without a mortal side the alignment is greyed and cleared.
  Data()->GetSide(0)->m_race = cSide::kDemon;
  // Set by hand, as if the city had been aligned before the side changed its race, so that
  // reopening has something to clear.
  record->m_aligned = 1;
  pane->Close();
  pane->Open(-1, -1);
  EXPECT_FALSE(editor::IsActive(pane, "chk_alignment"));
  EXPECT_EQ(record->m_aligned, 0);
}

TEST_F(ObjectEditorPanesTest, AddingASiteStartsItsPlacementForTheCityUntilTheCityIsFull) {
  cBuildingInstance* town = cScenarioObjects(*Data()).AddCity(kFenTown, 0, GridPos(20, 20));
  ASSERT_NE(town, nullptr);
  // The demo's types give no maximum; a type's would reach the building so.
  for (int16_t& most : town->m_values.maxBuildings) most = 8;
  cCityEditorPane* pane = OpenOn<cCityEditorPane>(town);
  ASSERT_FALSE(pane->m_addTypes.empty()) << "the demo's town offers sites";
  EXPECT_EQ(Bar(pane, "scroll_sites")->m_Max, 8);
  EXPECT_TRUE(editor::IsActive(pane, "drop_sites"));
  EXPECT_TRUE(editor::IsActive(pane, "butt_addsite"));
  Drop(pane, "drop_sites")->SetSelection(0);
  // The click closes the pane and hands the work to the map through the editor's state: the type,
  // the category, the operation and the town the site will belong to.
  pane->OnClick(kAddSite, 0, 0);
  EXPECT_FALSE(pane->m_Open);
  EXPECT_EQ(Editor()->m_buildingTypeId, pane->m_addTypes[0]);
  EXPECT_EQ(Editor()->m_buildingCategory, cEditorMain::CATEGORY_SITE);
  EXPECT_EQ(Editor()->m_buildingOp, cEditorMain::BUILDING_ADD);
  EXPECT_EQ(Editor()->m_editedBuilding, town->m_id);
  // The site's ghost may stand within 30 cells of the town and no further.
  cEditorInputHandler* input = cEditorInputHandler::GetInstance();
  // Tool and operation are set here so that m_placement describes the site's ghost before CanPlace
  // is asked about single cells.
  input->m_tool = cEditorMain::MODE_BUILDINGS;
  Editor()->SetBuildingOp(cEditorMain::BUILDING_ADD);
  // The town stands at 20, 20, so cell 41, 41 is 21 away on both axes: 441 + 441 = 882, within 30
  // squared, 900. One more column gives 484 + 441 = 925 and is refused. The limit is a circle, not
  // a square.
  EXPECT_TRUE(cInputHandler::CanPlace(input->m_placement, 41, 41, true, 1.0f)) << "21 by 21 cells away";
  EXPECT_FALSE(cInputHandler::CanPlace(input->m_placement, 42, 41, true, 1.0f)) << "22 by 21 cells away";

  // Every maximum was set to 8 above, so the town now counts 8 of 8 sites.
  town->m_attachedCount = town->m_values.maxBuildings[2];
  // The widgets were set up when the pane opened, so it is opened again to see the new count.
  OpenOn<cCityEditorPane>(town);
  EXPECT_FALSE(editor::IsActive(pane, "drop_sites")) << "a full city takes no more sites";
  EXPECT_FALSE(editor::IsActive(pane, "butt_addsite"));
}

TEST_F(ObjectEditorPanesTest, ASiteOfACityDrawingEveryTypeAtRandomKeepsItsOwnFlag) {
  cBuildingInstance* town = cScenarioObjects(*Data()).AddCity(kFenTown, 8, GridPos(20, 20));
  ASSERT_NE(town, nullptr);
  cBuildingInstance* farm = cScenarioObjects(*Data()).AddSite(kFarm, 8, town->m_id, GridPos(26, 26));
  ASSERT_NE(farm, nullptr);
  RecordOf<cCityOptions>(town)->m_typeMode = cCityOptions::kRandomOfAll;
  cSiteOptions* site = RecordOf<cSiteOptions>(farm);
  // The site's own flag says fixed while its city says random, so the checks can tell which of the
  // two the pane shows.
  site->m_randomType = 0;
  cSiteEditorPane* pane = OpenOn<cSiteEditorPane>(farm);
  // The radios show what the city decides and are greyed, because the site has no say in it.
  EXPECT_EQ(ValueOf(pane, "radio_random"), 1);
  EXPECT_EQ(ValueOf(pane, "radio_fixed"), 0);
  EXPECT_FALSE(editor::IsActive(pane, "radio_random"));
  // 99 is none of the ids used here. The click just runs the handler, and a handler that stored
  // whatever the radios show would turn the flag into 1.
  pane->OnClick(99, 0, 0);
  EXPECT_EQ(site->m_randomType, 0) << "the city's choice is not written into the site";

  // With the city back on a fixed type, the choice belongs to the site again and the pane may
  // write it.
  RecordOf<cCityOptions>(town)->m_typeMode = cCityOptions::kFixedType;
  OpenOn<cSiteEditorPane>(farm);
  EXPECT_TRUE(editor::IsActive(pane, "radio_random"));
  Tick(pane, "radio_random", 31, true);
  EXPECT_EQ(site->m_randomType, 1);

  // Deleting the site returns to the building pane with the city category.
  const InstanceId farmId = farm->m_id;
  // The id was copied beforehand, because the farm pointer is not valid after this click.
  pane->OnClick(kDelete, 0, 0);
  EXPECT_EQ(cActiveObjectInstanceManager::GetInstance()->GetObject(farmId), nullptr);
  EXPECT_FALSE(pane->m_Open);
  EXPECT_TRUE(cBuildingPane::GetInstance()->m_Open);
  EXPECT_EQ(Editor()->m_buildingCategory, cEditorMain::CATEGORY_CITY);
  EXPECT_EQ(pane->OnClick(kOk, 0, 0), -1) << "a pane whose building is gone does nothing";
}

TEST_F(ObjectEditorPanesTest, ACampChoosesNoRandomTypeAndAPortalFollowsItsLair) {
  cBuildingInstance* camp = cScenarioObjects(*Data()).AddVillage(kCamp, 8, GridPos(20, 20));
  ASSERT_NE(camp, nullptr);
  cVillageEditorPane* village = OpenOn<cVillageEditorPane>(camp);
  EXPECT_TRUE(editor::IsActive(village, "radio_fixed"));
  EXPECT_FALSE(editor::IsActive(village, "radio_randomage"));
  EXPECT_FALSE(editor::IsActive(village, "radio_randomall"));
  EXPECT_EQ(ValueOf(village, "chk_owner"), 0);

  cBuildingInstance* lair = cScenarioObjects(*Data()).AddLair(kDrLair, 8, GridPos(36, 36));
  ASSERT_NE(lair, nullptr);
  // The portal is tied to the lair by id, and it is the lair's record that decides about random
  // types for both.
  cBuildingInstance* rift = cScenarioObjects(*Data()).AddPortal(kRift, 8, lair->m_id, GridPos(40, 40));
  ASSERT_NE(rift, nullptr);
  // Set before the portal's pane opens, since the pane reads the lair's mode at that point.
  RecordOf<cLairOptions>(lair)->m_typeMode = cLairOptions::kRandomType;
  cPortalEditorPane* portal = OpenOn<cPortalEditorPane>(rift);
  EXPECT_EQ(ValueOf(portal, "radio_random"), 1);
  // Greyed in the portal's pane; the mode is changed through the lair's pane below.
  EXPECT_FALSE(editor::IsActive(portal, "radio_fixed"));
  cLairEditorPane* lairPane = OpenOn<cLairEditorPane>(lair);
  EXPECT_EQ(ValueOf(lairPane, "radio_random"), 1);
  Tick(lairPane, "radio_fixed", 30, true);
  // The radio's handler writes the lair's record straight away, with no OK click.
  EXPECT_EQ(RecordOf<cLairOptions>(lair)->m_typeMode, cLairOptions::kFixedType);
}

}  // namespace QM_FILE_LOCAL
