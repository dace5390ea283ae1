/*
 * Briefs the player on a series episode before its battle. OnOpen reads the scenario data and the
 * running episode into members and widgets, the drop lists and check boxes change the members, and
 * the start button writes them back to the scenario data before StartScenario launches the battle.
 * Meanwhile Update speaks the briefing part by part, with m_voicePart as its state, and pointer
 * events show help on the rules. The scenario data must be loaded before the screen opens, since
 * OnOpen and FillSides read it unchecked.
 */
#include "Game/FrontEnd/cScenarioInfoMenu.h"

#include <cstdio>
#include <string>

#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFont.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cScrollbar.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Game/FrontEnd/BattleStart.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/GameSetup.h"
#include "Game/FrontEnd/RuleHelp.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cScenarioMenu.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/GameData/cAgeManager.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cScenarioTransfer.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Sound/cvqrSoundManager.h"
#include "Platform/win32/Win32Time.h"

namespace {

// Null both for a missing widget and for one of another kind, so a caller needs a single test.
template <class W>
W* Find(cVorlMenu* menu, const char* name) {
  return dynamic_cast<W*>(menu->FindWidget(name));
}

// Indexed by victory type, so the order is fixed: ShowVictoryOptions gives type 1 the time limit
// and type 3 the point target.
const char* const kVictoryTags[4] = {"[ANNIHILATION]", "[KINGOFTHEHILL]", "[DIEDIABLO]", "[DOMINATION]"};

// The name of a side's civilisation or realm, as the game data gives it.
const char* NationName(const cSide& side) {
  // The race decides which table m_civilisation points into; the same number means a civilisation
  // for mortals and a realm otherwise. A number without a definition gives an empty name.
  if (side.m_race == cSide::kMortal) {
    const CivDefinition* civ = cCivManager::GetInstance()->Get(side.m_civilisation);
    return civ ? civ->text : "";
  }
  const RealmDefinition* realm = cRealmManager::GetInstance()->Get(side.m_civilisation);
  return realm ? realm->text : "";
}

// Null without campaign data or a running episode; OnOpen then leaves the episode's texts empty
// and StartScenario refuses.
const cCampaignEpisode* Briefed() {
  return cCampaignData::HasInstance() ? cCampaignData::GetInstance()->RunningEpisode() : nullptr;
}

}  // namespace

cScenarioInfoMenu::cScenarioInfoMenu() : cVorlMenu("Assets\\Screens\\ScenarioInfoMenu.xml") {}
cScenarioInfoMenu::~cScenarioInfoMenu() = default;

cVorlMenu* cScenarioInfoMenu::GetScreen() { return HasInstance() && GetInstance()->m_Open ? GetInstance() : nullptr; }

void cScenarioInfoMenu::RebuildPreview() {
  cVorlMenu* screen = GetScreen();
  if (screen && screen->FindWidget("icon_preview") && cEditorScenarioData::HasInstance())
    cEditorScenarioData::GetInstance()->BuildPreviewTexture();
}

void cScenarioInfoMenu::OpenScreen() { Open(-1, -1); }

// Builds the path of one spoken part from the briefing's text tag. "[INTRO]" with part 0 gives
// "INTRO.wav" and with part 2 "INTRO-2.wav", both in the language's CampaignVoice folder. An empty
// result means there is nothing to play.
std::string cScenarioInfoMenu::VoiceFile(const char* infoTag, int32_t part) {
  std::string name;
  for (const char* c = infoTag ? infoTag : ""; *c; ++c)
    if (*c != '[' && *c != ']') name += *c;
  // The tag comes from the campaign's data and becomes a file name: a plain name only.
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos)
    return std::string();
  cString language;
  cTextLibrary::GetInstance()->GetLanguageName(language, -1);
  std::string file = std::string(TextOf(language)) + "\\CampaignVoice\\" + name;
  if (part > 0) file += "-" + std::to_string(part);
  return file + ".wav";
}

