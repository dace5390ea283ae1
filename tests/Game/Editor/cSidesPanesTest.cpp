// The sides, settings and environment panes through their widgets, and the choice screens of
// custom game data and map pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EditorScreensFixture.h"
#include "Game/Editor/cEnvironmentPane.h"
#include "Game/Editor/cSelectCustomDataMenu.h"
#include "Game/Editor/cSelectHeightColorMapMenu.h"
#include "Game/Editor/cSettingsPane.h"
#include "Game/Editor/cSidesPane.h"
#include "Game/Editor/cSidesUsedPane.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

class SidesPanesTest : public EditorScreensFixture {};

TEST_F(SidesPanesTest, UncheckingASideDeletesItAndItsBuildingsTurnNeutral) {
  // The lair has to exist before its side is unchecked, because the test later reads the owner
  // from the building options this call adds.
  cBuildingInstance* lair = cScenarioObjects(*Data()).AddLair(kDrLair, 1, GridPos(20, 20));
  ASSERT_NE(lair, nullptr);
  cSidesUsedPane* pane = cSidesUsedPane::GetInstance();
  pane->Open(-1, -1);
  // Indices count from zero and captions from one, so index 1 is read as "Side 2".
  EXPECT_EQ(ValueOf(pane, "check_side1"), 1);
  EXPECT_EQ(TextOf(pane, "check_side1"), "Side 2");
  EXPECT_TRUE(pane->FindWidget("butt_modside1")->m_Input);
  EXPECT_FALSE(pane->FindWidget("butt_modside2")->m_Input) << "a side the scenario lacks cannot be edited";

  Tick(pane, "check_side1", 511, false);
  EXPECT_EQ(Data()->GetSide(1), nullptr);
  // The record of the lair survives the deletion and just its owner changes. It is expected to be
  // the last one in the list, hence back().
  EXPECT_EQ(Data()->m_buildingOptions.back()->m_owner, cScenarioData::kNeutralSide);
  EXPECT_FALSE(pane->FindWidget("butt_modside1")->m_Input);

  // Checked again, the side comes back with its defaults, not as it was.
  Tick(pane, "check_side1", 511, true);
  ASSERT_NE(Data()->GetSide(1), nullptr);
  // The next test treats the untouched side 1 as a demon side, so kMortal here tells a side built
  // anew from the old one restored.
  EXPECT_EQ(Data()->GetSide(1)->m_race, cSide::kMortal);
}

TEST_F(SidesPanesTest, TheSidesPaneWritesEveryChoiceAndAnInactiveTeamIsTheSidesOwnIndex) {
  cSidesUsedPane::GetInstance()->Open(-1, -1);
  // Id 501 is the edit button of side 1. The click opens cSidesPane already set to that side,
  // which is why SetSide is not called here.
  cSidesUsedPane::GetInstance()->OnClick(501, 0, 0);
  cSidesPane* pane = cSidesPane::GetInstance();
  ASSERT_TRUE(pane->m_Open);
  EXPECT_EQ(pane->m_side, 1);
  EXPECT_EQ(TextOf(pane, "str_heading"), "Side 2");
  cSide* side = Data()->GetSide(1);
  // 109 is the id the pane's handler gets for drop_diff. The same id is used further down to send
  // an event without changing the list.
  Choose(pane, "drop_diff", 109, 3);
  Choose(pane, "drop_units", 105, 4);
  EXPECT_EQ(side->m_aiLevel, 3);
  EXPECT_EQ(side->m_startingUnits, 4);
  Choose(pane, "drop_team", 107, 5);
  EXPECT_EQ(side->m_team, 5);
  // With the team list's input off, an event from the difficulty list is enough to turn team 5
  // into 1, the side's own index. One event therefore writes more than the field its widget stands
  // for.
  pane->FindWidget("drop_team")->m_Input = false;
  pane->OnDropSel(109, 3);
  EXPECT_EQ(side->m_team, 1);

  // A demon side keeps its realm; made mortal without a fixed choice it starts again at 0.
  EXPECT_EQ(side->m_civilisation, 1);
  // The change takes two events. The first stores the new race while the civilisation still reads
  // 1, and the next one, although it comes from the difficulty list, sets it to 0.
  Choose(pane, "drop_race", 100, 0);
  EXPECT_EQ(side->m_race, cSide::kMortal);
  EXPECT_EQ(side->m_civilisation, 1) << "kept once";
  pane->OnDropSel(109, 3);
  EXPECT_EQ(side->m_civilisation, 0);

  // A side the scenario lacks shows nothing to change.
  pane->SetSide(5);
  // SetSide is called directly because the used-sides pane switches off the edit button of a side
  // that does not exist.
  EXPECT_FALSE(pane->FindWidget("drop_race")->m_Input);
  EXPECT_EQ(pane->FindWidget("chk_civrealmfixed")->m_State, 3);
}

