/*
 * Checks the editor's undo list by comparing the scenario body byte for byte before and after.
 * While undo is on and a snapshot is armed, a change first stores the state before it. Brush
 * strokes and adds of features or flags then disarm until the release, so one stroke makes one
 * step, whereas deletes and building placements stay armed and make one each. The list holds four
 * steps and drops the oldest beyond that. Each step is a whole scenario body, so going back
 * replaces everything and not just the cells that changed.
 */
#include <string>

#include "EditorFixture.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

class EditorUndo : public EditorFixture {
protected:
  // The scenario body as the undo steps and the scenario file hold it.
  static Bytes Body() {
    cMemoryFile out;
    out.Open("Body", kFileWrite);
    EXPECT_EQ(cScenarioFile::SaveScenarioBody(out, StoredFile::kScenario), kStoredOk);
    Bytes bytes(static_cast<size_t>(out.GetSize()));
    // Writing leaves the position at the end, so it goes back to the start before the bytes are
    // read.
    out.Seek(0, 0);
    out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
  }
  // What the input handler does: ALT_Z flips undo and empties the list; a release arms.
  static void ToggleUndo() {
    Editor()->m_undoOn = !Editor()->m_undoOn;
    Editor()->ClearUndo();
  }
  static void Release() { Editor()->m_snapshotArmed = true; }
  // A stroke of held 20 ms steps, then the release.
  static void Stroke(int16_t x, int steps) {
    // The row is fixed at 20, so strokes differ only in their column. The last line arms the next
    // snapshot; without it a second stroke would join the step of the first.
    for (int i = 0; i < steps; ++i) Editor()->RaiseTerrain(x, 20, 4, 15);
    Release();
  }
};

TEST_F(EditorUndo, UndoIsOffAtTheStart) {
  BuildScenario();
  EXPECT_FALSE(Editor()->m_undoOn);
  EXPECT_TRUE(Editor()->m_snapshotArmed);
  Stroke(20, 3);
  const Bytes raised = Body();
  EXPECT_EQ(Editor()->GetUndoCount(), 0);
  Editor()->Undo();
  EXPECT_EQ(Body(), raised) << "CTRL_Z does nothing";
  EXPECT_FALSE(cUndoMenu::GetInstance()->m_Open);
}

TEST_F(EditorUndo, FourStepsWalkBackByteForByteAndAFifthUndoDoesNothing) {
  BuildScenario();
  ToggleUndo();
  std::vector<Bytes> before;
  for (int stroke = 0; stroke < 5; ++stroke) {
    before.push_back(Body());
    // The centres are at 6, 14, 22, 30 and 38, so each stroke changes ground of its own and the
    // five stored bodies differ.
    Stroke(static_cast<int16_t>(6 + 8 * stroke), 4);  // one stroke of many steps is one step
    // The fifth stroke keeps the count at 4: the state before the first stroke is dropped.
    EXPECT_EQ(Editor()->GetUndoCount(), std::min(stroke + 1, 4));
  }
  // Goes from before[4] down to before[1]. The state in before[0] was pushed out by the fifth
  // stroke and can no longer be reached.
  for (int back = 4; back >= 1; --back) {
    Editor()->Undo();
    EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_EDITOR);
    EXPECT_EQ(Body(), before[back]) << "the state before stroke " << back + 1;
  }
  EXPECT_EQ(Editor()->GetUndoCount(), 0);
  Editor()->Undo();
  EXPECT_EQ(Body(), before[1]) << "no step is left";

  ToggleUndo();
  EXPECT_FALSE(Editor()->m_undoOn);
  Stroke(20, 1);
  EXPECT_EQ(Editor()->GetUndoCount(), 0);
}

TEST_F(EditorUndo, PlacementsThatLeaveTheSnapshotArmedTakeAStepEach) {
  BuildScenario();
  ToggleUndo();
  cEditorInputHandler::GetInstance()->m_tool = cEditorMain::MODE_BUILDINGS;
  Editor()->m_buildingCategory = cEditorMain::CATEGORY_DEMONSTONE;
  Editor()->SetBuildingType(kStone);
  Editor()->SetBuildingOp(cEditorMain::BUILDING_ADD);
  // Placed with CTRL held: no release between them.
  Editor()->UseBuildingTool(45, 45, nullptr);
  Editor()->UseBuildingTool(6, 40, nullptr);
  EXPECT_EQ(Editor()->GetUndoCount(), 2);
  // The scenario brings four buildings and the two stones make six. A single undo takes back the
  // second stone alone and leaves five.
  EXPECT_EQ(CountObjects(KIND_BUILDING), 6);
  Editor()->UseBuildingTool(-1, 40, nullptr);
  EXPECT_EQ(Editor()->GetUndoCount(), 2) << "no cell: no step";
  Editor()->Undo();
  EXPECT_EQ(CountObjects(KIND_BUILDING), 5);
}