int16_t cScenarioInfoMenu::OnOpen() {
  const cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  const cCampaignEpisode* episode = Briefed();
  char size[32];
  std::snprintf(size, sizeof size, "%d x %d", info->m_mapWidth, info->m_mapHeight);
  frontend::SetWidgetText(this, "str_size", size);
  m_mapWidth = info->m_mapWidth;
  m_mapHeight = info->m_mapHeight;
  m_maxPlayers = info->m_sideCount;
  frontend::SetWidgetText(this, "str_players", frontend::FormatNumber("[MAXPLAYERSN]", m_maxPlayers).c_str());

  frontend::SetWidgetText(this, "str_selectmap", episode ? episode->name.c_str() : "");
  std::string description;
  if (episode)
    description =
        std::string(frontend::Text(episode->info[0].c_str())) + " " + frontend::Text(episode->info[1].c_str());
  m_description = description.c_str();
  frontend::SetWidgetText(this, "str_scenario_desc", description.c_str());
  if (cScrollbar* scroll = Find<cScrollbar>(this, "vscroll_desc")) scroll->SetValue(0);
  if (cListBox* list = Find<cListBox>(this, "list_scenario_desc")) {
    list->SetLineWidth(cFont::kLineBytes);
    if (list->m_Font && list->m_Font->m_Font) {
      cFont::LineBuffer lines;
      // The list takes ready-made lines, so the text is wrapped here to the list's width less 16.
      // Without a font it cannot be measured and goes in as one line.
      const int count =
          list->m_Font->m_Font->WrapText(description.c_str(), list->m_Width - 16, cFont::kMaxLines, false, lines);
      for (int i = 0; i < count; ++i) list->AddLine(lines[i]);
    } else {
      list->AddLine(description.c_str());
    }
  }
  if (episode && !episode->image.empty() && cVorlAssetSystem::HasInstance()) {
    cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(episode->image.c_str());
    cStaticIcon* icon = Find<cStaticIcon>(this, "icon_scenario");
    // The cast relies on IsGraphic having been asked first; otherwise the icon keeps its image.
    if (icon && asset && asset->IsGraphic()) icon->SetImage(static_cast<cGraphicAsset*>(asset));
  }

  // A type above 3 falls back to annihilation, which keeps the index into kVictoryTags in range.
  m_scenarioVictory = info->m_victoryType <= 3 ? info->m_victoryType : 0;
  m_victoryType = m_scenarioVictory;
  // The series' own limit and target, where its episode sets them, stand: the briefing would
  // otherwise put its defaults in their place and the episode's would never be played.
  m_timeLimit = episode && episode->timeLimit > 0 ? episode->timeLimit : TimeLimitFromIndex(2);
  // The defaults are list positions: entry 2 of the time list is "30 Min" and entry 1 of the point
  // list is "10000".
  m_pointTarget = episode && episode->targetPoint > 0 ? episode->targetPoint : PointsFromIndex(1);
  if (cDropList* drop = Find<cDropList>(this, "drop_victory")) {
    drop->Clear();
    // Measured before ShowVictoryOptions resizes the list. OnClose puts this width back, so the
    // next opening does not measure a widened list.
    m_victoryWidth = drop->m_Width;
    // Entry 0 is the scenario's own rule; annihilation follows as entry 1 unless it is that rule
    // already. OnDropSel relies on this order.
    drop->AddItem(frontend::Text(kVictoryTags[m_scenarioVictory]));
    if (m_scenarioVictory != 0) drop->AddItem(frontend::Text("[ANNIHILATION]"));
    drop->SetSelection(0);
    frontend::SetEnabled(drop, false);
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_time")) {
    drop->Clear();
    for (const char* text : {"10 Min", "20 Min", "30 Min", "40 Min", "50 Min", "60 Min"}) drop->AddItem(text);
    drop->SetSelection(static_cast<int16_t>(TimeIndexFromLimit(m_timeLimit)));
    frontend::SetEnabled(drop, true);
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_point")) {
    drop->Clear();
    for (const char* text : {"5000", "10000", "15000", "20000"}) drop->AddItem(text);
    drop->SetSelection(static_cast<int16_t>(PointsIndexFromValue(m_pointTarget)));
    frontend::SetEnabled(drop, true);
  }
  ShowVictoryOptions(m_victoryType);

  // The ages of the battle's own game data, read again only when another file holds them.
  cString dataPath;
  GetScenarioGameDataPath(dataPath, cString(episode ? episode->file.c_str() : ""));
  cAgeManager* ages = cAgeManager::GetInstance();
  if (ages->GetAgeCount() == 0 || ages->m_sourcePath.Compare(TextOf(dataPath), false) != 0)
    ages->Reload(TextOf(dataPath));
  // The age count itself stands for all ages: with 7 ages, 0 to 6 name one age and 7 selects the
  // "[ALLAGES]" entry added last. An age that is not fixed, or is out of range, becomes that
  // value.
  m_age = info->m_ageFixed && info->m_age >= 0 && info->m_age < ages->GetAgeCount()
              ? info->m_age
              : static_cast<int16_t>(ages->GetAgeCount());
  if (cDropList* drop = Find<cDropList>(this, "drop_age")) {
    drop->Clear();
    for (int i = 0; i < ages->GetAgeCount(); ++i)
      if (const AgeDefinition* age = ages->Get(i)) drop->AddItem(frontend::Text(age->text));
    drop->AddItem(frontend::Text("[ALLAGES]"));
    drop->SetSelection(m_age);
    frontend::SetEnabled(drop, !info->m_ageFixed);
  }

  FillSides();

  // A setup outside the three entries becomes medium.
  m_resourceSetup = info->m_resourceSetup <= 2 ? info->m_resourceSetup : 1;
  if (cDropList* drop = Find<cDropList>(this, "drop_resource")) {
    drop->Clear();
    for (const char* tag : {"[LOW]", "[MEDIUM]", "[HIGH]"}) drop->AddItem(frontend::Text(tag));
    drop->SetSelection(m_resourceSetup);
    frontend::SetEnabled(drop, !info->m_resourceSetupFixed);
  }
  m_hiddenMap = info->m_hiddenMap ? 1 : 0;
  m_fogOfWar = info->m_fogOfWar ? 1 : 0;
  m_aiResigns = info->m_aiResigns ? 1 : 0;
  // A rule the scenario fixes is shown but cannot be changed; the third box is never fixed.
  const struct {
    const char* name;
    uint8_t value;
    bool fixed;
  } boxes[3] = {{"check_hiddenmap", m_hiddenMap, info->m_hiddenMapFixed != 0},
                {"check_fog", m_fogOfWar, info->m_fogOfWarFixed != 0},
                {"check_airesigns", m_aiResigns, false}};
  for (const auto& b : boxes)
    if (cWindow* box = FindWidget(b.name)) {
      box->m_Value = b.value;
      frontend::SetEnabled(box, !b.fixed);
    }

  // The old sound is stopped before its ids are lost, and the start state makes the next Update
  // begin the briefing afresh.
  StopVoice();
  m_voicePart = kVoiceStart;
  m_UpdateDraw = true;
  return cVorlMenu::OnOpen();
}

