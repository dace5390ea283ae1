/*
 * Lets the player choose a map and its rules, then hosts a session and opens the side selection.
 * The catalogue becomes m_Entries, whose order matches the list lines; the timer reads the map
 * details one by one. Choosing a map fills the rule widgets from its scenario info, BuildSetup
 * gathers them into a GameSetup and ApplySetup writes such a set-up back. The scenario info is one
 * shared object that each ReadScenarioInfo overwrites, so it must be returned to the selected map
 * after another has been read.
 */
#include "Game/FrontEnd/cMapSelection.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFont.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Framework/Widgets/cCheckBox.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cUserDrawListBox.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/RuleHelp.h"
#include "Game/FrontEnd/SideRow.h"
#include "Game/FrontEnd/cMainMenu.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Map/FileChecksum.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/VQRMain/ORVMain.h"
#include "Game/Rules/cVictoryConditions.h"

namespace {

// The order is used by index: DrawRow takes entry 0 for the selected line's name and entry 1 for
// other names and the details.
const char* const kSelectionFontTags[3] = {"font_system_hi", "font_system", "font_small"};

template <class W>
W* Find(cVorlMenu* menu, const char* name) {
  return dynamic_cast<W*>(menu->FindWidget(name));
}

// Folder names are appended to this text directly, so it has to end in its own separator.
std::string UserScenarioFolder() { return cDirectorySupport::FolderText(cDirectorySupport::kScenario); }

// "%d x %d" and the like: numbers only, formatted here, never a text from the data as a format.
void SetSizeText(cVorlMenu* menu, const char* widget, int width, int height) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d x %d", width, height);
  frontend::SetWidgetText(menu, widget, text);
}

void SetPlayersText(cVorlMenu* menu, int players) {
  frontend::SetWidgetText(menu, "str_players", frontend::FormatNumber("[MAXPLAYERSN]", players).c_str());
}

// A negative remembered entry means that nothing was chosen yet. The fallback also applies when
// the list refuses the remembered entry, for example because the new map offers fewer ages.
void SelectOr(cDropList* drop, int16_t remembered, int16_t fallback) {
  if (!drop) return;
  if (remembered < 0 || !drop->SetSelection(remembered)) drop->SetSelection(fallback);
}

}  // namespace

cMapSelection::cMapSelection() : cVorlMenu("Assets\\Screens\\MapSelection.xml") {}

// Gives null while the screen is closed, even if the object exists.
cVorlMenu* cMapSelection::GetScreen() { return HasInstance() && GetInstance()->m_Open ? GetInstance() : nullptr; }

// Puts the selected map's data back into the shared scenario info; it does nothing without an
// instance or while the screen is closed.
void cMapSelection::RebuildPreview() {
  if (HasInstance()) GetInstance()->RereadSelectedMapInfo();
}

void cMapSelection::ApplyRules() {
  if (HasInstance()) GetInstance()->ApplyRulesToScenario();
}

int16_t cMapSelection::Save(cFile& stream, const StoredContext& at) { return GetInstance()->SaveSetup(stream, at); }
int16_t cMapSelection::Load(cFile& stream, const StoredContext& at) { return GetInstance()->LoadSetup(stream, at); }

// The mode, protocol and session size are kept here until Continue hosts the session with them.
void cMapSelection::OpenScreen(int singlePlayer, int protocol, int sessionSize) {
  cMapSelection* screen = GetInstance();
  screen->m_SinglePlayer = singlePlayer ? 1 : 0;
  screen->m_Protocol = int16_t(protocol);
  screen->m_SessionSize = int16_t(sessionSize);
  screen->Open(-1, -1);
}

int16_t cMapSelection::Close() {
  // Continuing hides the screen under the side selection, and the game's start closes it from
  // there: shown again, it is seen when the next game is chosen.
  Show();
  return cVorlMenu::Close();
}

void cMapSelection::HideLobbyWidgets() {
  for (const char* name : {"icon_chat", "str_chat", "scroll_chat", "chat_box", "list_chat", "icon_players",
                           "str_currentplayers", "scroll_players", "list_players"})
    frontend::SetWidgetState(this, name, false, false, 3);
}

// Null when there is no list, or no line is selected; callers use this as the test for a chosen
// map.
const char* cMapSelection::SelectedLineText() {
  cListBox* list = Find<cListBox>(this, "list_maps");
  if (!list || list->GetSelection() < 0) return nullptr;
  return list->LineText(list->GetSelection());
}

