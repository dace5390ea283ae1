/*
 * Saves the edited scenario under the typed name in the user's scenario folder. A click on save
 * checks and classifies the name, asks where a replacement needs consent, and leads to SaveMap.
 * The new name comes from this screen's box and the current one from the new-map screen's box;
 * when their folders differ, the old map's other files are copied along. Scratch files are written
 * first and moved into place at the end, so a failed write leaves the existing files as they were.
 */
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/Editor/cSaveMapMenu.h"

#include <strings.h>

#include "Engine/ar3d/View.h"
#include "Framework/Base/cCompressedFile.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Widgets/cEditor.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cEditorPanel.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Editor/cNewMapMenu.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/MapDrawing/cObjectScene.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "Platform/win32/Win32File.h"

namespace {

enum : int32_t { kSaveMapCancel = 0, kSaveButton = 1, kStoreCamera = 13, kUseCamera = 14 };

// The catalogue's folder of a name, the name itself when it is not catalogued or the folder
// would leave the scenario folder.
std::string CatalogueFolder(const char* name) {
  // Held in a local because folder points into its text.
  const cString path = cScenarioFiles::GetInstance()->GetPath(name);
  const char* folder = path.GetText();
  return folder && cScenarioLoader::IsSafeScenarioStem(folder) ? folder : name;
}

// The folder counts as the game's when the scenario file named after it can be opened.
bool GameFolderHas(const std::string& folder) {
  cCompressedFile file;
  if (!file.Open(("Scenario\\" + folder + "\\" + folder + ".qsc").c_str(), kFileRead)) return false;
  file.Close();
  return true;
}

// A scratch file beside the user's folders, so that putting it in place is a rename.
std::string Scratch(const char* extension) {
  return editor::Folder(cDirectorySupport::kTemp) + "EditorSave" + extension;
}

// Replaces target with the whole scratch file.
bool PutInPlace(const std::string& scratch, const std::string& target) {
  // MoveFile does not replace an existing file, so the old one has to go first. Its absence is no
  // error, which is why only the move decides the result.
  DeleteFile(target.c_str());
  return MoveFile(scratch.c_str(), target.c_str()) != 0;
}

void FocusSaveName(bool = false) {
  if (cSaveMapMenu::HasInstance()) frontend::BeginEdit(cSaveMapMenu::GetInstance()->FindWidget("filename_box"));
}

void OnSaveOverwriteAnswer(bool yes) {
  if (yes)
    cSaveMapMenu::SaveMap();
  else
    FocusSaveName();
}

// Called before a question or refusal goes up; FocusSaveName starts the edit again afterwards.
void EndEditing(cVorlMenu* menu) {
  if (auto* box = dynamic_cast<cEditor*>(menu->FindWidget("filename_box"))) box->EndEdit();
}

void BackToMenu() {
  if (cLevelEditorMenu* menu = cLevelEditorMenu::GetInstance()) menu->Show(false);
}

}  // namespace

cSaveMapMenu::cSaveMapMenu() { Load("Assets\\Screens\\SaveMapMenu.xml"); }

// Gives an empty name when the screen does not exist, without creating it.
std::string cSaveMapMenu::EditedName() {
  return HasInstance() ? frontend::WidgetText(GetInstance(), "filename_box") : "";
}

// Both boxes are set together because SaveMap compares them: a difference means the map is being
// saved under a new name.
void cSaveMapMenu::SetEditedName(const char* name) {
  frontend::SetWidgetText(GetInstance(), "filename_box", name);
  frontend::SetWidgetText(cNewMapMenu::GetInstance(), "filename_box", name);
}

