/*
 * Collects the name, size and optional files of a new map and builds the map from them. The
 * screens for choosing files answer through callbacks, which store a choice only when it was
 * confirmed and then bring this screen back. A click on create checks the name, refuses or asks
 * where it is already taken, and ends in CreateMap. That prepares the folder, loads the editor
 * without a file while this screen is still open, then fills in the fresh scenario record and
 * imports the height and colour maps last.
 */
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/Editor/cNewMapMenu.h"

#include <cstdio>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cLevelEditorMenu.h"
#include "Game/Editor/cSaveMapMenu.h"
#include "Game/Editor/cSelectCustomDataMenu.h"
#include "Game/Editor/cSelectHeightColorMapMenu.h"
#include "Game/Editor/cSidesUsedPane.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/OptionsWidgets.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cParchmentBackdrop.h"
#include "Game/FrontEnd/cProgressScreen.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32File.h"

namespace {

enum : int32_t {
  kNewMapCancel = 0,
  kCreate = 1,
  kName = 10,
  kCustom = 13,
  kHeight = 14,
  kColour = 15,
  kWide = 20,
  kHigh = 21
};

// Sixteen characters hold any int16_t, the longest being "-32768" with its terminator.
void ShowSize(cVorlMenu* menu, const char* name, int16_t size) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", size);
  frontend::SetWidgetText(menu, name, text);
}

// The unused parameter lets this serve as the answer callback of the message box; its default lets
// OnOverwriteAnswer call it with nothing.
void FocusName(bool = false) {
  if (cNewMapMenu::HasInstance()) frontend::BeginEdit(cNewMapMenu::GetInstance()->FindWidget("filename_box"));
}

// The answer callback carries only a yes or no, so the name is read from the box again.
void CreateTyped() {
  cNewMapMenu* screen = cNewMapMenu::GetInstance();
  screen->CreateMap(frontend::WidgetText(screen, "filename_box"));
}

void OnOverwriteAnswer(bool yes) {
  if (yes)
    CreateTyped();
  else
    FocusName();
}

// A cancelled choice keeps the earlier file and its text. The screen is shown either way, because
// OnClick hid it before opening the chooser.
void OnCustomChosen(bool confirmed, cString file) {
  cNewMapMenu* screen = cNewMapMenu::GetInstance();
  if (confirmed) {
    screen->m_customFile = file.GetText() ? file.GetText() : "";
    frontend::SetWidgetText(screen, "str_customfile", screen->m_customFile.c_str());
  }
  // The plain Show is meant here: the overload with a backdrop argument would set both sizes back
  // to 100.
  screen->Show();
}

// The scheme is kept together with the height file, as CreateMap hands both to ImportMaps.
void OnHeightChosen(bool confirmed, cString file, int16_t scheme) {
  cNewMapMenu* screen = cNewMapMenu::GetInstance();
  if (confirmed) {
    screen->m_heightFile = file.GetText() ? file.GetText() : "";
    screen->m_scheme = scheme;
    frontend::SetWidgetText(screen, "str_heightfile", screen->m_heightFile.c_str());
  }
  screen->Show();
}

// The scheme that comes with a colour file is ignored, so it cannot replace the one chosen with
// the height map.
void OnColourChosen(bool confirmed, cString file, int16_t) {
  cNewMapMenu* screen = cNewMapMenu::GetInstance();
  if (confirmed) {
    screen->m_colorFile = file.GetText() ? file.GetText() : "";
    frontend::SetWidgetText(screen, "str_colorfile", screen->m_colorFile.c_str());
  }
  screen->Show();
}

void RefreshMiniMap() {
  StratMap* map = StratMap::GetInstance();
  map->Reinitialize();
  map->Tick();
}

}  // namespace

// Gives null both when the screen does not exist and when it exists but is closed.
cNewMapMenu* cNewMapMenu::GetOpenInstance() {
  cNewMapMenu* screen = Singleton<cNewMapMenu>::Peek();
  return screen && screen->m_Open ? screen : nullptr;
}

cNewMapMenu::cNewMapMenu() { Load("Assets\\Screens\\NewMapMenu.xml"); }

// Rounds down to a whole step: position 37 makes 137, loses the remainder 12 and gives 125, while
// position 0 gives 100.
int16_t cNewMapMenu::SizeOf(int32_t position) {
  const int32_t size = position + kSmallest;
  return static_cast<int16_t>(size - size % kSizeStep);
}