// The entries are emptied before FillMapList, which builds them only when there are none. The draw
// function is set before the lines are added, and the rule widgets are filled last because they
// depend on the selected map.
int16_t cMapSelection::OnOpen() {
  for (int i = 0; i < 3; ++i) m_Fonts[i] = FindFontAsset(kSelectionFontTags[i]);
  m_Timer = true;
  m_SortKey = kSortByName;
  m_Entries.clear();
  // The box starts ticked to agree with the full list that FillMapList(true) makes below.
  if (cCheckBox* box = Find<cCheckBox>(this, "check_defaultrules")) box->m_Value = 1;
  m_Catalogue.clear();
  cScenarioFiles::GetInstance()->Scan(&m_Catalogue);
  if (cUserDrawListBox* list = Find<cUserDrawListBox>(this, "list_maps")) list->m_DrawFunction = &DrawRow;
  FillMapList(true);
  if (cListBox* chat = Find<cListBox>(this, "list_chat")) chat->Clear();
  HideLobbyWidgets();
  const cGameSettings* settings = cGameSettings::GetInstance();
  m_HiddenMap = settings->GetPlayerHiddenMap();
  m_FogOfWar = settings->GetPlayerFogOfWar();
  m_AIResigns = settings->GetPlayerAIResigns();
  ShowSelectedMap();
  GameSetup setup;
  // The same build and apply follow each choice in the map list, so opening the screen and
  // choosing a map leave the widgets in the same state.
  BuildSetup(&setup);
  ApplySetup(setup);
  return 0;
}

// Reads one map through the shared scenario info and so replaces the selected map's data there;
// OnTimer reads that back afterwards. On failure the sizes and the player count stay 0 and the
// function returns false.
bool cMapSelection::ReadMapEntryInfo(MapListEntry* entry) {
  entry->width = entry->height = entry->players = 0;
  const std::string path = ScenarioPathFromFolder(TextOf(entry->folder));
  if (path.empty() || cScenarioLoader::GetInstance()->ReadScenarioInfo(path.c_str()) != 0) return false;
  const cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  entry->width = info->m_mapWidth;
  entry->height = info->m_mapHeight;
  entry->players = info->m_sideCount;
  entry->playable = info->m_playable != 0;
  entry->sizeClass = MapSizeClass(entry->width, entry->height);
  return true;
}

void cMapSelection::FillMapList(bool withOwnGameData) {
  if (cListBox* list = Find<cListBox>(this, "list_maps")) list->Clear();
  if (m_Entries.empty()) {
    for (const auto& item : m_Catalogue) {
      const std::string& folder = item.second;
      if (!withOwnGameData && (cFile::Opens((UserScenarioFolder() + folder + "\\GameData.xml").c_str()) ||
                               cFile::Opens(("Scenario\\" + folder + "\\GameData.xml").c_str())))
        continue;
      MapListEntry entry;
      entry.folder.Assign(folder.c_str());
      entry.name.Assign(item.first.c_str());
      // The test holds until one map has been read: if the first two of the catalogue fail, both
      // are left out and the third becomes the first entry. Later maps go in unread.
      if (m_Entries.empty()) {
        // The first entry is read at once and listed only when it reads; the timer reads the rest.
        if (!ReadMapEntryInfo(&entry)) continue;
        entry.info = MapListEntry::kRead;
      }
      m_Entries.push_back(entry);
    }
  }
  SortAndFill();
}

// Sorts the entries and adds the lines in that same order. DrawRow uses the line number as an
// index into m_Entries, so the two must not be changed apart from each other.
void cMapSelection::SortAndFill() {
  SortMapList(&m_Entries, m_SortKey);
  cListBox* list = Find<cListBox>(this, "list_maps");
  if (!list) return;
  list->Clear();
  for (const MapListEntry& entry : m_Entries) list->AddLine(TextOf(entry.name));
  if (list->GetLineCount() == 0) return;
  // A line remembered from a longer list falls back to the first: 12 in a list of 10 becomes 0.
  if (m_RememberedLine >= list->GetLineCount() || m_RememberedLine < 0) m_RememberedLine = 0;
  list->SetSelection(m_RememberedLine, true, false);
}

// Reads at most one unread map on each call, so a long catalogue does not hold up the screen. A
// map that fails is marked unreadable and not tried again. The list keeps its order meanwhile; a
// click on a sort button sorts with what has been read by then.
int16_t cMapSelection::OnTimer(uint32_t time) {
  for (MapListEntry& entry : m_Entries) {
    if (entry.info != MapListEntry::kNotRead) continue;
    entry.info = ReadMapEntryInfo(&entry) ? MapListEntry::kRead : MapListEntry::kUnreadable;
    // The scenario info now holds this entry's map: the selected map's is read back for its preview.
    RereadSelectedMapInfo();
    break;
  }
  return cVorlMenu::OnTimer(time);
}

