// The framework's start-up and close for the game: text, folders, code page, fonts, sound
// volumes, the random generator, the asset library and the named draw callbacks.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/ilib/TextPtr.h"
#include "Engine/ilib/Util.h"
#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Services/cDice.h"
#include "Framework/Services/cSoundSystem.h"
#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Text/cVorlTexture.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Settings/cSoundSettings.h"
#include "Game/VQRMain/GameDataPath.h"
#include "Game/VQRMain/Globals.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Editor/cLoadMapMenu.h"
#include "Game/FrontEnd/IntroSceneCallback.h"
#include "Game/FrontEnd/cCampaignMenu.h"
#include "Game/FrontEnd/cMapSelection.h"
#include "Game/FrontEnd/cProgressScreen.h"
#include "Game/FrontEnd/cRaceBookMenu.h"
#include "Game/FrontEnd/cScenarioInfoMenu.h"
#include "Game/FrontEnd/callback_credits_menu.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Sound/cMusicPlayer.h"
#include "Platform/win32/Win32MessageBox.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Relative path, so it is looked up from the process's current directory unless AddLibrary
// resolves it otherwise. ReportRequiredFile shows the same string when the library cannot be
// added.
const char* const kAssetLibrary = "Assets\\Assets.xml";

// Pairs a callback's registered name with the function that draws for it. The table below holds
// string literals and free functions, so both pointers stay valid for the whole run.
struct NamedCallback {
  const char* name;
  UserAssetFunction function;
};

// InitVorlSystem walks this table and registers each entry with the asset system under its name. A
// new draw callback needs a row here, and its function must have the UserAssetFunction signature.
const NamedCallback kCallbacks[] = {
    {"strat_preview_mapselect_callback", &strat_preview_mapselect_callback},
    {"strat_preview_loadmap_callback", &strat_preview_loadmap_callback},
    {"strat_preview_mapselect_callbacknew", &strat_preview_mapselect_callbacknew},
    {"strat_preview_sideselect_callback", &strat_preview_sideselect_callback},
    {"strat_preview_scenarioinfomenu_callback", &strat_preview_scenarioinfomenu_callback},
    {"SideSelectionDrawTeams", &SideSelectionDrawTeams},
    {"SideSelectionDrawColors", &SideSelectionDrawColors},
    {"ProgressScreenDrawBar", &ProgressScreenDrawBar},
    {"RaceBookPictureCallback", &RaceBookPictureCallback},
    {"CampaignMapsCallback", &CampaignMapsCallback},
    {"CampaignSelectionCallback", &CampaignSelectionCallback},
    {"IntroSceneCallback", &IntroSceneCallback},
    {"callback_credits_menu", &callback_credits_menu},
    {"DrawCampaignInfoText", &DrawCampaignInfoText},
    {"DrawCampaignMedals", &DrawCampaignMedals},
};

// Returned by value: a pointer taken with GetText from the temporary is good only to the end of
// that full expression. Code that needs the folder for longer must keep the cString in a variable.
cString LanguageFolder() {
  cString name;
  cTextLibrary::GetInstance()->GetLanguageName(name, -1);
  return name;
}

// Copies one line into a field, cut to its size and always terminated.
void CopyLine(const char* from, const char* to, char* field, size_t size) {
  // The range is half open, so the character at "to" is not copied. The size must be at least 1 to
  // leave room for the terminator. For a field of 8 bytes, a line of 10 characters is cut to 7,
  // with the zero at index 7.
  size_t n = static_cast<size_t>(to - from);
  if (n >= size) n = size - 1;
  std::memcpy(field, from, n);
  field[n] = '\0';
}

// The preview texture into the widget's rectangle at the screen's position.
void DrawPreview(cVorlMenu* screen, const char* widgetName, bool fixedSize) {
  if (!screen) return;
  cWindow* widget = screen->FindWidget(widgetName);
  if (!widget) return;
  // Asked for only after the screen and the widget are found, so a call with nowhere to draw never
  // touches the scenario data.
  cVorlTexture* preview = cEditorScenarioData::GetInstance()->GetPreviewTexture();
  if (!preview) return;
  // With fixedSize the preview is always 150 by 150, whatever the widget measures; otherwise it is
  // stretched to the widget.
  const int16_t width = fixedSize ? 150 : widget->m_Width;
  const int16_t height = fixedSize ? 150 : widget->m_Height;
  // The widget's position is relative to its screen, so the two are added: a screen at x 100 with
  // a widget at x 20 draws at x 120.
  preview->DrawAll(static_cast<float>(screen->m_X + widget->m_X), static_cast<float>(screen->m_Y + widget->m_Y), width,
                   height, 0.0f, false);
}

}  // namespace