// Each file field holds either the placeholder text that OnOpen stored or a chosen name, so
// comparing with the same text tells them apart.
bool cNewMapMenu::HasCustomData() const { return m_customFile != editor::Text("[DEFAULT]"); }
bool cNewMapMenu::HasHeightMap() const { return m_heightFile != editor::Text("[NONE]"); }
bool cNewMapMenu::HasColorMap() const { return m_colorFile != editor::Text("[NONE]"); }

void cNewMapMenu::Show(bool backdrop) {
  m_width = m_height = kSmallest;
  m_backdrop = backdrop;
  if (backdrop) cParchmentBackdrop::GetInstance()->Show();
  Open(-1, -1);
}

// Puts the form in its starting state: 100 by 100, an empty name, no files chosen and scheme 0.
int16_t cNewMapMenu::OnOpen() {
  m_catalogue.clear();
  cScenarioFiles::GetInstance()->Scan(&m_catalogue);
  // The same state OnEdit gives the button for an empty name.
  frontend::SetWidgetState(this, "butt_create", true, false, 3);
  m_width = m_height = kSmallest;
  ShowSize(this, "string_width", m_width);
  ShowSize(this, "string_height", m_height);
  for (const char* name : {"scroll_x", "scroll_y"})
    if (cScrollbar* bar = FindScrollbar(this, name)) {
      // Position 0 stands for the smallest size, which matches the 100 shown just above.
      bar->SetValue(0);
      bar->SetPage(10);
    }
  frontend::SetWidgetText(this, "filename_box", "");
  frontend::BeginEdit(FindWidget("filename_box"));
  m_customFile = editor::Text("[DEFAULT]");
  m_heightFile = m_colorFile = editor::Text("[NONE]");
  frontend::SetWidgetText(this, "str_customfile", m_customFile.c_str());
  frontend::SetWidgetText(this, "str_heightfile", m_heightFile.c_str());
  frontend::SetWidgetText(this, "str_colorfile", m_colorFile.c_str());
  m_scheme = 0;
  return 0;
}

// The position is read from the bar itself, not from the value passed in. The text shows the
// rounded size, so position 60 shows 150.
int16_t cNewMapMenu::OnScroll(int32_t source, int32_t) {
  if (source == kWide) {
    m_width = SizeOf(ScrollPosition(this, "scroll_x", 0));
    ShowSize(this, "string_width", m_width);
  } else if (source == kHigh) {
    m_height = SizeOf(ScrollPosition(this, "scroll_y", 0));
    ShowSize(this, "string_height", m_height);
  }
  return 1;
}

// Only an empty name holds the button back here; whether the name is usable is tested on the
// click.
int16_t cNewMapMenu::OnEdit(int32_t source, int32_t) {
  if (source == kName) {
    const bool named = frontend::WidgetText(this, "filename_box")[0] != 0;
    frontend::SetWidgetState(this, "butt_create", true, named, named ? 0 : 3);
  }
  return 1;
}

// Escape (27) acts as a click on cancel.
int16_t cNewMapMenu::OnKey(int16_t code) {
  if (code == 27) OnClick(kNewMapCancel, 0, 0);
  return 1;
}

int16_t cNewMapMenu::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kNewMapCancel: {
      // Copied first because Close clears m_backdrop, and the editor menu has to open with the
      // same backdrop setting.
      const bool backdrop = m_backdrop;
      Close();
      if (cLevelEditorMenu* menu = cLevelEditorMenu::GetInstance()) menu->Show(backdrop);
      break;
    }
    case kCreate: {
      const char* name = frontend::WidgetText(this, "filename_box");
      // Tested before anything else, since the name becomes part of a folder path.
      if (!cScenarioLoader::IsSafeScenarioStem(name)) {
        cMessageBoxMenu::GetInstance()->Show(editor::Text("[NEWMAP]"), editor::Text("[BADMAPNAME]"), &FocusName,
                                             editor::Text("[OKAY]"), nullptr);
        break;
      }
      const int found = cScenarioFiles::GetInstance()->Classify(name);
      // An unknown name is created at once, one of the game's own is refused, and any other known
      // name needs a yes first.
      if (found == cScenarioFiles::kUnknown) {
        CreateMap(name);
      } else if (found == cScenarioFiles::kGameTitle || found == cScenarioFiles::kGameFile) {
        cMessageBoxMenu::GetInstance()->Show(editor::Text("[NEWMAP]"), editor::Text("[CANNOTOVERWRITE]"), &FocusName,
                                             editor::Text("[OKAY]"), nullptr);
      } else {
        cYesNoMenu::GetInstance()->Ask(editor::Text("[NEWMAP]"), editor::Text("[OVERWRITE]"), &OnOverwriteAnswer,
                                       editor::Text("[YES]"), editor::Text("[NO]"), 0);
      }
      break;
    }
    case kCustom:
      // Hidden, not closed, so the backdrop stays up until the chooser's callback shows the screen
      // again.
      Hide();
      cSelectCustomDataMenu::GetInstance()->Show(&OnCustomChosen, m_customFile.c_str());
      break;
    case kHeight:
      Hide();
      cSelectHeightColorMapMenu::GetInstance()->Show(&OnHeightChosen, true, m_heightFile.c_str(), m_scheme);
      break;
    case kColour:
      Hide();
      cSelectHeightColorMapMenu::GetInstance()->Show(&OnColourChosen, false, m_colorFile.c_str(), 0);
      break;
    default: break;
  }
  return 1;
}