// The list calls this for each row without an object, so the screen is fetched here. The line is
// checked against m_Entries because the list and the entries are separate containers.
void cMapSelection::DrawRow(int16_t x, int16_t y, int16_t line, bool selected) {
  if (!HasInstance()) return;
  cMapSelection* self = GetInstance();
  if (line < 0 || size_t(line) >= self->m_Entries.size()) return;
  const MapListEntry& entry = self->m_Entries[size_t(line)];
  const cAssetFont* font = self->m_Fonts[selected ? 0 : 1];
  if (font && font->m_Font) font->m_Font->DrawText(x, y, TextOf(entry.name), 255, -1, -1, -1);
  // A row whose map is unread or unreadable shows its name alone.
  if (entry.info != MapListEntry::kRead) return;
  if (!entry.playable) {
    const cAssetFont* small = self->m_Fonts[1];
    if (small && small->m_Font) small->m_Font->DrawText(x + 220, y, frontend::Text("[TXT_NOTVALID]"), 255, -1, -1, -1);
    return;
  }
  cAsset* icon = cVorlAssetSystem::HasInstance() ? cVorlAssetSystem::GetInstance()->FindAsset("img_mapsize") : nullptr;
  cGraphicAsset* graphic = icon && icon->IsGraphic() ? static_cast<cGraphicAsset*>(icon) : nullptr;
  // Class 0 draws one icon and class 2 draws three, at x + 220, x + 228 and x + 236. Without the
  // graphic the loop does not run and the texts keep their places.
  for (int i = 0; graphic && i <= entry.sizeClass; ++i)
    graphic->Draw(x + 220 + 8 * i, y, 0, graphic->GetWidth(), graphic->GetHeight());
  const cAssetFont* small = self->m_Fonts[1];
  if (!small || !small->m_Font) return;
  char text[64];
  std::snprintf(text, sizeof(text), "%d x %d", int(entry.width), int(entry.height));
  // The size starts after the icons: for class 2 that is x + 238 + 24, so x + 262.
  small->m_Font->DrawText(x + 238 + 8 * (entry.sizeClass + 1), y + 1, text, 255, -1, -1, -1);
  // The text library's word goes in as an argument, never as the format.
  std::snprintf(text, sizeof(text), "%d %s", int(entry.players), frontend::Text("[PLAYERS]"));
  small->m_Font->DrawText(x + 420, y, text, 255, -1, -1, -1);
}

// Refills the lists that do not need the map's scenario info. The victory list is just emptied
// here, as its entries depend on the map's own type and ShowSelectedMap adds them.
void cMapSelection::FillRuleLists() {
  if (cDropList* drop = Find<cDropList>(this, "drop_victory")) drop->Clear();
  if (cDropList* drop = Find<cDropList>(this, "drop_age")) {
    drop->Clear();
    const char* line = SelectedLineText();
    cString dataPath("");
    if (line) GetScenarioGameDataPath(dataPath, cScenarioFiles::GetInstance()->GetPath(line));
    cAgeManager* ages = cAgeManager::GetInstance();
    // Ages can come from a map's own game data, so they are loaded again when the path differs
    // from the one they came from, or when there are none yet.
    if (ages->GetAgeCount() == 0 || ages->m_sourcePath.Compare(TextOf(dataPath), false) != 0)
      ages->Reload(TextOf(dataPath));
    for (int i = 0; i < ages->GetAgeCount(); ++i)
      if (const AgeDefinition* age = ages->Get(i)) drop->AddItem(frontend::Text(age->text));
    // This last entry's index equals the number of ages: with five ages they are entries 0 to 4
    // and all ages is 5, which is also the default.
    drop->AddItem(frontend::Text("[ALLAGES]"));
    SelectOr(drop, m_RememberedAge, int16_t(drop->GetItemCount() - 1));
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_resource")) {
    drop->Clear();
    for (const char* tag : {"[LOW]", "[MEDIUM]", "[HIGH]"}) drop->AddItem(frontend::Text(tag));
    SelectOr(drop, m_RememberedResource, 1);
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_point")) {
    drop->Clear();
    for (const char* text : {"5000", "10000", "15000", "20000"}) drop->AddItem(text);
    // Entry 1 is 10000 points. The list stays hidden until ShowVictoryOptions finds a victory type
    // that uses it.
    SelectOr(drop, m_RememberedPoints, 1);
    drop->m_Visible = false;
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_time")) {
    drop->Clear();
    for (const char* text : {"10 Min", "20 Min", "30 Min", "40 Min", "50 Min", "60 Min"}) drop->AddItem(text);
    // Entry 2, 30 minutes, is the default when nothing is remembered.
    SelectOr(drop, m_RememberedTime, 2);
    drop->m_Visible = false;
  }
}

// Entry 0 stands for the map's own type and any other selection for 0, annihilation. On a map of
// type 3, entry 0 gives 3 and entry 1 gives 0. Without the list the map's type holds.
int cMapSelection::ChosenVictoryType() {
  cDropList* drop = Find<cDropList>(this, "drop_victory");
  if (!drop) return m_ScenarioVictory;
  return drop->GetSelection() == 0 ? m_ScenarioVictory : 0;
}

