// The editor panel's panes and tools, and the terrain pane through its widgets.
#include <gtest/gtest.h>

#include <vector>

#include "EditorScreensFixture.h"
#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cFeaturePane.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Editor/cParticlesPane.h"
#include "Game/Editor/cSettingsPane.h"
#include "Game/Editor/cSidesUsedPane.h"
#include "Game/Map/cTerrainSystem.h"

namespace QM_FILE_LOCAL {

// The panel, its panes and the input handler are shared single instances, so the tests read the
// results of a click from them directly.
class EditorPanelTest : public EditorScreensFixture {
protected:
  static int32_t Tool() { return cEditorInputHandler::GetInstance()->m_tool; }
  static cTerrainPane* Terrain() { return cTerrainPane::GetInstance(); }
};

TEST_F(EditorPanelTest, EachPaneNumberOpensItsPaneWithItsToolAndTab) {
  cEditorPanel* panel = cEditorPanel::GetInstance();
  // The panes of the object tools have no screen of their own yet: their tools are still set.
  const struct {
    int number;
    cVorlMenu* (*pane)();
    int32_t tool;
    const char* radio;
  } cases[] = {
      {0, [] { return static_cast<cVorlMenu*>(cTerrainPane::GetInstance()); }, 0, "radio_terrain"},
      {1, nullptr, 6, "radio_buildings"},
      {2, nullptr, 5, "radio_features"},
      {3, [] { return static_cast<cVorlMenu*>(cSidesUsedPane::GetInstance()); }, 12, "radio_startloc"},
      {4, [] { return static_cast<cVorlMenu*>(cSettingsPane::GetInstance()); }, 12, "radio_settings"},
      {9, nullptr, 7, "radio_particles"},
      {10, nullptr, 8, "radio_characters"},
      {12, nullptr, 10, "radio_flags"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    cEditorPanel::SelectPane(c.number);
    cEditorPanel::UpdateTabRadio();
    if (c.pane) EXPECT_TRUE(c.pane()->m_Open);
    EXPECT_EQ(Tool(), c.tool);
    EXPECT_EQ(ValueOf(panel, c.radio), 1);
    // The panes from earlier rows must be closed by now, so at most one of the listed panes is
    // open at a time.
    for (const auto& other : cases)
      if (other.number != c.number && other.pane) EXPECT_FALSE(other.pane()->m_Open) << other.number;
  }
}

TEST_F(EditorPanelTest, TheMenuKeepsThePaneNumberAndFifteenGoesBackToIt) {
  cEditorPanel* panel = cEditorPanel::GetInstance();
  cEditorPanel::SelectPane(3);
  panel->OnClick(17, 0, 0);  // the menu button
  // The number stays at 3 while the menu covers the pane. That is what lets kCurrent bring the
  // same pane back and close the menu.
  EXPECT_EQ(panel->m_currentPane, 3) << "the menu is no pane of its own";
  EXPECT_TRUE(cLevelEditorMenu::GetInstance()->m_Open);
  EXPECT_FALSE(cSidesUsedPane::GetInstance()->m_Open);
  // Opening the menu does not change the tool either: 12 is still the one set by pane 3.
  EXPECT_EQ(Tool(), 12);
  cEditorPanel::SelectPane(cEditorPanel::kCurrent);
  EXPECT_TRUE(cSidesUsedPane::GetInstance()->m_Open);
  EXPECT_FALSE(cLevelEditorMenu::GetInstance()->m_Open);

  // A number without a pane of its own closes them all and shows the buildings tab.
  cEditorPanel::SelectPane(5);
  cEditorPanel::UpdateTabRadio();
  EXPECT_FALSE(cSidesUsedPane::GetInstance()->m_Open);
  EXPECT_FALSE(cTerrainPane::GetInstance()->m_Open);
  EXPECT_FALSE(cBuildingPane::GetInstance()->m_Open);
  EXPECT_EQ(ValueOf(panel, "radio_buildings"), 1);
  EXPECT_EQ(ValueOf(panel, "radio_startloc"), 0);
}

TEST_F(EditorPanelTest, ClosingThePanelDestroysEveryPaneThatExists) {
  cEditorPanel* panel = cEditorPanel::GetInstance();
  // Starts with no panes at all, so the two made next are the ones that closing has to find.
  cEditorPanel::DestroyPanes();
  cTerrainPane::GetInstance()->Open(-1, -1);
  // This pane is created but never opened. Closing the panel must destroy it as well, so going
  // through the open panes would not be enough.
  cCityEditorPane::GetInstance();
  panel->Close();
  EXPECT_FALSE(cTerrainPane::HasInstance());
  EXPECT_FALSE(cCityEditorPane::HasInstance());
  EXPECT_FALSE(cTerrainPane::HasInstance() || cBuildingPane::HasInstance() || cSidesUsedPane::HasInstance());
}

TEST_F(EditorPanelTest, ATerrainLineChosenPaintsThatTerrainWhateverBrushWasChosen) {
  cTerrainPane* pane = Terrain();
  pane->Open(-1, -1);
  // Chooses a brush other than painting first, so the change to tool 3 below can only come from
  // the line chosen in the list.
  pane->OnClick(31, 0, 0);  // flatten
  EXPECT_EQ(Tool(), 1);
  cListBox* list = List(pane, "list_terrain");
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->GetLineCount(), 2);
  list->SetSelection(1, true, false);
  pane->OnListSel(22, 1);
  EXPECT_EQ(Tool(), 3);
  EXPECT_EQ(ValueOf(pane, "radio_texture"), 1);
  EXPECT_EQ(Editor()->m_terrainId, pane->m_terrainIds[1]);

  // Another category lists its own terrains; the terrain painted stays until a line is chosen.
  const int16_t painted = Editor()->m_terrainId;
  Choose(pane, "drop_terrain", 42, 1);
  EXPECT_EQ(pane->m_category, 1);
  const cTerrainSystem* catalogue = cTerrainSystem::GetInstance();
  // The pane keeps terrain ids, while the catalogue is ordered by index, so each id is translated
  // before its category is read.
  for (int16_t id : pane->m_terrainIds)
    EXPECT_EQ(catalogue->m_terrains[catalogue->GetTerrainIndex(static_cast<uint8_t>(id))]->category, 1);
  EXPECT_NE(Editor()->m_terrainId, painted) << "the first line of the new category is painted";
}

TEST_F(EditorPanelTest, TheBarsSetTheBrushThroughTheCheckedLabels) {
  cTerrainPane* pane = Terrain();
  pane->Open(-1, -1);
  pane->StepBrushSize(2);
  pane->StepMagnitude(-3);
  // The steps are relative to the starting values of 10: 10 + 2 = 12 for the size and 10 - 3 = 7
  // for the magnitude.
  EXPECT_EQ(cEditorInputHandler::GetInstance()->m_brushSize, 12);
  EXPECT_EQ(cEditorInputHandler::GetInstance()->m_magnitude, 7);
  EXPECT_EQ(TextOf(pane, "brushsize"), "Brush 12");
  EXPECT_EQ(TextOf(pane, "magnitude"), "Strength 7");
  // A translation asking for what the pane does not give shows nothing rather than reading it.
  cTextLibrary::GetInstance()->SetText("[BRUSHSIZE]", "Brush %s");
  Slide(pane, "brushsize_scroll", 23, 20);
  EXPECT_EQ(cEditorInputHandler::GetInstance()->m_brushSize, 20);
  EXPECT_EQ(TextOf(pane, "brushsize"), "");
}

TEST_F(EditorPanelTest, OnlyAChosenSchemeRetexturesTheHeightBrushes) {
  cTerrainSystem* catalogue = cTerrainSystem::GetInstance();
  auto* scheme = new TerrainScheme();
  TerrainSchemeRule rule{20, -1, -1};
  scheme->terrainRules.push_back(rule);
  // The count is kept apart from the vector, so it has to be set by hand with each entry; the same
  // holds for the catalogue's list of schemes.
  scheme->terrainRuleCount = 1;
  catalogue->m_schemes.push_back(scheme);
  catalogue->m_schemeCount = 1;
  cTerrainPane* pane = Terrain();
  pane->Open(-1, -1);
  // The first entry stands for no scheme, so entry n selects scheme n - 1: entry 1 below makes
  // m_currentScheme 0.
  ASSERT_EQ(Drop(pane, "drop_texture")->GetItemCount(), 2);

  const uint8_t before = static_cast<uint8_t>(At(20, 20)->m_terrain.m_baseTerrain);
  // If the ground already had terrain 20, the scheme's painting could not be seen as a change.
  ASSERT_NE(before, 20);
  Choose(pane, "drop_texture", 41, 0);
  EXPECT_FALSE(pane->m_autoTexturing);
  // The catalogue holds a scheme by now, but entry 0 keeps automatic texturing off, so the raise
  // changes heights alone.
  Editor()->RaiseTerrain(20, 20, 4, 30);
  EXPECT_EQ(At(20, 20)->m_terrain.m_baseTerrain, before) << "with none chosen the terrain stays";
  Choose(pane, "drop_texture", 41, 1);
  EXPECT_TRUE(pane->m_autoTexturing);
  EXPECT_EQ(catalogue->m_currentScheme, 0);
  Editor()->RaiseTerrain(20, 20, 4, 30);
  EXPECT_NE(At(20, 20)->m_terrain.m_baseTerrain, before) << "the scheme paints by height";
}

TEST_F(EditorPanelTest, TheFillPaintsOverlappingPatchesOverTheWholeMap) {
  const struct {
    int extent;
    std::vector<int16_t> centres;
  } cases[] = {
      {100, {25, 75}}, {125, {25, 75, 124}}, {48, {25}}, {500, {25, 75, 125, 175, 225, 275, 325, 375, 425, 475}}};
  for (const auto& c : cases) {
    // Room for 32 centres, well above the ten that an extent of 500 needs; the size is passed
    // along as the limit.
    int16_t out[32];
    const int n = cTerrainPane::FillCentres(c.extent, out, 32);
    EXPECT_EQ(std::vector<int16_t>(out, out + n), c.centres) << c.extent;
  }

  // Asked, one frame with the notice, then the fill.
  cTerrainPane* pane = Terrain();
  pane->Open(-1, -1);
  Editor()->m_terrainId = 20;
  // The answer only records the request. The first Update lets the notice be drawn, and the second
  // paints and returns the state to idle.
  cTerrainPane::OnFillAnswer(true);
  EXPECT_EQ(pane->m_fillState, cTerrainPane::kFillAsked);
  pane->Update(0);
  EXPECT_EQ(At(0, 0)->m_terrain.GetLayerWeight(20), 0) << "nothing is painted before the notice is drawn";
  pane->Update(0);
  EXPECT_EQ(pane->m_fillState, cTerrainPane::kIdle);
  // Checks that terrain 20 has some weight in each cell, not how much, as the amount varies with
  // the distance from the patch centres. A gap between patches or at the edge would leave a zero.
  for (int x = 0; x < kMapSize; ++x)
    for (int y = 0; y < kMapSize; ++y) ASSERT_GT(At(x, y)->m_terrain.GetLayerWeight(20), 0) << x << "," << y;
}

}  // namespace QM_FILE_LOCAL