TEST_F(SidesPanesTest, TheSettingsPaneWritesTheRulesAndTheTwoFurtherFlagsAsOne) {
  // All four flags start at 0, so the ones found below can only come from the pane.
  Data()->m_reserved2 = Data()->m_reserved3 = 0;
  Data()->m_lockFlagA = Data()->m_lockFlagB = 0;
  cSettingsPane* pane = cSettingsPane::GetInstance();
  pane->Open(-1, -1);
  // The expected value is read from the scenario, so the check holds for whatever the fixture's
  // fog setting is.
  EXPECT_EQ(ValueOf(pane, "chk_fogofwar"), Data()->m_fogOfWar);
  Choose(pane, "drop_victory", 300, 3);
  Tick(pane, "chk_hiddenmapfixed", 311, true);
  EXPECT_EQ(Data()->m_victoryType, 3);
  EXPECT_EQ(Data()->m_hiddenMapFixed, 1);
  // Neither call above names these four fields, yet all of them follow, so the pane has to keep
  // them in step.
  EXPECT_EQ(Data()->m_reserved2, 1);
  EXPECT_EQ(Data()->m_reserved3, 1);
  EXPECT_EQ(Data()->m_lockFlagA, 1);
  EXPECT_EQ(Data()->m_lockFlagB, 1);
  // Id 50 leaves the settings and hands over to the environment pane.
  pane->OnClick(50, 0, 0);
  EXPECT_FALSE(pane->m_Open);
  EXPECT_TRUE(cEnvironmentPane::GetInstance()->m_Open);
}