// Fills the whole right side from the selected map. The map counts as not playable until its file
// has been read, so both early returns leave Continue blocked. FillRuleLists runs first because it
// empties the victory list that is filled further down.
void cMapSelection::ShowSelectedMap() {
  m_SelectedPlayable = false;
  FillRuleLists();
  const char* line = SelectedLineText();
  if (!line) {
    frontend::SetWidgetText(this, "str_size", "");
    frontend::SetWidgetText(this, "str_players", "");
    frontend::SetWidgetText(this, "str_name", "");
    frontend::SetEnabled(FindWidget("butt_continue"), false);
    for (const char* name : frontend::kRuleWidgetNames) frontend::SetEnabled(FindWidget(name), false);
    return;
  }
  frontend::SetEnabled(FindWidget("butt_continue"), true);
  const std::string name = line;
  char path[260];
  // Besides testing the file, this read fills the shared scenario info that the rest of the method
  // takes its values from.
  if (!GetScenarioFilePath(name.c_str(), path, sizeof(path)) ||
      cScenarioLoader::GetInstance()->ReadScenarioInfo(path) != 0) {
    // The file went away since the list was made: nothing of it can be chosen.
    frontend::SetEnabled(FindWidget("butt_continue"), false);
    return;
  }
  const cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  // A map without two sides that can start would end in a defeat at once: it is not offered.
  m_SelectedPlayable = info->m_playable != 0;
  if (!m_SelectedPlayable) frontend::SetEnabled(FindWidget("butt_continue"), false);
  ShowHelp(-1);
  SetSizeText(this, "str_size", info->m_mapWidth, info->m_mapHeight);
  // Size, player count and checksum are kept in members because BuildSetup copies them from there
  // and does not read the file again.
  m_MapWidth = info->m_mapWidth;
  m_MapHeight = info->m_mapHeight;
  m_MaxPlayers = info->m_sideCount;
  m_Checksum = static_cast<uint32_t>(GetScenarioChecksum(path));
  SetPlayersText(this, m_MaxPlayers);
  frontend::SetWidgetText(this, "str_name", name.c_str());

  // Types above 3 become 0, which keeps the value a valid index into the four texts of kOwn.
  m_ScenarioVictory = info->m_victoryType <= 3 ? info->m_victoryType : 0;
  if (cDropList* drop = Find<cDropList>(this, "drop_victory")) {
    static const char* const kOwn[4] = {"[ANNIHILATION]", "[KINGOFTHEHILL]", "[DIEDIABLO]", "[DOMINATION]"};
    drop->AddItem(frontend::Text(kOwn[m_ScenarioVictory]));
    // Annihilation is offered as a second entry unless it is already the map's own type, so the
    // list has one or two entries.
    if (m_ScenarioVictory != 0) drop->AddItem(frontend::Text("[ANNIHILATION]"));
    // A remembered entry 1 is kept when this map has two entries; with a single one the selection
    // goes back to 0.
    drop->SetSelection(m_RememberedVictory >= 1 && m_RememberedVictory < drop->GetItemCount() ? m_RememberedVictory
                                                                                              : 0);
    frontend::SetEnabled(drop, !info->m_victoryFixed);
  }
  // Called after the victory entry has been selected, since the chosen type is read from that
  // list.
  ShowVictoryOptions(ChosenVictoryType());
  if (cDropList* drop = Find<cDropList>(this, "drop_age")) {
    // The map's age replaces the entry FillRuleLists selected. An age outside the list means all
    // ages: with six entries, both -1 and 7 select entry 5.
    drop->SetSelection(info->m_age >= 0 && info->m_age < drop->GetItemCount() ? info->m_age
                                                                              : int16_t(drop->GetItemCount() - 1));
    frontend::SetEnabled(drop, !info->m_ageFixed);
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_resource")) {
    // The player's earlier choice goes before the map's value; a map value above 2 has no entry
    // and becomes 1, medium.
    SelectOr(drop, m_RememberedResource, info->m_resourceSetup <= 2 ? info->m_resourceSetup : 1);
    frontend::SetEnabled(drop, !info->m_resourceSetupFixed);
  }
  // Each row ties a check box to its value in the map, its fixed flag and the member that mirrors
  // it. Box and member are set together because BuildSetup reads the boxes, while Continue and
  // ApplyRulesToScenario use the members.
  const struct {
    const char* name;
    uint8_t value, fixed;
    uint8_t* field;
  } boxes[3] = {{"check_hiddenmap", info->m_hiddenMap, info->m_hiddenMapFixed, &m_HiddenMap},
                {"check_fog", info->m_fogOfWar, info->m_fogOfWarFixed, &m_FogOfWar},
                {"check_airesigns", info->m_aiResigns, info->m_aiResignsFixed, &m_AIResigns}};
  for (const auto& b : boxes) {
    *b.field = b.value ? 1 : 0;
    if (cWindow* box = FindWidget(b.name)) {
      box->m_Value = *b.field;
      frontend::SetEnabled(box, !b.fixed);
    }
  }
}

