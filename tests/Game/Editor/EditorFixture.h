// The editor's core over the editor scenario fixture: the demo game data, a flat 48 x 48 map in
// the editor's run mode, and the core, its panes and the die made afresh per test.
#pragma once

#include <vector>

#include "../Scenario/EditorScenarioFixture.h"
#include "Framework/Services/cDice.h"
#include "Game/Editor/cBuildingPane.h"
#include "Game/Editor/cCharacterEditorPane.h"
#include "Game/Editor/cCharacterPane.h"
#include "Game/Editor/cCityEditorPane.h"
#include "Game/Editor/cEditorMain.h"
#include "Game/Editor/cFlagCtrlPane.h"
#include "Game/Editor/cFlagEditorPane.h"
#include "Game/Editor/cLairEditorPane.h"
#include "Game/Editor/cPortalEditorPane.h"
#include "Game/Editor/cSiteEditorPane.h"
#include "Game/Editor/cTerrainPane.h"
#include "Game/Editor/cUndoMenu.h"
#include "Game/Editor/cVillageEditorPane.h"

// Surrounds each test with a set-up and teardown that keep editor state from leaking into the next
// one, and gives it shorthand for reading and writing map cells. The helpers are static and hold
// no state of their own: they work on the map system's single instance, so they are of use only
// between the base SetUp and the base TearDown.
class EditorFixture : public EditorScenarioFixture {
protected:
  void SetUp() override {
    EditorScenarioFixture::SetUp();
    Data()->SetDefaults();
    TwoSides(Data());
    // A fixed seed makes the die's rolls repeat from run to run, so tests can expect exact
    // results.
    cDice::GetInstance()->Seed(1234);
  }
  void TearDown() override {
    cEditorMain::DestroyInstance();
    cTerrainPane::DestroyInstance();
    cCityEditorPane::DestroyInstance();
    cVillageEditorPane::DestroyInstance();
    cLairEditorPane::DestroyInstance();
    cSiteEditorPane::DestroyInstance();
    cPortalEditorPane::DestroyInstance();
    cBuildingPane::DestroyInstance();
    cCharacterPane::DestroyInstance();
    cCharacterEditorPane::DestroyInstance();
    cFlagCtrlPane::DestroyInstance();
    cFlagEditorPane::DestroyInstance();
    cUndoMenu::DestroyInstance();
    // The base goes last, the reverse of SetUp, so the editor's objects are destroyed before what
    // they were set up on.
    EditorScenarioFixture::TearDown();
  }

  static cEditorMain* Editor() { return cEditorMain::GetInstance(); }
  static cMapGrid* At(int x, int y) {
    return cMapSystem::GetInstance()->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  static int16_t HeightAt(int x, int y) { return At(x, y)->m_height; }
  static void Flat(int16_t height) {
    for (int x = 0; x < kMapSize; ++x)
      for (int y = 0; y < kMapSize; ++y) {
        At(x, y)->m_height = height;
        // The height is kept twice per cell; HeightAt and Heights read only m_height, so a
        // mismatch here would not show in them.
        At(x, y)->m_worldPosition.z = height;
      }
  }
  static void AllLight(int16_t light) {
    for (int x = 0; x < kMapSize; ++x)
      for (int y = 0; y < kMapSize; ++y) At(x, y)->m_terrain.m_light = light;
  }
  // Every height of the map, column by column.
  static std::vector<int16_t> Heights() {
    // Cell (x, y) lands at index x * kMapSize + y; with 48 cells a side, (2, 5) is entry 101.
    std::vector<int16_t> out;
    for (int x = 0; x < kMapSize; ++x)
      for (int y = 0; y < kMapSize; ++y) out.push_back(HeightAt(x, y));
    return out;
  }
};