TEST_F(SidesPanesTest, TheEnvironmentSlidersConvertBothWays) {
  cTextLibrary* text = cTextLibrary::GetInstance();
  // The labels are printf formats, and the argument type differs by slider: a floating value for
  // angle and colour, an integer for fog. They are set before Open, which fills the labels.
  text->SetText("[ANGLEN]", "Angle %.0f");
  text->SetText("[REDN]", "Red %.2f");
  text->SetText("[NEARFOGN]", "Near %d");
  cEnvironmentSettings* env = cEnvironmentSettings::GetInstance();
  env->m_directionalPitch = 50 * 0.017453292f;  // 50 degrees, as the slider stores them
  env->m_ambientColor[0] = 0.857f;
  env->m_fogNear = 59000.0f;
  env->m_fogFar = 60000.0f;
  cEnvironmentPane* pane = cEnvironmentPane::GetInstance();
  pane->Open(-1, -1);
  // Position 40 stands for 50 degrees, so the position is not the angle itself but lies ten below
  // it.
  EXPECT_EQ(Bar(pane, "scroll_dir_v")->m_Position, 40);
  EXPECT_EQ(TextOf(pane, "str_dir_v"), "Angle 50");
  // The position is cut and the label rounded: 0.857 gives position 85, but the text reads 0.86.
  EXPECT_EQ(Bar(pane, "scroll_amb_r")->m_Position, 85);
  EXPECT_EQ(TextOf(pane, "str_amb_r"), "Red 0.86");

  Slide(pane, "scroll_amb_r", 210, 86);
  EXPECT_FLOAT_EQ(env->m_ambientColor[0], 0.86f);
  // The bar stops at 200, so asking for 250 stores 200 / 100 = 2.0 and leaves the bar at its end.
  Slide(pane, "scroll_dir_i", 214, 250);
  EXPECT_FLOAT_EQ(env->m_directionalBrightness, 2.0f);
  EXPECT_EQ(Bar(pane, "scroll_dir_i")->m_Position, 200);

  // The fog distances stay ordered: the one moved drags the other along.
  Slide(pane, "scroll_fog_n", 223, 1250);
  // One step is 50 units, so 1250 gives 62500. That lies beyond the far distance of 60000, which
  // is raised to match.
  EXPECT_FLOAT_EQ(env->m_fogNear, 62500.0f);
  EXPECT_FLOAT_EQ(env->m_fogFar, 62500.0f);
  EXPECT_EQ(TextOf(pane, "str_fog_n"), "Near 62500");
  Slide(pane, "scroll_fog_f", 224, 1000);
  // Here the far distance drops to 1000 * 50 = 50000, below the near one at 62500, so the near one
  // is pulled down.
  EXPECT_FLOAT_EQ(env->m_fogNear, 50000.0f);
  EXPECT_FLOAT_EQ(env->m_fogFar, 50000.0f);

  // A sky no longer offered gives way to the first one.
  const auto& presets = cSkyManager::GetInstance()->m_presets;
  // The presets may be empty, and then there is no first sky to fall back on.
  if (!presets.empty()) {
    env->m_skyName = "no such sky";
    // Refresh does more than redraw: it replaces the unknown name in the settings themselves, so
    // settings and list agree again.
    pane->Refresh();
    EXPECT_STREQ(env->GetSkyName(), presets.front().file.GetText());
    EXPECT_EQ(Drop(pane, "drop_sky")->GetSelection(), 0);
  }
  // A chosen sky or ambient sound takes the entry's file; the sky asks whether its lighting
  // should come along.
  if (presets.size() > 1) {
    // Two presets are needed, since the last entry must differ from the first one selected above
    // for the choice to change anything.
    Choose(pane, "drop_sky", 230, static_cast<int16_t>(presets.size() - 1));
    EXPECT_STREQ(env->GetSkyName(), presets.back().file.GetText());
    EXPECT_TRUE(cYesNoMenu::GetInstance()->m_Open);
  }
  const auto& sounds = cEnvSoundManager::GetInstance()->m_entries;
  if (sounds.size() > 1) {
    Choose(pane, "drop_ambsound", 240, static_cast<int16_t>(sounds.size() - 1));
    EXPECT_STREQ(env->m_soundFile.GetText(), sounds.back().file.GetText());
  }
}

// --- Custom data and map pictures -----------------------------------------------------------

const char* const kSections[] = {"Terrain", "BuildingDisplay", "ArmyDisplay", "Army",    "Age",  "Realm",    "Civ",
                                 "Lair",    "Portal",          "City",        "Village", "Site", "Promotion"};

// Builds a definition with an empty element for each section. The skipped section is left out, or
// replaced in its place when a new name is given: skip "Terrain" with rename "terrain" starts the
// body with <terrain/>. A rename without a skip has no effect, and extra goes in front of the
// sections.
std::string GameData(const char* skip, const char* extra = "", const char* rename = nullptr) {
  std::string body = "<GameData>";
  body += extra;
  for (const char* section : kSections) {
    // The null test must come first, as a std::string cannot be compared with a null pointer.
    // Building the string makes this a comparison of text, not of addresses.
    if (skip && std::string(section) == skip) {
      if (rename) body += std::string("<") + rename + "/>";
      continue;
    }
    body += std::string("<") + section + "/>";
  }
  return body + "</GameData>";
}

// Turns the game's own form of a folder into a path of the host system, which std::ofstream can
// open.
std::string UserFolder(int index) {
  return win32::ResolvePath(cDirectorySupport::GetInstance()->GetDirectory(index)->GetText());
}