// Type 1 shows the time list and type 3 the points list; other types hide both. The victory list
// shrinks from 250 to 160 to make room when one of them shows.
void cMapSelection::ShowVictoryOptions(int victoryType) {
  cWindow* victory = FindWidget("drop_victory");
  if (victory) victory->SetSize(250, 32);
  const bool time = victoryType == 1, points = victoryType == 3;
  if (victory && (time || points)) victory->SetSize(160, 32);
  for (const char* name : {"drop_time", "str_time"})
    if (cWindow* w = FindWidget(name)) w->m_Visible = time;
  for (const char* name : {"drop_point", "str_point"})
    if (cWindow* w = FindWidget(name)) w->m_Visible = points;
}

// Collects the choices from the widgets and the values ShowSelectedMap kept, without changing the
// screen. The result is put together in a local and copied out at the end.
void cMapSelection::BuildSetup(GameSetup* out) {
  GameSetup s;
  ClearGameSetup(&s);
  // -1 means no limit and no target; it stays unless the map's own type is 1 or 3.
  s.timeLimit = -1;
  s.pointTarget = -1;
  if (cDropList* drop = Find<cDropList>(this, "drop_victory")) {
    s.victoryType = int16_t(drop->GetSelection() == 0 ? m_ScenarioVictory : 0);
    // A rule the map fixes has its list disabled, so a list that takes no input is reported as
    // fixed.
    s.fixed[GameSetup::kFixedVictory] = drop->m_Input ? 0 : 1;
    // The time and the points follow the map's own type, whichever entry is chosen.
    if (m_ScenarioVictory == 1) {
      cDropList* time = Find<cDropList>(this, "drop_time");
      s.timeLimit = TimeLimitFromIndex(time ? time->GetSelection() : -1);
    } else if (m_ScenarioVictory == 3) {
      cDropList* points = Find<cDropList>(this, "drop_point");
      s.pointTarget = PointsFromIndex(points ? points->GetSelection() : -1);
    }
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_age")) {
    s.age = drop->GetSelection();
    s.fixed[GameSetup::kFixedAge] = drop->m_Input ? 0 : 1;
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_resource")) {
    s.resourceSetup = drop->GetSelection();
    s.fixed[GameSetup::kFixedResource] = drop->m_Input ? 0 : 1;
  }
  s.ruleValue = 5;
  s.neutralStrength = 2;
  s.fixed[GameSetup::kFixedRuleValue] = 1;
  s.fixed[GameSetup::kFixedNeutralStrength] = 1;
  const struct {
    const char* name;
    uint8_t* value;
    int fixed;
  } boxes[3] = {{"check_hiddenmap", &s.hiddenMap, GameSetup::kFixedHiddenMap},
                {"check_fog", &s.fogOfWar, GameSetup::kFixedFogOfWar},
                {"check_airesigns", &s.aiResigns, GameSetup::kFixedAIResigns}};
  for (const auto& b : boxes)
    if (cWindow* box = FindWidget(b.name)) {
      *b.value = box->m_Value ? 1 : 0;
      // For the check boxes the disabled state, 3, is what marks a rule as fixed.
      s.fixed[b.fixed] = box->m_State == 3 ? 1 : 0;
    }
  s.ruleFlag1 = s.ruleFlag2 = 1;
  s.fixed[GameSetup::kFixedRuleFlag1] = s.fixed[GameSetup::kFixedRuleFlag2] = 1;
  // Taken from the shared scenario info, which must hold the selected map at this point; this is
  // one reason OnTimer reads that map back.
  s.shareVisibility = cEditorScenarioData::GetInstance()->m_alliedVisionShared;
  if (const char* line = SelectedLineText()) {
    // One byte less than the field is copied, so a long name is cut and the end of the cleared
    // field stays untouched.
    std::strncpy(s.mapName, line, sizeof(s.mapName) - 1);
    // The catalogue's folder of exactly that name, not a folder found by another spelling.
    for (const auto& item : m_Catalogue)
      if (item.first == line) {
        std::strncpy(s.folderName, item.second.c_str(), sizeof(s.folderName) - 1);
        break;
      }
  }
  s.mapHeight = m_MapHeight;
  s.mapWidth = m_MapWidth;
  s.maxPlayers = m_MaxPlayers;
  s.checksum = m_Checksum;
  *out = s;
}

