// The editor's keys as the framework's router hands them to the editor's handler: the pane
// shortcuts kept in the registry, Escape between the file menu and the terrain tools, the undo
// switch, the panes' own keys and the whole-map keys.
#include <gtest/gtest.h>

#include <string>

#include "../Editor/EditorScreensFixture.h"
#include "Framework/Core/CoreNeeds.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cFeaturePane.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Input/KeyCode.h"
#include "Platform/win32/Win32Registry.h"

namespace QM_FILE_LOCAL {

// Drives the editor by key presses, nearly all sent through the framework's router, and reads the
// result from the panes, the input handler, the editor and the registry. The setup puts the game
// in editor mode, points the router's hook at the current handler and opens the panel; the tests
// then choose panes and press keys. Handler, panel and menus are singletons that outlive a test,
// so the teardown clears the hook and destroys them before the next one starts.
class EditorKeys : public EditorScreensFixture {
protected:
  void SetUp() override {
    EditorScreensFixture::SetUp();
    cGameMode::SetRunMode(cGameMode::MODE_EDITOR);
    g_VorlGameHooks.inputHandler = &cInputHandler::CurrentForRouter;
    cTextLibrary* text = cTextLibrary::GetInstance();
    text->SetText("[UNDOISACTIVE]", "Undo is on");
    text->SetText("[UNDOISINACTIVE]", "Undo is off");
    cEditorPanel::GetInstance()->Open(-1, -1);
  }
  void TearDown() override {
    // The hook goes first, so no key routed during the rest of the teardown can ask for a handler
    // that is being destroyed.
    g_VorlGameHooks.inputHandler = nullptr;
    cVorlMenu::CloseAll();
    cMessageBoxMenu::DestroyInstance();
    cLevelEditorMenu::DestroyInstance();
    cEditorPanel::DestroyInstance();
    cFeaturePane::DestroyInstance();
    cEditorInputHandler::DestroyInstance();
    EditorScreensFixture::TearDown();
  }
  static void Press(int16_t key) { RouteKey(key); }
  // Fetched anew at each call, so a test may destroy the handler halfway and go on with its
  // successor.
  static cEditorInputHandler* Input() { return cEditorInputHandler::GetInstance(); }
  static int32_t Pane() { return cEditorPanel::GetInstance()->m_currentPane; }
  // Opens the settings key, creating it if need be, so a value never written comes back as
  // "missing" and only a failed open gives "no key".
  static std::string Stored(const char* name) {
    HKEY key = nullptr;
    char text[64] = "";
    // One byte less than the zero-filled buffer is offered, so the text ends in a zero even if the
    // stored value has none.
    DWORD type = 0, size = sizeof text - 1;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tessaly\\Quelmarch\\EditorSettings", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return "no key";
    const bool read =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read ? text : "missing";
  }
};

TEST_F(EditorKeys, ADigitReopensThePaneAndSelectionThatCtrlAndTheDigitStored) {
  cEditorPanel::SelectPane(1);
  cBuildingPane* pane = cBuildingPane::GetInstance();
  Tick(pane, "radio_demonstone", 36, true);
  ASSERT_GE(pane->m_lineTypes.size(), 3u);
  List(pane, "list_buildings")->SetSelection(2, false, false);
  pane->OnListSel(20, 2);
  const int16_t stone = Editor()->m_buildingTypeId;
  Press(KEY_CTRL + '3');
  // The text holds the same three numbers FindShortcut takes below: 2, the category and the list
  // line. The first is not the pane's index, which is 1 here.
  EXPECT_EQ(Stored("Shortcut3"), "2," + std::to_string(cEditorMain::CATEGORY_DEMONSTONE) + ",2");

  // Elsewhere in the editor, with another building chosen, "3" brings it all back.
  Tick(pane, "radio_city", 34, true);
  cEditorPanel::SelectPane(0);
  // The building tool must be gone before the digit is pressed, or the check for it afterwards
  // would pass on what was left over.
  ASSERT_EQ(Input()->m_tool, 0);
  Press('3');
  EXPECT_EQ(Pane(), 1);
  EXPECT_EQ(Input()->m_tool, cEditorMain::MODE_BUILDINGS);
  EXPECT_EQ(Editor()->m_buildingCategory, cEditorMain::CATEGORY_DEMONSTONE);
  EXPECT_EQ(Editor()->m_buildingTypeId, stone);
  // The next editor run reads it from the registry.
  cEditorInputHandler::DestroyInstance();
  // The old handler's copy went with it, so finding digit 3 again shows that the shortcut was
  // stored.
  EXPECT_EQ(Input()->FindShortcut(2, cEditorMain::CATEGORY_DEMONSTONE, 2), 3);
}

TEST_F(EditorKeys, EscapeGoesBetweenTheFileMenuAndTheTerrainTools) {
  cEditorPanel::SelectPane(2);
  Press(KEY_ESCAPE);
  ASSERT_TRUE(cLevelEditorMenu::HasInstance());
  EXPECT_TRUE(cLevelEditorMenu::GetInstance()->m_Open);
  EXPECT_EQ(Input()->m_tool, 12);
  // The open menu's continue button takes Escape first and goes back to the pane it came from;
  // a menu that leaves the key to the editor goes to the terrain tools.
  Press(KEY_ESCAPE);
  EXPECT_FALSE(cLevelEditorMenu::GetInstance()->m_Open);
  EXPECT_EQ(Pane(), 2);
  Press(KEY_ESCAPE);
  ASSERT_TRUE(cLevelEditorMenu::GetInstance()->m_Open);
  // Called on the handler directly, past the router, so the open menu gets no chance to take the
  // key.
  Input()->OnKey(KEY_ESCAPE);
  EXPECT_FALSE(cLevelEditorMenu::GetInstance()->m_Open);
  EXPECT_EQ(Pane(), cEditorPanel::kTerrain);
  EXPECT_TRUE(cTerrainPane::GetInstance()->m_Open);
  EXPECT_EQ(ValueOf(cEditorPanel::GetInstance(), "radio_terrain"), 1);
  EXPECT_EQ(Input()->m_tool, 0);
}

TEST_F(EditorKeys, AltZSwitchesUndoAndDropsTheStepsTakenUnderTheOtherSetting) {
  BuildScenario();
  cEditorMain* editor = Editor();
  // The expected states and messages are built from the setting found here. If undo starts on, the
  // presses give off, then on; if it starts off, on, then off.
  const bool first = editor->m_undoOn;
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  const struct {
    bool on;
    const char* said;
  } presses[] = {{!first, first ? "Undo is off" : "Undo is on"}, {first, first ? "Undo is on" : "Undo is off"}};
  for (const auto& p : presses) {
    // Armed afresh in each round, since the snapshot is meant to be there for the switch to drop.
    editor->m_snapshotArmed = true;
    editor->TakeSnapshot();
    Press(KEY_ALT + 'Z');
    EXPECT_EQ(editor->m_undoOn, p.on);
    EXPECT_EQ(editor->GetUndoCount(), 0);
    EXPECT_TRUE(box->m_Open);
    EXPECT_EQ(TextOf(box, "str_message"), p.said);
    // Left open, the box would make the next round's check pass without a new message.
    box->Close();  // the player's OK
  }
}

TEST_F(EditorKeys, ThePanesKeysStepTheirBarsAndTheMapKeysActOnTheWholeMap) {
  cEditorPanel::SelectPane(cEditorPanel::kTerrain);
  const int16_t size = Input()->m_brushSize, strength = Input()->m_magnitude;
  const struct {
    char key;
    int size, strength;
  } terrain[] = {{'t', 1, 0}, {'t', 2, 0}, {'r', 1, 0}, {'g', 1, 1}, {'f', 1, 0}, {'c', 1, 0}};
  // The table holds the distance from the starting values after each press, not the step of that
  // press: t, t, r leave the size at +1, then g and f take the strength up one and back. The last
  // key, c, changes neither here.
  for (const auto& k : terrain) {
    Press(k.key);
    EXPECT_EQ(Input()->m_brushSize, size + k.size) << k.key;
    EXPECT_EQ(Input()->m_magnitude, strength + k.strength) << k.key;
  }

  cFeaturePane* features = cFeaturePane::GetInstance();
  cEditorPanel::SelectPane(2);
  const struct {
    char key;
    int16_t step;
  } scale[] = {{'c', 11}, {'c', 12}, {'z', 11}, {'x', 10}, {'z', 9}, {'t', 9}};
  // These are the steps themselves, carried from one press to the next. The c that the terrain
  // pane ignored now steps up, and t, which widened the brush there, leaves the scale at 9.
  for (const auto& k : scale) {
    Press(k.key);
    EXPECT_EQ(features->m_scaleStep, k.step) << k.key;
  }
  // Step 9, where the table ends, stands for a scale of 0.95.
  EXPECT_FLOAT_EQ(Input()->m_placementScale, 0.95f);

  // CTRL_C shows the cell overlay and hides it; CTRL_R keeps every army where it stands.
  BuildScenario();
  cArmyInstance* army = cScenarioObjects(*Data()).AddArmy(kSpearman, 0, GridPos(20, 20));
  ASSERT_NE(army, nullptr);
  const bool overlay = Editor()->m_overlayOn;
  Press(KEY_CTRL + 'C');
  EXPECT_NE(Editor()->m_overlayOn, overlay);
  Press(KEY_CTRL + 'C');
  EXPECT_EQ(Editor()->m_overlayOn, overlay);
  Press(KEY_CTRL + 'R');
  EXPECT_EQ(army->m_noUpkeep, 1);
  EXPECT_EQ(army->m_guardRadius, cEditorInputHandler::kArmyGuardRadius);
  AllLight(90);
  Press(KEY_CTRL + 'L');
  // One cell away from the others used here stands for the whole map; starting from 90 makes the
  // change to 150 visible.
  EXPECT_EQ(At(3, 40)->m_terrain.m_light, 150);
}

}  // namespace QM_FILE_LOCAL