void cScenarioInfoMenu::FillSides() {
  const cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  m_playerSide = -1;
  m_opponents = 0;
  // The first human side becomes the player's. Other sides count as opponents unless their AI
  // level is -2, which marks a closed side: human, AI level 1, closed gives player side 0 and one
  // opponent. No human side leaves m_playerSide at -1.
  for (int16_t slot = 0; slot < cScenarioData::kSideSlots; ++slot) {
    const cSide* side = info->GetSide(slot);
    if (!side) continue;
    if (m_playerSide < 0 && side->m_controller == cSide::kHuman)
      m_playerSide = slot;
    else if (side->m_aiLevel != -2)
      ++m_opponents;
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_player_side")) {
    drop->Clear();
    // Every slot gets an entry, "-" for a missing side, so that a list position equals a slot
    // number; m_playerSide serves as both.
    for (int16_t slot = 0; slot < info->m_sideCount && slot < cScenarioData::kSideSlots; ++slot) {
      const cSide* side = info->GetSide(slot);
      if (!side) {
        drop->AddItem("-");
      } else if (side->m_controller != cSide::kHuman && side->m_aiLevel == -2) {
        drop->AddItem(frontend::Text("[SIDECLOSED]"));
      } else {
        const std::string text = std::string(frontend::Text(side->m_race == cSide::kMortal ? "[MORTAL]" : "[DEMON]")) +
                                 " - " + frontend::Text(NationName(*side));
        drop->AddItem(text.c_str());
      }
    }
    drop->SetSelection(m_playerSide);
    frontend::SetEnabled(drop, false);
  }
  if (cDropList* drop = Find<cDropList>(this, "drop_num_opponent")) {
    drop->Clear();
    for (int i = 1; i <= m_opponents; ++i) drop->AddItem(std::to_string(i).c_str());
    if (m_opponents == 0) drop->AddItem("0");
    // Entry 0 reads "1", so three opponents select entry 2; OnDropSel adds the 1 back. With none,
    // the single entry "0" is selected.
    drop->SetSelection(static_cast<int16_t>(m_opponents > 0 ? m_opponents - 1 : 0));
    frontend::SetEnabled(drop, false);
  }
}

void cScenarioInfoMenu::ShowVictoryOptions(int victoryType) {
  cWindow* victory = FindWidget("drop_victory");
  const bool time = victoryType == 1, points = victoryType == 3;
  // Worked out from the remembered width rather than the current one, so repeated calls do not
  // widen the list further. It is wide only while neither the time nor the point list is shown.
  if (victory && m_victoryWidth >= 0)
    victory->SetSize(static_cast<int16_t>(m_victoryWidth + (time || points ? 0 : kVictoryWidening)), victory->m_Height);
  for (const char* name : {"drop_time", "str_time"})
    if (cWindow* w = FindWidget(name)) w->m_Visible = time;
  for (const char* name : {"drop_point", "str_point"})
    if (cWindow* w = FindWidget(name)) w->m_Visible = points;
}