// Writes a set-up into the widgets and the kept map values. The victory entry itself is not
// changed: only whether it can be used comes from the set-up, and the time and points lists follow
// the entry already selected.
void cMapSelection::ApplySetup(const GameSetup& setup) {
  cListBox* list = Find<cListBox>(this, "list_maps");
  const char* line = SelectedLineText();
  // When the set-up names another map than the selected line, that map's scenario info is read
  // before the line is selected.
  if (!line || std::strcmp(line, setup.mapName) != 0) {
    char path[260];
    if (GetScenarioFilePath(setup.mapName, path, sizeof(path))) cScenarioLoader::GetInstance()->ReadScenarioInfo(path);
  }
  if (list) {
    // A map that is not in this list leaves the selection where it was.
    const int16_t found = list->FindLine(setup.mapName);
    if (found >= 0) list->SetSelection(found, true, false);
  }
  SetSizeText(this, "str_size", setup.mapWidth, setup.mapHeight);
  SetPlayersText(this, setup.maxPlayers);
  if (cDropList* drop = Find<cDropList>(this, "drop_victory"))
    frontend::SetEnabled(drop, !setup.fixed[GameSetup::kFixedVictory]);
  ShowVictoryOptions(ChosenVictoryType());
  if (cDropList* drop = Find<cDropList>(this, "drop_time")) drop->SetSelection(TimeIndexFromLimit(setup.timeLimit));
  if (cDropList* drop = Find<cDropList>(this, "drop_point"))
    drop->SetSelection(PointsIndexFromValue(setup.pointTarget));
  if (cDropList* drop = Find<cDropList>(this, "drop_age")) {
    drop->SetSelection(setup.age);
    frontend::SetEnabled(drop, !setup.fixed[GameSetup::kFixedAge]);
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_resource")) {
    drop->SetSelection(setup.resourceSetup);
    frontend::SetEnabled(drop, !setup.fixed[GameSetup::kFixedResource]);
  }
  const struct {
    const char* name;
    uint8_t value;
    int fixed;
  } boxes[3] = {{"check_hiddenmap", setup.hiddenMap, GameSetup::kFixedHiddenMap},
                {"check_fog", setup.fogOfWar, GameSetup::kFixedFogOfWar},
                {"check_airesigns", setup.aiResigns, GameSetup::kFixedAIResigns}};
  for (const auto& b : boxes)
    if (cWindow* box = FindWidget(b.name)) {
      box->m_Value = b.value;
      frontend::SetEnabled(box, !setup.fixed[b.fixed]);
    }
  // Kept so that the next BuildSetup repeats the same map values.
  m_MapHeight = setup.mapHeight;
  m_MapWidth = setup.mapWidth;
  m_MaxPlayers = setup.maxPlayers;
  m_Checksum = setup.checksum;
}

// Copies the chosen rules into the scenario data of the game to come. The check boxes come from
// their members, the lists from the widgets, and the shared vision from the scenario info of the
// map read last.
void cMapSelection::ApplyRulesToScenario() {
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  const int victory = ChosenVictoryType();
  game->m_victoryType = uint8_t(victory);
  cVictoryConditions::SetVictoryType(victory);
  if (cDropList* drop = Find<cDropList>(this, "drop_age")) game->m_age = drop->GetSelection();
  game->m_reserved1 = 5;
  // The same neutral strength that BuildSetup writes, so the two need to change together.
  game->m_neutralStrength = 2;
  if (cDropList* drop = Find<cDropList>(this, "drop_resource"))
    game->m_resourceSetup = uint8_t(drop->GetSelection() < 0 ? 1 : drop->GetSelection());
  game->m_hiddenMap = m_HiddenMap;
  game->m_fogOfWar = m_FogOfWar;
  game->m_aiResigns = m_AIResigns;
  game->m_reserved2 = game->m_reserved3 = 1;
  game->m_alliedVisionShared = cEditorScenarioData::GetInstance()->m_alliedVisionShared;
}

// Does nothing on a closed screen or without a selected map, leaving the scenario info as it is.
void cMapSelection::RereadSelectedMapInfo() {
  if (!m_Open) return;
  const char* line = SelectedLineText();
  char path[260];
  if (line && GetScenarioFilePath(line, path, sizeof(path))) cScenarioLoader::GetInstance()->ReadScenarioInfo(path);
}

// Stores the rules as plain entry numbers. A list without a selection gives -1, which is stored as
// 0, and a missing check box counts as unticked.
int16_t cMapSelection::SaveSetup(cFile& stream, const StoredContext& at) {
  MapRules rules;
  cDropList* victory = Find<cDropList>(this, "drop_victory");
  cDropList* age = Find<cDropList>(this, "drop_age");
  cDropList* resource = Find<cDropList>(this, "drop_resource");
  // The map's own type is stored, not the chosen one, and LoadSetup puts it back into
  // m_ScenarioVictory.
  rules.victoryType = victory ? m_ScenarioVictory : 0;
  rules.age = age ? age->GetSelection() : 0;
  rules.resource = resource ? resource->GetSelection() : 0;
  if (rules.age < 0) rules.age = 0;
  if (rules.resource < 0) rules.resource = 0;
  cWindow* boxes[3] = {FindWidget("check_hiddenmap"), FindWidget("check_fog"), FindWidget("check_airesigns")};
  rules.hiddenMap = boxes[0] && boxes[0]->m_Value ? 1 : 0;
  rules.fogOfWar = boxes[1] && boxes[1]->m_Value ? 1 : 0;
  rules.aiResigns = boxes[2] && boxes[2]->m_Value ? 1 : 0;
  return WriteRecord(stream, rules, at);
}

