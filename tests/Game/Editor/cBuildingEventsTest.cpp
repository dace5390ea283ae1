// The building events dialog through its boxes: names checked, Tab order, and the building on
// the map and its option record written together.
#include <gtest/gtest.h>

#include <string>

#include "EditorScreensFixture.h"
#include "Framework/Widgets/cEditor.h"
#include "Game/Editor/cBuildingEvents.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cPopupMenu.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Scenario/cBuildingOptions.h"

namespace QM_FILE_LOCAL {

// Each test starts from one town at (20, 20) with three script names set on the live building. The
// names are not put in its option record, so a record that holds them later got them from the
// dialog's confirmation.
class BuildingEventsTest : public EditorScreensFixture {
protected:
  void SetUp() override {
    EditorScreensFixture::SetUp();
    // The popup for a bad name shows this library text, so a fixed value lets a test recognise the
    // message.
    cTextLibrary::GetInstance()->SetText("[NAME_INVALID]", "invalid");
    m_town = cScenarioObjects(*Data()).AddCity(kFenTown, 1, GridPos(20, 20));
    ASSERT_NE(m_town, nullptr);
    // Record() uses this index on the list of option records, and a negative one would turn into a
    // huge size_t there.
    ASSERT_GE(m_town->m_editorIndex, 0);
    m_town->m_scripts.m_slots[cBuildingEventScripts::ON_FINISHLIFEREGEN].SetFunction("Regen");
    m_town->m_scripts.m_slots[cBuildingEventScripts::ON_RAZE].SetFunction("Raze");
    m_town->m_scripts.m_slots[cBuildingEventScripts::ON_DESTROY].SetFunction("WasThere");
  }
  void TearDown() override {
    // The dialog is a single shared instance. Destroying it here keeps its open state and building
    // id from reaching the next test, and it goes before the base fixture takes down what lies
    // under it.
    cBuildingEvents::DestroyInstance();
    EditorScreensFixture::TearDown();
  }
  // Looks the record up afresh by the town's index, without a range check. It may be called only
  // while m_editorIndex is inside the list, which the last test breaks on purpose and so does not
  // call it afterwards.
  cBuildingOptions* Record() { return Data()->m_buildingOptions[static_cast<size_t>(m_town->m_editorIndex)].get(); }
  static cBuildingEvents* Dialog() { return cBuildingEvents::GetInstance(); }
  cBuildingInstance* m_town = nullptr;
};

TEST_F(BuildingEventsTest, ConfirmingWritesTheBuildingAndItsRecordTogether) {
  Dialog()->Show(m_town->m_id);
  EXPECT_EQ(Editor()->m_buildingOp, 3) << "the building tool idles while the dialog is open";
  EXPECT_EQ(TextOf(Dialog(), "ondestroy_box"), "WasThere");
  frontend::SetWidgetText(Dialog(), "oncreate_box", "On_Create2");
  frontend::SetWidgetText(Dialog(), "ondestroy_box", "");
  // A leading digit is accepted: names are checked for their characters, not for the form of an
  // identifier.
  frontend::SetWidgetText(Dialog(), "onbuildattach_box", "9Attach");
  Dialog()->OnClick(cBuildingEvents::kConfirm, 0, 0);
  EXPECT_FALSE(Dialog()->m_Open);
  EXPECT_EQ(Editor()->m_buildingOp, cEditorMain::BUILDING_EDIT);
  const cBuildingEventScripts& live = m_town->m_scripts;
  EXPECT_STREQ(live.m_slots[cBuildingEventScripts::ON_CREATE].GetFunction().GetText(), "On_Create2");
  EXPECT_TRUE(live.m_slots[cBuildingEventScripts::ON_DESTROY].IsEmpty()) << "an empty box unbinds";
  EXPECT_STREQ(live.m_slots[cBuildingEventScripts::ON_BUILDATTACHMENT].GetFunction().GetText(), "9Attach");
  // The boxes for these two slots were not touched, so confirming writes back the names that Show
  // loaded into them.
  EXPECT_STREQ(live.m_slots[cBuildingEventScripts::ON_FINISHLIFEREGEN].GetFunction().GetText(), "Regen");
  EXPECT_STREQ(live.m_slots[cBuildingEventScripts::ON_RAZE].GetFunction().GetText(), "Raze");
  // The record had none of the three names from SetUp, so equality in every slot shows that the
  // whole set is copied and not just the boxes that changed.
  for (int slot = 0; slot < cBuildingEventScripts::SLOT_COUNT; ++slot)
    EXPECT_STREQ(Record()->m_eventScripts.m_slots[slot].GetFunction().GetText(),
                 live.m_slots[slot].GetFunction().GetText())
        << slot;
}

TEST_F(BuildingEventsTest, AnyBadNameRefusesTheWholeConfirmation) {
  // In ASCII the characters [, ^ and ` lie between Z and a, so a single range test from A to z
  // would let them pass. The last name ends in a two-byte UTF-8 letter, whose bytes are above 127.
  for (const char* bad : {"two words", "a-b", "a.b", "a[1]", "a^b", "a`b", "caf\xc3\xa9"}) {
    Dialog()->Show(m_town->m_id);
    // A good name goes in beside the bad one. It must not reach the building or the record, which
    // holds only if the boxes are all checked before the first write.
    frontend::SetWidgetText(Dialog(), "oncreate_box", "Fine");
    frontend::SetWidgetText(Dialog(), "ontakedamage_box", bad);
    Dialog()->OnClick(cBuildingEvents::kConfirm, 0, 0);
    EXPECT_TRUE(Dialog()->m_Open) << bad;
    EXPECT_EQ(TextOf(cPopupMenu::GetInstance(), "str_message"), "invalid") << bad;
    EXPECT_TRUE(m_town->m_scripts.m_slots[cBuildingEventScripts::ON_CREATE].IsEmpty()) << bad;
    EXPECT_TRUE(Record()->m_eventScripts.m_slots[cBuildingEventScripts::ON_CREATE].IsEmpty()) << bad;
  }
  // Cancel keeps everything and a new opening shows the building's own names again.
  Dialog()->OnClick(cBuildingEvents::kCancel, 0, 0);
  EXPECT_FALSE(Dialog()->m_Open);
  Dialog()->Show(m_town->m_id);
  // The refused "Fine" was typed into the box but never stored, so Show fills the box from the
  // still empty slot.
  EXPECT_EQ(TextOf(Dialog(), "oncreate_box"), "");
}

TEST_F(BuildingEventsTest, TabAndEnterMoveToTheNextBoxAndTheLastToTheFirst) {
  Dialog()->Show(m_town->m_id);
  // Key 9 is Tab and 13 is Enter. Box 9 is the last, so both keys lead from it to box 0, while a
  // letter moves nowhere: next is -1, which equals no box index, and so no box may be editing.
  struct Case {
    int box;
    int16_t key;
    int next;  // -1: stays
  } cases[] = {{0, 9, 1}, {4, 13, 5}, {9, 9, 0}, {9, 13, 0}, {3, 'a', -1}};
  for (const Case& c : cases) {
    // Ends editing in all boxes first, so that a box found editing after OnEdit was started by
    // that call and not by Show or the case before.
    for (const char* name : cBuildingEvents::kBoxes) dynamic_cast<cEditor*>(Dialog()->FindWidget(name))->EndEdit();
    auto* box = dynamic_cast<cEditor*>(Dialog()->FindWidget(cBuildingEvents::kBoxes[c.box]));
    ASSERT_NE(box, nullptr);
    // OnEdit is given only the control's number, so the key has to be in the box before the call.
    box->m_LastKey = c.key;
    Dialog()->OnEdit(cBuildingEvents::kFirstBox + c.box, 0);
    for (int i = 0; i < cBuildingEvents::kBoxCount; ++i)
      EXPECT_EQ(dynamic_cast<cEditor*>(Dialog()->FindWidget(cBuildingEvents::kBoxes[i]))->IsEditing(), i == c.next)
          << "box " << c.box << " key " << c.key << " box " << i;
  }
}

TEST_F(BuildingEventsTest, TheBuildingPanesEventsButtonOpensTheDialogOnTheirBuilding) {
  cBuildingInstance* lair = cScenarioObjects(*Data()).AddLair(kDrLair, 1, GridPos(30, 30));
  ASSERT_NE(lair, nullptr);
  struct Case {
    cVorlMenu* pane;
    InstanceId building;
    int32_t button;
  } cases[] = {{cCityEditorPane::GetInstance(), m_town->m_id, 100}, {cLairEditorPane::GetInstance(), lair->m_id, 57}};
  // Both panes get their building first, since the events button passes on the one its pane is
  // editing.
  cCityEditorPane::GetInstance()->Edit(m_town->m_id);
  cLairEditorPane::GetInstance()->Edit(lair->m_id);
  for (const Case& c : cases) {
    // Without this the dialog opened by the first case would still be open when the second checks
    // that button 99 leaves it closed.
    Dialog()->Close();
    c.pane->OnClick(99, 0, 0);
    EXPECT_FALSE(Dialog()->m_Open);
    c.pane->OnClick(c.button, 0, 0);
    EXPECT_TRUE(Dialog()->m_Open);
    EXPECT_EQ(Dialog()->m_building, c.building);
  }
}

TEST_F(BuildingEventsTest, ABuildingGoneWritesNothing) {
  // Show accepts an id that stands for no building; the refusal comes from Confirm, which returns
  // false.
  Dialog()->Show(m_town->m_id + 1000);
  EXPECT_FALSE(Dialog()->Confirm());
  Dialog()->Show(m_town->m_id);
  // Valid indices run from 0 to size - 1, so size itself is the first one outside. The building
  // still exists here, yet its own scripts stay unwritten too: the two are written together or not
  // at all.
  m_town->m_editorIndex = static_cast<int16_t>(Data()->m_buildingOptions.size());
  frontend::SetWidgetText(Dialog(), "oncreate_box", "X");
  EXPECT_FALSE(Dialog()->Confirm()) << "a record index out of the list";
  EXPECT_TRUE(m_town->m_scripts.m_slots[cBuildingEventScripts::ON_CREATE].IsEmpty());
}

}  // namespace QM_FILE_LOCAL