void cNewMapMenu::CreateMap(const char* typed) {
  const std::string name = typed ? typed : "";
  // Nothing is deleted or made for a name that would leave its folder.
  if (!cScenarioLoader::IsSafeScenarioStem(name.c_str())) return;
  frontend::SetWidgetText(cSaveMapMenu::GetInstance(), "filename_box", name.c_str());
  // The old scenario goes before the folder is made; the other way round, the new folder could be
  // deleted with it.
  cScenarioFiles::GetInstance()->DeleteScenario(name.c_str());
  const std::string folder = editor::Folder(cDirectorySupport::kScenario) + name + "\\";
  CreateDirectoryTree(folder.c_str());
  if (HasCustomData() && cScenarioLoader::IsSafeScenarioStem(m_customFile.c_str())) {
    const std::string custom = editor::Folder(cDirectorySupport::kCustomGameData) + m_customFile;
    // The copy is named GameData.xml whatever the chosen file is called, and FALSE lets it replace
    // an existing one.
    CopyFile(custom.c_str(), (folder + "GameData.xml").c_str(), FALSE);
  }

  if (cMainMenu::HasInstance()) cMainMenu::GetInstance()->Close();
  ORVMain* app = ORVMain::GetInstance();
  app->CloseEditor();
  // The screen is still open: the map system takes its size for the map without a file.
  if (app->LoadEditor("") != 0) {
    Close();
    return;
  }
  // Set after the load, which was given an empty name.
  SetLevelScenarioName(name.c_str());
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  // A new map has the two sides a game needs at least, whatever the fresh record holds.
  for (int16_t side = 0; side < cScenarioData::kSideSlots; ++side)
    if (side >= 2)
      data->DeleteSide(side);
    else if (!data->GetSide(side))
      data->CreateSide(side);
  cSaveMapMenu::SetEditedName(name.c_str());
  Close();
  if (cSidesUsedPane::HasInstance()) cSidesUsedPane::GetInstance()->Refresh();

  // A map is imported only if one was chosen and its name may be joined to the folder path.
  const bool height = HasHeightMap() && cScenarioLoader::IsSafeScenarioStem(m_heightFile.c_str());
  const bool colour = HasColorMap() && cScenarioLoader::IsSafeScenarioStem(m_colorFile.c_str());
  if (!height && !colour) return RefreshMiniMap();
  cProgressScreen* progress = cProgressScreen::GetInstance();
  if (progress) {
    progress->Open(100);
    progress->SetProgress(100);
    progress->SetText("[IMPORTMAPINFO]");
  }
  if (g_Vorl && g_Vorl->m_Opened) g_Vorl->xMain();
  const std::string heightPath = editor::Folder(cDirectorySupport::kHeightMaps) + m_heightFile;
  const std::string colourPath = editor::Folder(cDirectorySupport::kColorMaps) + m_colorFile;
  // A null path stands for a map that was not chosen; at least one of the two is set here.
  cMapSystem::GetInstance()->ImportMaps(height ? heightPath.c_str() : nullptr, colour ? colourPath.c_str() : nullptr,
                                        m_scheme);
  if (progress) progress->Close();
  RefreshMiniMap();
}

// Clearing the flag keeps a second Close from closing the backdrop again.
int16_t cNewMapMenu::Close() {
  if (m_backdrop) {
    if (cParchmentBackdrop::HasInstance()) cParchmentBackdrop::GetInstance()->Close();
    m_backdrop = false;
  }
  return cVorlMenu::Close();
}