// Files before the map selection's block hold nothing of it.
int16_t cMapSelection::LoadSetup(cFile& stream, const StoredContext& at) {
  if (MapRulesSize(at.version) == 0) return kStoredOk;
  MapRules rules;
  const int16_t status = ReadRecord(stream, rules, at);
  // The record is read into a local first, so a failed read leaves the widgets unchanged.
  if (status != kStoredOk) return status;
  m_ScenarioVictory = rules.victoryType;
  if (cDropList* drop = Find<cDropList>(this, "drop_age")) drop->SetSelection(rules.age);
  if (cDropList* drop = Find<cDropList>(this, "drop_resource")) drop->SetSelection(rules.resource);
  const uint8_t values[3] = {rules.hiddenMap, rules.fogOfWar, rules.aiResigns};
  const char* names[3] = {"check_hiddenmap", "check_fog", "check_airesigns"};
  for (int i = 0; i < 3; ++i)
    if (cWindow* box = FindWidget(names[i])) box->m_Value = values[i];
  return kStoredOk;
}

// Hosts the session for the chosen map. The set-up is built while the selection still stands, the
// choices are saved, and the screen is hidden but not closed, so it can come back if hosting
// fails. The rules and the side selection follow once the session exists.
void cMapSelection::Continue() {
  // The button is disabled for such a map, but a double click on the list also leads here, so the
  // check is needed.
  if (!m_SelectedPlayable) return;
  GameSetup setup;
  BuildSetup(&setup);
  if (cListBox* list = Find<cListBox>(this, "list_maps")) m_RememberedLine = list->GetSelection();
  cGameSettings* settings = cGameSettings::GetInstance();
  settings->SetPlayerHiddenMap(m_HiddenMap);
  settings->SetPlayerFogOfWar(m_FogOfWar);
  settings->SetPlayerAIResigns(m_AIResigns);
  settings->Save();
  Hide();
  cMultiplayerManager* session = cMultiplayerManager::GetInstance();
  bool hosted;
  if (!m_SinglePlayer) {
    cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
    box->Show(frontend::Text("[CREATINGGAME]"), frontend::Text("[PLEASEWAIT]"), nullptr, nullptr, nullptr);
    // Draws one frame so that the waiting box is on the screen before hosting holds up the
    // program.
    if (g_Vorl && g_Vorl->m_Opened) g_Vorl->xMain();
    cConnectionSettings connection;
    // Turns the screen's protocol number into the session's: 1 becomes 4, 2 becomes 3 and any
    // other value 2. The lobby start uses the same 3 for TCP/IP.
    connection.protocol = m_Protocol == 1 ? 4 : (m_Protocol == 2 ? 3 : 2);
    session->Initialize(&connection, false);
    session->SetPlayerName(TextOf(settings->GetPreviousPlayerName()));
    hosted = session->Host(TextOf(settings->GetPreviousGameName()), m_SessionSize);
    box->Close();
  } else {
    // A one-player game also runs over a session, with the fixed name "Single" and 8 where a
    // multiplayer game passes its session size.
    cConnectionSettings connection;
    connection.protocol = 2;
    session->Initialize(&connection, true);
    hosted = session->Host("Single", 8);
  }
  // A session that could not be hosted has no side selection to lead to: the player is told
  // and stays here.
  if (!hosted) {
    // The failed session is closed before the screen returns. After Show, the lobby widgets and
    // the unused time or points list are hidden again.
    session->Close();
    Show();
    HideLobbyWidgets();
    ShowVictoryOptions(ChosenVictoryType());
    cMessageBoxMenu::GetInstance()->Show(frontend::Text("[FAILEDTOCREATEGAME]"), frontend::Text("[HOSTFAILED]"),
                                         nullptr, frontend::Text("[OK]"), nullptr);
    return;
  }
  // Done before the side selection opens, and not at all when hosting failed.
  ApplyRulesToScenario();
  cSideSelection::OpenScreen(1, setup, m_SinglePlayer);
}

