// The files the editor's file screens read: a scenario in the user's scenario folder as the load
// screen lists and previews it, a custom game-data file as the new-map screen's choice tests and
// lists it, and an object scene as the save screen's scene. The first byte picks the kind, the
// rest is the file. Whatever the file holds, the load screen shows numbers or "-" and gives the
// edited scenario back untouched, and a custom file is listed exactly when the test accepts it.
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

#include "Framework/Base/cDirectorySupport.h"
#include "Game/Editor/cLoadMapMenu.h"
#include "Game/Editor/cSelectCustomDataMenu.h"
#include "Game/MapDrawing/cObjectScene.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Platform/win32/Win32Path.h"

namespace {

std::string UserFolder(int index) {
  std::string path = win32::ResolvePath(cDirectorySupport::GetInstance()->GetDirectory(index)->GetText());
  if (!path.empty() && path.back() != '/') path += '/';
  return path.substr(fuzz::folder().size() + 1);
}

void Preview(const uint8_t* data, size_t size) {
  if (!fuzz::write_file(UserFolder(cDirectorySupport::kScenario) + "Fuzz/Fuzz.qsc", data, size)) return;
  win32::ClearPathCache();
  cEditorScenarioData* edited = cEditorScenarioData::GetInstance();
  edited->m_mapWidth = 77;
  cLoadMapMenu* screen = cLoadMapMenu::GetInstance();
  screen->OnOpen();
  if (cEditorScenarioData::HasInstance() && cEditorScenarioData::GetInstance() == edited) std::abort();
  screen->RestoreEditorScenario();
  if (cEditorScenarioData::GetInstance() != edited || edited->m_mapWidth != 77) std::abort();
  cLoadMapMenu::DestroyInstance();
  cScenarioFiles::DestroyInstance();
  cEditorScenarioData::DestroyInstance();
}

void CustomData(const uint8_t* data, size_t size) {
  const std::string folder = UserFolder(cDirectorySupport::kCustomGameData);
  if (!fuzz::write_file(folder + "Fuzz.xml", data, size)) return;
  win32::ClearPathCache();
  cSelectCustomDataMenu* screen = cSelectCustomDataMenu::GetInstance();
  const std::string base =
      cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kCustomGameData)->GetText();
  const bool valid = screen->IsValidGameDataFile((base + "Fuzz.xml").c_str());
  screen->OnOpen();
  const bool listed = screen->m_files.size() == 2 && screen->m_files[1] == "Fuzz.xml";
  if (listed != valid || screen->m_files.size() > 2) std::abort();
  cSelectCustomDataMenu::DestroyInstance();
}

void SceneFile(const uint8_t* data, size_t size) {
  if (!fuzz::write_file("scene.osc", data, size)) return;
  cObjectScene* scene = cObjectScene::GetInstance();
  if (scene->Load("scene.osc") && !scene->Write("again.osc")) std::abort();
  cObjectScene::DestroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InFolder in;
  fuzz::clear_folder();
  cDirectorySupport::GetInstance()->Init(true);
  switch (data[0] % 3) {
    case 0: Preview(data + 1, size - 1); break;
    case 1: CustomData(data + 1, size - 1); break;
    default: SceneFile(data + 1, size - 1); break;
  }
  cDirectorySupport::DestroyInstance();
  return 0;
}