TEST_F(SidesPanesTest, ACustomGameDataFileNeedsEveryPartWithItsCase) {
  const struct {
    const char* file;
    std::string body;
    bool valid;
  } cases[] = {
      {"Whole.xml", GameData(nullptr), true},
      {"Extra.xml", GameData(nullptr, "<Sky/><Note/>"), true},
      {"NoPromotion.xml", GameData("Promotion"), false},
      {"LowerTerrain.xml", GameData("Terrain", "", "terrain"), false},
      {"OtherRoot.xml", "<Data><Terrain/></Data>", false},
      {"Broken.xml", "<GameData><Terrain>", false},
  };
  const std::string folder = UserFolder(cDirectorySupport::kCustomGameData);
  // The stream is a temporary that closes at the end of the statement, so each file is complete
  // before the screen reads it.
  for (const auto& c : cases) std::ofstream(folder + "/" + c.file) << c.body;
  // The files were written past the path layer, so its remembered lookups are dropped before the
  // screen searches the folder.
  win32::ClearPathCache();
  cSelectCustomDataMenu* screen = cSelectCustomDataMenu::GetInstance();
  // The screen wants the game's form of the path, not the resolved one used for writing. The
  // folder text must end in a separator, because the file name is appended directly.
  const std::string base =
      cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kCustomGameData)->GetText();
  for (const auto& c : cases) EXPECT_EQ(screen->IsValidGameDataFile((base + c.file).c_str()), c.valid) << c.file;

  screen->Show(nullptr, "NoPromotion.xml");
  // Of the six files the two valid ones remain, sorted by name behind the fixed first entry.
  EXPECT_EQ(screen->m_files, (std::vector<std::string>{"Default", "Extra.xml", "Whole.xml"}));
  EXPECT_EQ(List(screen, "list_files")->GetSelection(), 0) << "a refused file is not chosen";
}

std::string g_chosen;
// Starts at a value that no call below passes, so a callback that never ran cannot look like a
// scheme handed back.
int16_t g_scheme = -5;
void Chosen(bool confirmed, cString file, int16_t scheme) {
  g_chosen = confirmed ? file.GetText() : "<cancelled>";
  g_scheme = scheme;
}

TEST_F(SidesPanesTest, PicturesOfOneNameAreListedByKindBitmapFirstAndPassBackTheirWholeName) {
  const std::string folder = UserFolder(cDirectorySupport::kHeightMaps);
  const std::string longName(120, 'h');
  for (const std::string& name :
       {std::string("hills.tga"), std::string("hills.bmp"), std::string("notes.txt"), longName + ".png"})
    std::ofstream(folder + "/" + name) << "x";
  win32::ClearPathCache();
  cSelectHeightColorMapMenu* screen = cSelectHeightColorMapMenu::GetInstance();
  screen->Show(&Chosen, true, "hills.tga", -1);
  // The text file is left out, and the bitmap comes before the Targa picture of the same name
  // although it was written after it.
  EXPECT_EQ(screen->m_files, (std::vector<std::string>{"None", "hills.bmp", "hills.tga", longName + ".png"}));
  EXPECT_EQ(List(screen, "list_files")->GetSelection(), 2) << "the current name matches its own kind only";
  // Scheme -1 is shown as entry 0 and has to come back as -1 on confirming.
  EXPECT_EQ(Drop(screen, "drop_autotexture")->GetSelection(), 0);
  screen->OnClick(1, 0, 0);
  EXPECT_EQ(g_chosen, "hills.tga");
  EXPECT_EQ(g_scheme, -1);

  screen->Show(&Chosen, true, "", -1);
  List(screen, "list_files")->SetSelection(3, true, false);
  screen->OnClick(1, 0, 0);
  EXPECT_EQ(g_chosen, longName + ".png") << "the whole name, not the line cut to the list's width";
  // With the second argument false the texture list is hidden. Id 0 then cancels, where id 1
  // confirmed above.
  screen->Show(&Chosen, false, "", 0);
  EXPECT_FALSE(screen->FindWidget("drop_autotexture")->m_Visible);
  screen->OnClick(0, 0, 0);
  EXPECT_EQ(g_chosen, "<cancelled>");
}

}  // namespace QM_FILE_LOCAL