// Fills the four fields from the first four lines of the file, in the order locale, code page,
// mode, extra. A false return means that the file could not be opened or read. Missing lines are
// no failure: their fields stay empty, and an empty file still returns true.
bool ReadCodePageFile(const char* path, CodePageFile* out) {
  // Cleared before any check, so the caller finds empty strings on failure and in fields that the
  // file does not reach.
  std::memset(out, 0, sizeof(*out));
  cFile file;
  if (!path || !file.Open(path, kFileRead)) return false;
  // Four short lines; anything past this is not read.
  char text[1024];
  // One byte is held back for the terminator written below, so at most 1023 bytes are read.
  const int32_t read = file.Read(text, static_cast<int32_t>(sizeof(text) - 1));
  file.Close();
  if (read < 0) return false;
  text[read] = '\0';
  char* fields[4] = {out->locale, out->codePage, out->mode, out->extra};
  const size_t sizes[4] = {sizeof(out->locale), sizeof(out->codePage), sizeof(out->mode), sizeof(out->extra)};
  const char* p = text;
  // Stops after four lines or at the terminator, whichever comes first. A blank line still uses up
  // its field.
  for (int i = 0; i < 4 && *p; ++i) {
    const char* end = p;
    while (*end && *end != '\n' && *end != '\r') ++end;
    CopyLine(p, end, fields[i], sizes[i]);
    p = end;
    // Takes \r\n, a lone \r or a lone \n as one line end. For "1252\r\n0" the first field gets
    // "1252", both end characters are skipped, and the next line starts at "0".
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
  }
  return true;
}

// Writes the failure to the start-up log, then shows it in a message box that holds the caller
// until it is dismissed. A null name is reported as empty text. It does not end the program:
// InitVorlSystem returns false afterwards.
void ORVMain::ReportRequiredFile(const char* file) {
  StartupLogLine("   ERROR: a required file is missing or unreadable: %s", file ? file : "");
  // In plain words of its own: the text library may be the file that is missing.
  std::string text = "Quelmarch cannot start: a file it needs is missing or cannot be read.\n\n";
  text += file ? file : "";
  MessageBoxA(nullptr, text.c_str(), "Quelmarch Error", MB_OK | MB_ICONERROR);
}

// Brings the services up in sequence and returns false as soon as the main text file or the asset
// library fails, with the user already told. The steps after the failing one are not run, and
// those before it are not undone here.
bool ORVMain::InitVorlSystem() {
  StartupLogLine("   ORVMain::InitVorlSystem Opening Vorl");
  if (g_Vorl) g_Vorl->Open();

  StartupLogLine("   ORVMain::InitVorlSystem Opening Text System");
  cTextLibrary* text = cTextLibrary::GetInstance();

  StartupLogLine("   ORVMain::InitVorlSystem Opening Directory Support");
  cDirectorySupport::GetInstance()->CreateFolders(true);
  cString codePagePath;
  codePagePath.Format("%s\\CODEPAGE.RES", LanguageFolder().GetText() ? LanguageFolder().GetText() : "");
  CodePageFile codePage;
  // The code page is optional: without a readable file, set_code_page is not called. It is set
  // before the text files are loaded.
  if (Util::file_exists(codePagePath.GetText()) && ReadCodePageFile(codePagePath.GetText(), &codePage)) {
    // The numbers are read as decimal, and an empty or non-numeric field gives 0.
    set_code_page(codePage.locale, static_cast<unsigned>(std::strtoul(codePage.codePage, nullptr, 10)),
                  static_cast<int>(std::strtol(codePage.mode, nullptr, 10)), codePage.extra);
  }

  StartupLogLine("   ORVMain::InitVorlSystem Adding text files");
  // The game's own texts are needed for every screen; the tutorials' only in a tutorial.
  const cString language = LanguageFolder();
  const char* folder = language.GetText() ? language.GetText() : "";
  cString textFile;
  textFile.Format("%s\\%s", folder, "VQRText.xml");
  if (!text->LoadFile(textFile)) {
    ReportRequiredFile(textFile.GetText());
    return false;
  }
  // A failure here is only logged, and start-up goes on to the next file.
  for (const char* optional : {"Tutorial Text Human.xml", "Tutorial Text Demon.xml"}) {
    textFile.Format("%s\\%s", folder, optional);
    if (!text->LoadFile(textFile)) StartupLogLine("   skipped, missing or unreadable: %s", textFile.GetText());
  }

  StartupLogLine("   ORVMain::InitVorlSystem Opening Font System");
  cString fontIni;
  fontIni.Format("%s\\Font.ini", LanguageFolder().GetText() ? LanguageFolder().GetText() : "");
  cFontSystem::GetInstance()->Load(fontIni.GetText());

  StartupLogLine("   ORVMain::InitVorlSystem Opening Sound System");
  cSoundSystem* sound = cSoundSystem::GetInstance();
  // Full volume first, then the stored settings replace it below once they are loaded.
  sound->SetEffectsVolume(1.0f);
  sound->SetMusicVolume(1.0f);
  sound->SetVoiceVolume(1.0f);
  cSoundSettings* volumes = cSoundSettings::GetInstance();
  volumes->Load();
  // The settings hold volumes on a scale where 255 is full, while the sound system takes 1.0 as
  // full: 51 becomes 0.2.
  sound->SetMusicVolume(static_cast<float>(volumes->GetMusicVolume()) / 255.0f);
  sound->SetEffectsVolume(static_cast<float>(volumes->GetSoundVolume()) / 255.0f);
  sound->SetVoiceVolume(static_cast<float>(volumes->GetVoiceVolume()) / 255.0f);

  StartupLogLine("   ORVMain::InitVorlSystem Opening RNG");
  // The seed is the system's millisecond counter, so the random sequence differs from one start to
  // another.
  cDice::GetInstance()->Seed(timeGetTime());

  StartupLogLine("   ORVMain::InitVorlSystem Opening Asset System");
  cVorlAssetSystem::Open();
  StartupLogLine("   ORVMain::InitVorlSystem Adding Asset Library");
  if (!cVorlAssetSystem::AddLibrary(kAssetLibrary)) {
    ReportRequiredFile(kAssetLibrary);
    return false;
  }
  StartupLogLine("   ORVMain::InitVorlSystem Resolving Asset System");
  // Comes after AddLibrary, so that the library's contents are there to be resolved.
  cVorlAssetSystem::Resolve();

  StartupLogLine("   ORVMain::InitVorlSystem Adding user-defined callbacks");
  cVorlAssetSystem* assets = cVorlAssetSystem::GetInstance();
  for (const NamedCallback& callback : kCallbacks) assets->RegisterUserFunction(callback.name, callback.function);

  StartupLogLine("   ORVMain::InitVorlSystem exit");
  return true;
}