int16_t cSaveMapMenu::OnOpen() {
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  char number[16];
  std::snprintf(number, sizeof number, "%d", data->m_mapWidth);
  frontend::SetWidgetText(this, "string_width", number);
  std::snprintf(number, sizeof number, "%d", data->m_mapHeight);
  frontend::SetWidgetText(this, "string_height", number);
  frontend::BeginEdit(FindWidget("filename_box"));
  // Cleared on every opening, so saving the scene has to be ticked each time.
  editor::SetValue(this, "check_savescene", 0);
  editor::SetValue(this, "check_controlcam", 0);
  // The name before any typing, which cancel puts back.
  m_rememberedName = frontend::WidgetText(this, "filename_box");
  return 0;
}

int16_t cSaveMapMenu::OnKey(int16_t code) {
  if (code != 27) return 0;
  // The typed name stays in the box.
  Close();
  BackToMenu();
  return 1;
}

int16_t cSaveMapMenu::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kSaveMapCancel:
      frontend::SetWidgetText(this, "filename_box", m_rememberedName.c_str());
      Close();
      BackToMenu();
      break;
    case kSaveButton: {
      const std::string name = frontend::WidgetText(this, "filename_box");
      if (name.empty()) break;
      if (!cScenarioLoader::IsSafeScenarioStem(name.c_str())) {
        ShowRefusedName();
        break;
      }
      const int found = cScenarioFiles::GetInstance()->Classify(name.c_str());
      if (found == cScenarioFiles::kUnknown) {
        // SaveMap reads the name from the box itself, here as well as after a yes to the overwrite
        // question.
        SaveMap();
      } else if (found == cScenarioFiles::kGameTitle || found == cScenarioFiles::kGameFile) {
        EndEditing(this);
        cMessageBoxMenu::GetInstance()->Show(editor::Text("[SCENARIOEXISTS]"), editor::Text("[CANNOTOVERWRITE]"),
                                             &FocusSaveName, editor::Text("[OKAY]"), nullptr);
      } else {
        EndEditing(this);
        cYesNoMenu::GetInstance()->Ask(editor::Text("[NEWMAP]"), editor::Text("[OVERWRITE]"), &OnSaveOverwriteAnswer,
                                       editor::Text("[YES]"), editor::Text("[NO]"), 0);
      }
      break;
    }
    // Stores the current view in the object scene; the next case goes the other way and moves the
    // view only if the scene has a camera to give.
    case kStoreCamera: cObjectScene::GetInstance()->SetCamera(&main_view); break;
    case kUseCamera: {
      CameraParams camera;
      if (cObjectScene::GetInstance()->GetCamera(&camera)) main_view.set_camera(&camera);
      break;
    }
    default: break;
  }
  return 1;
}

void cSaveMapMenu::ShowRefusedName() {
  cMessageBoxMenu::GetInstance()->Show(editor::Text("[SCENARIO_NOT_SAVED]"), editor::Text("[BADMAPNAME]"),
                                       &FocusSaveName, editor::Text("[OKAY]"), nullptr);
}

// Any status but 0 is a failure. A map that is not playable yet is still saved and only gets a
// different message.
void cSaveMapMenu::ShowSaveResult(int16_t status) {
  if (status != 0) {
    cMessageBoxMenu::GetInstance()->Show(editor::Text("[SCENARIO_NOT_SAVED]"), editor::Text("[SAVEFAILED]"), nullptr,
                                         editor::Text("[OKAY]"), nullptr);
    return;
  }
  const bool valid = cEditorScenarioData::GetInstance()->IsPlayable();
  cMessageBoxMenu::GetInstance()->Show(editor::Text("[SCENARIO_SAVED]"),
                                       editor::Text(valid ? "[VALIDHELP]" : "[INVALIDHELP]"), nullptr,
                                       editor::Text("[OKAY]"), nullptr);
}

// Writes the scenario file alone, without the scene or the other files. The scenario's folder must
// already exist, as it is not made here, and a failed write removes the scratch file and leaves
// the target untouched.
int16_t cSaveMapMenu::WriteScenarioFile(const char* name) {
  const std::string scratch = Scratch(".qsc");
  const int16_t status = cScenarioFile::SaveScenario(scratch.c_str());
  const std::string target = editor::Folder(cDirectorySupport::kScenario) + name + "\\" + name + ".qsc";
  SetLevelScenarioName(name);
  if (status != 0) {
    DeleteFile(scratch.c_str());
    return status;
  }
  return PutInPlace(scratch, target) ? 0 : cScenarioFile::kCannotOpen;
}