void cScenarioInfoMenu::StopVoice() {
  // An id of -1 means none, so the sound manager is asked only when something was started.
  if ((m_voiceSample != -1 || m_voiceChannel != -1) && cvqrSoundManager::HasInstance())
    cvqrSoundManager::GetInstance()->StopSound(m_voiceSample, m_voiceChannel, 0);
  m_voiceSample = -1;
  m_voiceChannel = -1;
}

// Moves the spoken briefing on by at most one step a call. The start state, or a sample that has
// stopped playing, leads to the next part and starts the pause; once the pause is over that part
// is played. How many parts there are is stored nowhere: the first one that cannot be played ends
// the briefing.
int16_t cScenarioInfoMenu::Update(uint32_t time) {
  const int16_t result = cVorlMenu::Update(time);
  if (m_voicePart == kVoiceFinished || !cvqrSoundManager::HasInstance()) return result;
  cvqrSoundManager* sound = cvqrSoundManager::GetInstance();
  const uint32_t now = timeGetTime();
  const bool ended =
      m_voicePart == kVoiceStart || (m_voicePart >= 0 && m_voiceSample != -1 && !sound->IsPlaying(m_voiceSample));
  if (ended) {
    ++m_voicePart;
    m_voiceSample = -1;
    m_voiceChannel = -1;
    m_voiceDue = now;
    return result;
  }
  // The unsigned difference stays right when the millisecond clock wraps: due at 4294967290 and
  // now at 5 gives 11.
  if (m_voicePart < 0 || m_voiceSample != -1 || now - m_voiceDue < kVoiceGapMs) return result;
  const cCampaignEpisode* episode = Briefed();
  const std::string file = VoiceFile(episode ? episode->info[0].c_str() : "", m_voicePart);
  m_voiceChannel = file.empty() ? -1 : sound->PlayScreenSound(file.c_str(), -1, -1, -1, kVoiceCategory);
  // Reached after the last part, and also when there is no episode or the tag gives no usable file
  // name.
  if (m_voiceChannel < 0) {
    m_voicePart = kVoiceFinished;
    m_voiceChannel = -1;
    return result;
  }
  // IsPlaying is asked about this sample id, so without it Update would not notice that the part
  // has ended.
  m_voiceSample = sound->LoadSound(file.c_str(), false);
  return result;
}

bool cScenarioInfoMenu::HelpFor(int32_t id) {
  // The help depends on the current choices, so callers update the members before they call this.
  frontend::RuleHelpState state;
  state.victoryType = m_victoryType;
  cWindow* age = FindWidget("drop_age");
  state.ageEnabled = age && age->m_Input;
  state.resourceEntry = m_resourceSetup;
  frontend::ShowRuleHelp(this, id, state);
  return frontend::IsRuleWidget(id);
}

int16_t cScenarioInfoMenu::OnHover(int32_t source, int16_t, int16_t, int16_t value) {
  // A zero value means the pointer has left the widget, and -1 then stands for no widget.
  if (frontend::IsRuleWidget(source)) HelpFor(value ? source : -1);
  return 0;
}

int16_t cScenarioInfoMenu::OnMouse(int32_t, int16_t x, int16_t y, int16_t) {
  HelpFor(frontend::RuleWidgetAt(this, x, y));
  return 0;
}

int16_t cScenarioInfoMenu::OnDropSel(int32_t source, int32_t value) {
  switch (source) {
    case kVictoryId:
      // Entry 0 restores the scenario's rule and entry 1 is annihilation: in a scenario of type 1,
      // choosing entry 1 gives type 0 and hides the time list.
      m_victoryType = value == 0 ? m_scenarioVictory : 0;
      HelpFor(kVictoryId);
      ShowVictoryOptions(m_victoryType);
      break;
    case kAgeId: m_age = static_cast<int16_t>(value); break;
    case kResourceId:
      m_resourceSetup = static_cast<int16_t>(value);
      HelpFor(kResourceId);
      break;
    case kTimeId: m_timeLimit = TimeLimitFromIndex(value); break;
    case kPointId: m_pointTarget = PointsFromIndex(value); break;
    case kPlayerSideId: m_playerSide = static_cast<int16_t>(value); break;
    case kOpponentsId: m_opponents = static_cast<int16_t>(value + 1); break;
    default: break;
  }
  return 0;
}