// Takes down what InitVorlSystem brought up, along with the multiplayer objects, and closes the
// framework last.
void ORVMain::CloseVorlSystem() {
  // The music worker may be loading a track asset: it ends before the assets go.
  if (cMusicPlayer* music = MusicPlayer()) music->Shutdown();
  cVorlAssetSystem::DestroyInstance();
  cDice::DestroyInstance();
  // The session manager closes its session and the peer wrapper with it.
  cScenarioTransfer::DestroyInstance();
  cMultiplayerManager::DestroyInstance();
  cDirectPlayPeer::DestroyInstance();
  // Asks for an existing instance first, so that closing does not go through GetInstance when
  // there is none.
  if (cSoundSystem::HasInstance()) cSoundSystem::GetInstance()->Shutdown();
  cFontSystem::DestroyInstance();
  cTextLibrary::Destroy();
  // Close is called only on a framework that is marked as opened.
  if (g_Vorl && g_Vorl->m_Opened) g_Vorl->Close();
}

// --- Strategic-map previews -----------------------------------------------------------------

void strat_preview_mapselect_callback(int32_t, UserDrawRecord*) {
  // DrawPreview accepts a null screen, so the callback may run while the map selection is not
  // there.
  DrawPreview(cMapSelection::GetScreen(), "icon_preview", true);
}

void strat_preview_loadmap_callback(int32_t, UserDrawRecord*) {
  // Only over data that exist: this callback does not make them.
  if (!cEditorScenarioData::HasInstance()) return;
  DrawPreview(cLoadMapMenu::GetScreen(), "icon_thumbnail", true);
}

void strat_preview_mapselect_callbacknew(int32_t, UserDrawRecord*) {
  // Checked here as well as in DrawPreview, because FindWidget is called on the screen first.
  cVorlMenu* screen = cMapSelection::GetScreen();
  if (!screen) return;
  // A widget of that name that is no list box has no selection.
  cListBox* maps = dynamic_cast<cListBox*>(screen->FindWidget("list_maps"));
  // A negative selection means that no map is chosen, and then nothing is drawn.
  if (!maps || maps->GetSelection() < 0) return;
  DrawPreview(screen, "icon_preview", false);
}

void strat_preview_sideselect_callback(int32_t, UserDrawRecord*) {
  DrawPreview(cSideSelection::GetScreen(), "icon_preview", false);
}

void strat_preview_scenarioinfomenu_callback(int32_t, UserDrawRecord*) {
  DrawPreview(cScenarioInfoMenu::GetScreen(), "icon_preview", false);
}