int16_t cMapSelection::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kContinueId:
      if (SelectedLineText()) Continue();
      break;
    case kBackId:
      Close();
      // Going back to the main menu forgets the remembered line and rule choices; Continue keeps
      // them for the next game.
      m_RememberedLine = 0;
      m_RememberedResource = m_RememberedAge = m_RememberedPoints = m_RememberedTime = m_RememberedVictory = -1;
      if (ORVMain::HasInstance()) ORVMain::GetInstance()->OpenMainMenu();
      break;
    case kSortNameId:
    case kSortSizeId:
    case kSortPlayersId: {
      // The key is the button's distance from the first sort id, so the three ids must follow each
      // other in the order of the sort keys.
      m_SortKey = source - kSortNameId;
      // The same map stays chosen after the new order.
      const char* line = SelectedLineText();
      // Copied because SortAndFill clears the list this text came from.
      const std::string chosen = line ? line : "";
      SortAndFill();
      if (cListBox* list = Find<cListBox>(this, "list_maps")) {
        const int16_t at = list->FindLine(chosen.c_str());
        if (at >= 0) list->SetSelection(at, true, false);
      }
      ShowSelectedMap();
      break;
    }
    case kDefaultRulesId: {
      cWindow* box = FindWidget("check_defaultrules");
      // FillMapList rebuilds only an empty set of entries, so without this the changed filter
      // would have no effect. The timer then reads the details again.
      m_Entries.clear();
      // Without the check box all maps are listed, as when it is ticked.
      FillMapList(!box || box->m_Value != 0);
      ShowSelectedMap();
      break;
    }
    case kHiddenMapId:
    case kFogId:
    case kAIResignsId: {
      static const char* const names[3] = {"check_hiddenmap", "check_fog", "check_airesigns"};
      uint8_t* fields[3] = {&m_HiddenMap, &m_FogOfWar, &m_AIResigns};
      // The click id picks the box and its member by distance from kHiddenMapId, so the three ids
      // must be consecutive and in the order of both arrays.
      if (cWindow* box = FindWidget(names[source - kHiddenMapId]))
        *fields[source - kHiddenMapId] = box->m_Value ? 1 : 0;
      break;
    }
    default: break;
  }
  return 0;
}

int16_t cMapSelection::OnListSel(int32_t source, int32_t) {
  if (source != kMapListId) return 0;
  ShowSelectedMap();
  GameSetup setup;
  BuildSetup(&setup);
  ApplySetup(setup);
  return 0;
}

int16_t cMapSelection::OnListDbl(int32_t source, int32_t) {
  if (source == kMapListId && SelectedLineText()) Continue();
  return 0;
}

// Remembers the chosen entries for the next map, where FillRuleLists or ShowSelectedMap looks at
// them.
int16_t cMapSelection::OnDropSel(int32_t source, int32_t value) {
  switch (source) {
    case kVictoryId: {
      ShowHelp(kVictoryId);
      m_RememberedVictory = int16_t(value);
      // Another victory entry may need the time or points list, so the set-up is built and applied
      // again to show or hide them.
      GameSetup setup;
      BuildSetup(&setup);
      ApplySetup(setup);
      cVictoryConditions::SetVictoryType(ChosenVictoryType());
      break;
    }
    case kAgeId: m_RememberedAge = int16_t(value); break;
    case kNeutralId: ShowHelp(kNeutralId); break;
    case kResourceId:
      ShowHelp(kResourceId);
      m_RememberedResource = int16_t(value);
      break;
    case kTimeId: m_RememberedTime = int16_t(value); break;
    case kPointId: m_RememberedPoints = int16_t(value); break;
    default: break;
  }
  return 0;
}

// Shows the help for one rule widget; -1 stands for no rule. The chosen entries are gathered first
// because the help text can depend on them, with -1 for a list the screen lacks.
void cMapSelection::ShowHelp(int32_t source) {
  auto entry = [this](const char* name) {
    cDropList* drop = Find<cDropList>(this, name);
    return drop ? drop->GetSelection() : -1;
  };
  frontend::RuleHelpState state;
  state.victoryType = ChosenVictoryType();
  cWindow* age = FindWidget("drop_age");
  state.ageEnabled = age && age->m_Input;
  state.neutralEntry = entry("drop_neutral");
  state.resourceEntry = entry("drop_resource");
  // Between the rules' own help the help box tells why the chosen map cannot be played.
  if (!frontend::IsRuleWidget(source) && !m_SelectedPlayable && SelectedLineText()) {
    frontend::SetWidgetText(this, "str_helptitle", frontend::Text("[TXT_NOTVALID]"));
    frontend::SetWidgetText(this, "str_helpdesc", frontend::Text("[INVALIDHELP]"));
    return;
  }
  frontend::ShowRuleHelp(this, source, state);
}

int16_t cMapSelection::OnHover(int32_t source, int16_t, int16_t, int16_t value) {
  // A value of 0 means that the pointer has left the rule, so the help goes back to the state
  // without a rule.
  if (frontend::IsRuleWidget(source)) ShowHelp(value ? source : -1);
  return 0;
}

int16_t cMapSelection::OnMouse(int32_t, int16_t x, int16_t y, int16_t) {
  // The widget is found from the pointer's position, not from the event's source.
  ShowHelp(frontend::RuleWidgetAt(this, x, y));
  return 0;
}