// Returns true only when every file asked for is in its place; each way out shows the user a
// message.
bool cSaveMapMenu::SaveMap() {
  cSaveMapMenu* screen = GetInstance();
  const std::string name = frontend::WidgetText(screen, "filename_box");
  const std::string current = frontend::WidgetText(cNewMapMenu::GetInstance(), "filename_box");
  if (!cScenarioLoader::IsSafeScenarioStem(name.c_str())) {
    ShowRefusedName();
    return false;
  }
  const std::string user = editor::Folder(cDirectorySupport::kScenario);
  const std::string target = user + name + "\\";
  const std::string catalogued = user + CatalogueFolder(name.c_str()) + "\\";
  // Without a usable current name the source stays the catalogued folder, so nothing counts as
  // moved.
  std::string source = catalogued;
  std::string currentFolder;
  if (cScenarioLoader::IsSafeScenarioStem(current.c_str())) {
    currentFolder = CatalogueFolder(current.c_str());
    // A folder found among the game's scenarios is used ahead of a user folder of the same name.
    source = GameFolderHas(currentFolder) ? "Scenario\\" + currentFolder + "\\" : user + currentFolder + "\\";
  }
  const bool moving = strcasecmp(source.c_str(), catalogued.c_str()) != 0;

  // Everything new is written whole before anything old is touched.
  const std::string scratchScene = Scratch(".osc");
  const bool withScene = editor::ValueOf(screen, "check_savescene", 0) != 0;
  int16_t status = cScenarioFile::SaveScenario(Scratch(".qsc").c_str());
  // The scene is written only if it was ticked and the scenario itself was written.
  if (status == 0 && withScene && !cObjectScene::GetInstance()->Save(scratchScene.c_str())) status = -1;
  SetLevelScenarioName(name.c_str());
  if (status != 0) {
    DeleteFile(Scratch(".qsc").c_str());
    DeleteFile(scratchScene.c_str());
    screen->Close();
    ShowSaveResult(status);
    return false;
  }

  cDirectorySupport* folders = cDirectorySupport::GetInstance();
  if (moving) {
    // Emptied first so that files of the replaced map do not mix with the copied ones. This must
    // stay under moving, or a map saved under its own name would delete its own files.
    folders->DeleteFolder(catalogued.c_str());
    CreateDirectoryTree(catalogued.c_str());
    // The old map's files (scripts, game data, texts) come along; its own scenario file and
    // texts do not, as the new name has its own.
    folders->CopyFolder(source.c_str(), catalogued.c_str());
    // Needed besides the catalogued folder, since the catalogue may keep the name under a
    // different one.
    CreateDirectoryTree(target.c_str());
    DeleteFile((target + currentFolder + ".qsc").c_str());
    cScenarioFiles::GetInstance()->DeleteTextHeaders((target + currentFolder).c_str());
  }
  CreateDirectoryTree(target.c_str());
  bool placed = PutInPlace(Scratch(".qsc"), target + name + ".qsc");
  // The scene follows only once the scenario is in place, and a failure of either makes the save
  // fail.
  if (placed && withScene) placed = PutInPlace(scratchScene, target + name + ".osc");

  screen->Close();
  ShowSaveResult(placed ? 0 : cScenarioFile::kCannotOpen);
  cEditorPanel::SetRadioButton("radio_terrain", 1);
  cEditorPanel::SelectPane(cEditorPanel::kTerrain);
  // From now on this is the current name, so the next save under it is no move. After a failure
  // the old name stays, and another try takes its files from the same source.
  if (placed) frontend::SetWidgetText(cNewMapMenu::GetInstance(), "filename_box", name.c_str());
  return placed;
}