TEST_F(EditorUndo, ResetKeepsUndoOnButEmptiesTheListAndArms) {
  BuildScenario();
  ToggleUndo();
  Stroke(20, 1);
  // Stroke has just armed the snapshot with its release, so it is disarmed by hand to show that
  // ResetUndo arms it.
  Editor()->m_snapshotArmed = false;
  Editor()->ResetUndo();
  EXPECT_TRUE(Editor()->m_undoOn);
  EXPECT_TRUE(Editor()->m_snapshotArmed);
  EXPECT_EQ(Editor()->GetUndoCount(), 0);
}

TEST_F(EditorUndo, AStepThatCouldNotBeWrittenIsNotKept) {
  BuildScenario();
  ToggleUndo();
  const Bytes start = Body();
  Stroke(20, 2);
  ASSERT_EQ(Editor()->GetUndoCount(), 1);
  // A script name no reader would take: the scenario body cannot be written whole.
  cFlagInstance* flag = cFlagInstanceManager::GetInstance()->AddFlag();
  // One character more than a stored text may have, which makes writing the body fail.
  flag->m_script = std::string(cFlagInstance::kMaxStoredText + 1, 'x').c_str();
  Stroke(30, 2);
  // The stroke still changes the ground, only its step is not kept. The undo below therefore goes
  // back past both strokes to the state before the first.
  EXPECT_EQ(Editor()->GetUndoCount(), 1) << "no empty step to restore";
  cFlagInstanceManager::GetInstance()->RemoveFlag(flag);
  Editor()->Undo();
  EXPECT_EQ(Body(), start) << "the step before it is whole";
}

TEST_F(EditorUndo, FeatureAndFlagAddsTakeAStepPerStrokeAndDeletesOneEach) {
  BuildScenario();
  ToggleUndo();
  const float at[3] = {20 * 60.0f + 30.0f, 20 * 60.0f + 30.0f, 100.0f};
  Editor()->SetFeatureType(76);
  // The four adds go to cells 20 to 23 with no release between them, so the first stores the state
  // and the others join its step.
  for (int16_t x = 20; x < 24; ++x) Editor()->UseFeatureTool(x, 20, at, nullptr);
  Release();
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 4);
  EXPECT_EQ(Editor()->GetUndoCount(), 1) << "one stroke of adds";
  Editor()->UseFeatureTool(20, 20, nullptr, nullptr);
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 4) << "no position given";

  // The deletes take the feature the input handler picked.
  const auto standingOn = [](int16_t x, int16_t y) {
    cMapGrid* cell = cMapSystem::GetInstance()->GetGrid(x, y);
    return cell && cell->m_features.size() > 0 ? cell->m_features[0] : nullptr;
  };
  Editor()->SetFeatureOp(cEditorMain::OP_DELETE);
  Editor()->UseFeatureTool(21, 20, nullptr, standingOn(21, 20));
  Editor()->UseFeatureTool(22, 20, nullptr, standingOn(22, 20));
  Editor()->UseFeatureTool(30, 3, nullptr, nullptr);  // nothing picked: no step
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 2);
  // One step for the adds and one for each of the two deletes. Undoing the last delete brings the
  // count from 2 back to 3.
  EXPECT_EQ(Editor()->GetUndoCount(), 3) << "each delete its own step";
  Editor()->Undo();
  EXPECT_EQ(cFeatureInstanceManager::GetInstance()->m_count, 3);

  Editor()->SetFlagOp(cEditorMain::OP_ADD);
  // Starts the flag part from an empty list, so the two adds can be counted as one step and the
  // delete as the second.
  Editor()->ClearUndo();
  Editor()->UseFlagTool(40, 40, at, nullptr);
  Editor()->UseFlagTool(41, 40, at, nullptr);
  Release();
  EXPECT_EQ(Editor()->GetUndoCount(), 1);
  cFlagInstance* first = cFlagInstanceManager::GetInstance()->m_head;
  ASSERT_NE(first, nullptr);
  Editor()->SetFlagOp(cEditorMain::OP_DELETE);
  Editor()->UseFlagTool(first->m_gridPos.x, first->m_gridPos.y, nullptr, first);
  EXPECT_EQ(Editor()->GetUndoCount(), 2);
}

}  // namespace QM_FILE_LOCAL