int16_t cScenarioInfoMenu::OnClick(int32_t source, int16_t, int16_t) {
  switch (source) {
    case kStartId: {
      cEditorScenarioData* info = cEditorScenarioData::GetInstance();
      const cSide* side = info->GetSide(m_playerSide);
      // The battle does not start for a missing or closed side, and the briefing stays open.
      if (!side || (side->m_controller != cSide::kHuman && side->m_aiLevel == -2)) return 0;
      if (cScenarioMenu::HasInstance()) {
        cScenarioMenu::GetInstance()->Show();
        cScenarioMenu::GetInstance()->Close();
      }
      // The choices must be in the shared scenario data before StartScenario runs, because it
      // copies the rules and sides from there. The time left starts at the full limit.
      info->m_victoryType = static_cast<uint8_t>(m_victoryType);
      info->m_kingOfTheHillTime = static_cast<uint32_t>(m_timeLimit);
      info->m_kingOfTheHillTimeLeft = static_cast<uint32_t>(m_timeLimit);
      info->m_dominationPoints = static_cast<uint32_t>(m_pointTarget);
      info->m_age = m_age;
      info->m_resourceSetup = static_cast<uint8_t>(m_resourceSetup);
      info->m_hiddenMap = m_hiddenMap;
      info->m_fogOfWar = m_fogOfWar;
      info->m_aiResigns = m_aiResigns;
      StopVoice();
      m_voicePart = kVoiceFinished;
      Close();
      if (!StartScenario()) {
        // The player is back on the series screen, under the box that says why.
        cScenarioMenu::ClearSeriesGame();
        cScenarioMenu* series = cScenarioMenu::GetInstance();
        series->Open(series->m_campaignId, false, -1, -1);
      }
      return 0;
    }
    case kBackId:
      cScenarioMenu::ClearSeriesGame();
      Close();
      // The battle's session was opened for the briefing; without the battle it ends.
      cMultiplayerManager::GetInstance()->Close();
      if (cScenarioMenu::HasInstance()) cScenarioMenu::GetInstance()->Show();
      return 0;
    case kHiddenMapId:
    case kFogId:
    case kAIResignsId: {
      cWindow* box = FindWidget(source == kHiddenMapId ? "check_hiddenmap"
                                : source == kFogId     ? "check_fog"
                                                       : "check_airesigns");
      // A missing box counts as unticked.
      const uint8_t value = box && box->m_Value ? 1 : 0;
      (source == kHiddenMapId ? m_hiddenMap : source == kFogId ? m_fogOfWar : m_aiResigns) = value;
      return 0;
    }
    default: return 0;
  }
}

bool cScenarioInfoMenu::StartScenario() {
  const cCampaignEpisode* episode = Briefed();
  std::string path, stem;
  // Without an episode, or when its file gives no scenario path, the start fails with a message;
  // the false result sends OnClick back to the series screen.
  if (!episode || !frontend::EpisodeScenarioPath(episode->file, &path, &stem)) {
    frontend::FailBattleStart(frontend::Text("[LEVELFILEBAD]"));
    return false;
  }
  const cEditorScenarioData* info = cEditorScenarioData::GetInstance();
  frontend::CopyBattleRules(*info);
  cGameScenarioData* game = cGameScenarioData::GetInstance();
  // The opponents and the player: three opponents make four sides.
  game->m_startSideCount = static_cast<int16_t>(m_opponents + 1);
  frontend::BattleSides sides;
  sides.playerSide = m_playerSide;
  sides.opponents = m_opponents;
  sides.skipClosed = true;
  sides.playerName = "Scenario";
  // The AI sides play at the campaign's difficulty. The campaign data needs no test here, since
  // Briefed found an episode in it.
  sides.aiLevel = cCampaignData::GetInstance()->m_progress.difficulty;
  frontend::WriteBattleSides(*info, sides);
  return frontend::LaunchBattle(stem, cScenarioTransfer::KIND_CAMPAIGN);
}

int16_t cScenarioInfoMenu::Close() { return cVorlMenu::Close(); }

int16_t cScenarioInfoMenu::OnClose() {
  // Undoes the widening from ShowVictoryOptions, so OnOpen measures the list's own width next
  // time.
  if (cWindow* victory = FindWidget("drop_victory"))
    if (m_victoryWidth >= 0) victory->SetSize(static_cast<int16_t>(m_victoryWidth), victory->m_Height);
  StopVoice();
  // Back to the start state, so a later opening speaks from the first part again.
  m_voicePart = kVoiceStart;
  m_UpdateDraw = false;
  return cVorlMenu::OnClose();
}
