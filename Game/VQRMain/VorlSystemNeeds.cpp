#include "Game/VQRMain/VorlSystemNeeds.h"

#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/VQRMain/VQRMainNeeds.h"

namespace {
cScenarioLoader* s_Loader = nullptr;
cEditorScenarioData* s_EditorData = nullptr;
cSelectCustomDataMenu* s_CustomData = nullptr;
}  // namespace

// The level loader will hold the scenario being loaded or edited; until then no scenario.
cScenarioLoader* cScenarioLoader::GetInstance() {
  if (!s_Loader) s_Loader = new cScenarioLoader();
  return s_Loader;
}
// The in-game panels will give up and take again their screen resources.
void cScenarioLoader::HidePanels() { needs_call("cScenarioLoader::HidePanels"); }
void cScenarioLoader::ShowPanels() { needs_call("cScenarioLoader::ShowPanels"); }
void cScenarioLoader::DestroyInstance() {
  delete s_Loader;
  s_Loader = nullptr;
}

// The editor scenario data will carry the scenario's preview; until then there is none.
cEditorScenarioData* cEditorScenarioData::GetInstance() {
  if (!s_EditorData) s_EditorData = new cEditorScenarioData();
  return s_EditorData;
}
bool cEditorScenarioData::HasInstance() { return s_EditorData != nullptr; }
void cEditorScenarioData::DestroyInstance() {
  delete s_EditorData;
  s_EditorData = nullptr;
}

// The scenario editor's custom data screen will own this test; its rule is already the one
// the readers of game data rely on.
cSelectCustomDataMenu* cSelectCustomDataMenu::GetInstance() {
  if (!s_CustomData) s_CustomData = new cSelectCustomDataMenu();
  return s_CustomData;
}
void cSelectCustomDataMenu::DestroyInstance() {
  delete s_CustomData;
  s_CustomData = nullptr;
}
bool cSelectCustomDataMenu::IsValidGameDataFile(cString path) {
  if (path.IsEmpty()) return false;
  cXMLFile xml;
  if (!xml.SetFileName(path.GetText()) || !xml.Load()) return false;
  XmlElement* root = xml.FindRoot("GameData");
  if (!root) return false;
  static const char* const kSections[] = {"Terrain", "BuildingDisplay", "ArmyDisplay", "Army",    "Age",
                                          "Realm",   "Civ",             "Lair",        "Portal",  "City",
                                          "Village", "Site",            "Promotion"};
  for (const char* section : kSections)
    if (!xml.FirstChildNamed(root, section)) return false;
  return true;
}

// The front-end screens will exist and draw here; until then there is no screen to draw in.
cVorlMenu* cSideSelection::GetScreen() { return nullptr; }
cVorlMenu* cLoadMapMenu::GetScreen() { return nullptr; }

void SideSelectionDrawTeams(int32_t, UserDrawRecord*) {}
void SideSelectionDrawColors(int32_t, UserDrawRecord*) {}
void ProgressScreenDrawBar(int32_t, UserDrawRecord*) {}
void RaceBookPictureCallback(int32_t, UserDrawRecord*) {}
void CampaignMapsCallback(int32_t, UserDrawRecord*) {}
void CampaignSelectionCallback(int32_t, UserDrawRecord*) {}
void IntroSceneCallback(int32_t, UserDrawRecord*) {}
void callback_credits_menu(int32_t, UserDrawRecord*) {}
void DrawCampaignInfoText(int32_t, UserDrawRecord*) {}
void DrawCampaignMedals(int32_t, UserDrawRecord*) {}
