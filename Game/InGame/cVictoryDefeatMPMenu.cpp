/*
 * Builds, ranks and draws the result table of a network game. Setup lists the sides while the
 * scenario is loaded, sends the statistics of those this machine plays and sorts the entries.
 * TakeEndStats fills in the counters of one side per message and may come before Setup, so both go
 * through Build. Draw lays the table out anew each time, so statistics that arrive late appear
 * without further work. The done button starts a countdown that Update steps until Finish leaves,
 * and Close empties the table for the next game.
 */
#include "Game/InGame/cVictoryDefeatMPMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Framework/Text/cAssetFont.h"
#include "Framework/Text/cFont.h"
#include "Framework/Widgets/WidgetAssetLookup.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Hud/cPointPanel.h"
#include "Game/InGame/InGameScreens.h"
#include "Game/Multiplayer/SendToAll.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/VQRMain/ORVMain.h"

namespace {

constexpr int16_t kLabelX = 96, kLabelWidth = 200, kColumnsX = 296, kColumnsWidth = 632, kRowHeight = 20;
// Values start one row above the labels because the place line has no label; from the name on,
// both stand level. The seven counter rows begin at 400 and end at 540, which is why the resources
// start there. Changing one of these numbers or the row count moves values away from their labels.
constexpr int16_t kLabelTop = 360, kValueTop = 340, kResourceTop = 540;
constexpr uint32_t kLabelJustify = 1, kValueJustify = 4;

// The statistics of the resources, by resource index, the end statistics carry.
struct ResourceCounters {
  int resource;
  cVictoryDefeatMPMenu::Counter gained, spent;
};
// Ties each resource index to its two slots in the message. FillEndStats walks this table, so a
// resource without a row here would leave its slots unwritten.
constexpr ResourceCounters kResources[] = {
    {1, cVictoryDefeatMPMenu::GOLD_GAINED, cVictoryDefeatMPMenu::GOLD_SPENT},
    {3, cVictoryDefeatMPMenu::BLOOD_GAINED, cVictoryDefeatMPMenu::BLOOD_SPENT},
    {0, cVictoryDefeatMPMenu::FOOD_GAINED, cVictoryDefeatMPMenu::FOOD_SPENT},
    {4, cVictoryDefeatMPMenu::SOULS_GAINED, cVictoryDefeatMPMenu::SOULS_SPENT},
    {5, cVictoryDefeatMPMenu::STONE_GAINED, cVictoryDefeatMPMenu::STONE_SPENT},
    {2, cVictoryDefeatMPMenu::REP_GAINED, cVictoryDefeatMPMenu::REP_SPENT},
};

std::string Number(int32_t value) { return std::to_string(value); }

}  // namespace

cVictoryDefeatMPMenu::cVictoryDefeatMPMenu() : cVorlMenu("Assets\\Screens\\VictoryDefeatMPMenu.xml") {
  m_font = FindFontAsset("font_system");
}
cVictoryDefeatMPMenu::~cVictoryDefeatMPMenu() = default;

std::string cVictoryDefeatMPMenu::PlayTime(int32_t ms) {
  // A negative time counts as zero. For example, 3725000 ms is 3725 seconds and gives 1:02:05,
  // while 125000 ms gives 02:05.
  const int32_t seconds = ms > 0 ? ms / 1000 : 0;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof(text), "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    std::snprintf(text, sizeof(text), "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

bool cVictoryDefeatMPMenu::FillEndStats(int16_t side, cEndStatsMessage* out) {
  // Only the side's range and the pointer are checked here. Whether this machine plays the side is
  // decided by SendEndStats.
  if (side < 0 || side > 7 || !out) return false;
  out->side = side;
  int32_t* v = out->values;
  v[SPELLS] = cStatisticsManager::GetStat(STAT_SPELLS_CAST, side, -1);
  v[CLICKS] = cStatisticsManager::GetStat(STAT_MOUSE_CLICKS, side, -1);
  v[PLAY_MS] = cStatisticsManager::GetStat(STAT_GAME_TIME, side, -1);
  for (const ResourceCounters& r : kResources) {
    v[r.gained] = cStatisticsManager::GetStat(STAT_RESOURCES_GAINED, side, r.resource);
    v[r.spent] = cStatisticsManager::GetStat(STAT_RESOURCES_SPENT, side, r.resource);
  }
  return true;
}

void cVictoryDefeatMPMenu::Build() {
  // Setup and TakeEndStats both call this in either order. Building again would throw away
  // counters already received.
  if (m_built) return;
  m_entries.clear();
  const int16_t local = cGameMode::Get().GetLocalSide();
  for (int16_t s = 0; s < 8; ++s) {
    const cGameSide* side =
        cGameScenarioData::HasInstance() ? cGameScenarioData::GetInstance()->GetGameSide(s) : nullptr;
    // Empty slots get no entry, so an entry's index is not its side number; code that looks for a
    // side has to compare entry.side.
    if (!side) continue;
    // The local side's race later chooses the resource rows of the whole table and the picture.
    if (s == local) m_race = side->m_race;
    Entry entry;
    entry.side = s;
    entry.computer = side->m_controller == cSide::kComputer;
    // A computer side is named by its number counted from one, so side 0 becomes "Side 1". A
    // player's name is cut to 31 bytes to leave room for the terminator.
    if (entry.computer)
      std::snprintf(entry.name, sizeof(entry.name), "Side %d", s + 1);
    else
      std::snprintf(entry.name, sizeof(entry.name), "%s", side->m_name.GetText() ? side->m_name.GetText() : "");
    const float boss = cPointPanel::GetSideScore(s);
    // Converting a float outside the integer's range is undefined, so the limits are tested first.
    // A value that is not a number fails both comparisons and becomes 0 as well.
    entry.bossValue = boss > -2.0e9f && boss < 2.0e9f ? static_cast<int32_t>(boss) : 0;
    entry.points = side->m_victoryPoints;
    m_entries.push_back(entry);
  }
  m_built = true;
}

void cVictoryDefeatMPMenu::SendEndStats() const {
  const cGameMode& mode = cGameMode::Get();
  const int16_t local = mode.GetLocalSide();
  // A machine speaks for the sides it plays: its own, and on the host the computer's.
  for (const Entry& entry : m_entries) {
    if (entry.side != local && !(mode.IsHost() && entry.computer)) continue;
    cEndStatsMessage message;
    if (FillEndStats(entry.side, &message)) SendToAll(500, message, true);
  }
}

void cVictoryDefeatMPMenu::Setup(bool victory, int32_t victoryType) {
  m_victory = victory;
  m_victoryType = victoryType;
  // Build has to come first because SendEndStats walks the entries.
  Build();
  SendEndStats();
  // Types 1 and 3 rank the most points first, type 2 the lowest boss value. The sort is stable, so
  // ties keep their earlier order: sides 0, 1 and 2 with 5, 9 and 9 points rank as 1, 2, 0. Any
  // other type keeps the order of Build.
  if (victoryType == 1 || victoryType == 3)
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.points > b.points; });
  else if (victoryType == 2)
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.bossValue < b.bossValue; });
  static const char* const kHeadings[] = {"[KOTHWINNERIS]", "[DDWINNERIS]", "[DOMWINNERIS]"};
  if (victoryType >= 1 && victoryType <= 3)
    frontend::SetWidgetText(this, "str_heading", frontend::Text(kHeadings[victoryType - 1]));
  // The winner is the first entry, so this has to follow the sort.
  frontend::SetWidgetText(this, "str_winner", m_entries.empty() ? "" : m_entries.front().name);
  frontend::SetWidgetText(this, "str_stats", "Game Statistics");
  frontend::SetWidgetState(this, "butt_done", true, true, 0);
  if (victoryType >= 1 && victoryType <= 3) {
    static const char* const kKinds[] = {"koth", "dd", "dom"};
    char tag[64];
    // Type 2 with a demon local side and a defeat gives img_dd_demon_defeat.
    std::snprintf(tag, sizeof(tag), "img_%s_%s_%s", kKinds[victoryType - 1], m_race == 0 ? "mortal" : "demon",
                  victory ? "victory" : "defeat");
    cStaticIcon* picture = dynamic_cast<cStaticIcon*>(FindWidget("icon_picture"));
    // When the widget or the image is not found, the screen keeps the picture it has.
    if (cGraphicAsset* image = picture ? FindGraphicAsset(tag) : nullptr) picture->SetImage(image);
  }
}

void cVictoryDefeatMPMenu::TakeEndStats(const cEndStatsMessage& message) {
  Build();
  for (Entry& entry : m_entries) {
    // A message for a side without an entry changes nothing; a second one for the same side
    // replaces the first.
    if (entry.side != message.side) continue;
    // The copy takes kCounters values as they lie, so the message's array must be at least that
    // long and in the order of Counter.
    std::memcpy(entry.counters, message.values, sizeof(entry.counters));
    entry.received = true;
    return;
  }
}

void cVictoryDefeatMPMenu::Layout(std::vector<Cell>& out) const {
  out.clear();
  const bool demon = m_race != 0;
  auto label = [&](int16_t y, const char* tag) {
    out.push_back(Cell{kLabelX, y, kLabelWidth, kLabelJustify, frontend::Text(tag)});
  };
  label(kLabelTop, "[PLAYERNAME]");
  // Type 2 ranks by what the boss has left, so this row's label changes together with the value
  // below.
  label(kLabelTop + kRowHeight, m_victoryType == 2 ? "[DIABLO_HP_LEFT]" : "[POINTS]");
  static const char* const kCounterLabels[] = {"[ARMYPROD]",  "[ARMYLOST]",   "[ARMYKILLED]",   "[BUILDBUILT]",
                                               "[BUILDLOST]", "[BUILDRAZED]", "[BUILDCAPTURED]"};
  int16_t y = kLabelTop + 2 * kRowHeight;
  for (const char* tag : kCounterLabels) label(y, tag), y = static_cast<int16_t>(y + kRowHeight);
  static const char* const kMortalRows[] = {"[GOLD]", "[FOOD]", "[REPUTATION]"};
  static const char* const kDemonRows[] = {"[BLOOD]", "[SOULS]", "[STONE]", "[FEAR]"};
  y = kResourceTop;
  const char* const* rows = demon ? kDemonRows : kMortalRows;
  const int rowCount = demon ? 4 : 3;
  for (int r = 0; r < rowCount; ++r) label(y, rows[r]), y = static_cast<int16_t>(y + kRowHeight);
  // Demons have four resource rows and mortals three, so the last block starts at 620 or at 600.
  // The columns reuse this position to stay level with the labels.
  const int16_t tailTop = y;
  for (const char* tag : {"[SPELLSCAST]", "[MOUSECLICKS]", "[GAMETIME]"})
    label(y, tag), y = static_cast<int16_t>(y + kRowHeight);

  // No entry, no columns: the width is the table's divided among its entries.
  if (m_entries.empty()) return;
  // Three entries get 632 / 3 = 210 each, so the third column starts at 296 + 420 = 716.
  const int16_t width = static_cast<int16_t>(kColumnsWidth / static_cast<int32_t>(m_entries.size()));
  static const StatKind kCounterKinds[] = {STAT_ARMIES_GAINED,     STAT_ARMIES_LOST,    STAT_ARMIES_KILLED,
                                           STAT_BUILDINGS_BUILT,   STAT_BUILDINGS_LOST, STAT_BUILDINGS_RAZED,
                                           STAT_BUILDINGS_CAPTURED};
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& e = m_entries[i];
    // A side whose statistics have not arrived keeps its place and its blank column, so the other
    // columns do not move when they come.
    if (!e.received) continue;
    const int16_t x = static_cast<int16_t>(kColumnsX + static_cast<int32_t>(i) * width);
    auto value = [&](int16_t row, const std::string& text) { out.push_back(Cell{x, row, width, kValueJustify, text}); };
    value(kValueTop, "Place " + Number(static_cast<int32_t>(i) + 1));
    value(kValueTop + kRowHeight, e.name);
    const bool ranked = m_victoryType == 1 || m_victoryType == 3;
    value(kValueTop + 2 * kRowHeight, ranked ? Number(e.points) : m_victoryType == 2 ? Number(e.bossValue) : "");
    int16_t row = kValueTop + 3 * kRowHeight;
    // Army and building counts are read from this machine's own statistics; the rows after them
    // come from the received message.
    for (StatKind kind : kCounterKinds)
      value(row, Number(cStatisticsManager::GetStat(kind, e.side, -1))), row = static_cast<int16_t>(row + kRowHeight);
    // The amount spent stands before the amount gained: 300 spent and 500 gained read "300 / 500".
    auto pair = [&](Counter spent, Counter gained) {
      value(row, Number(e.counters[spent]) + " / " + Number(e.counters[gained]));
      row = static_cast<int16_t>(row + kRowHeight);
    };
    // The local side's race decides for every column, since all of them share one set of labels.
    // The order of the pairs must match kDemonRows and kMortalRows.
    if (demon) {
      pair(BLOOD_SPENT, BLOOD_GAINED);
      pair(SOULS_SPENT, SOULS_GAINED);
      pair(STONE_SPENT, STONE_GAINED);
    } else {
      pair(GOLD_SPENT, GOLD_GAINED);
      pair(FOOD_SPENT, FOOD_GAINED);
    }
    // Reputation closes both lists, labelled [REPUTATION] for mortals and [FEAR] for demons.
    pair(REP_SPENT, REP_GAINED);
    row = tailTop;
    value(row, Number(e.counters[SPELLS]));
    value(static_cast<int16_t>(row + kRowHeight), Number(e.counters[CLICKS]));
    value(static_cast<int16_t>(row + 2 * kRowHeight), PlayTime(e.counters[PLAY_MS]));
  }
}

int16_t cVictoryDefeatMPMenu::Draw(uint32_t time) {
  // The base draws first so that the table's text lies on top of the screen. Without a font only
  // the base's part is drawn.
  const int16_t drawn = cVorlMenu::Draw(time);
  const cFont* font = m_font ? m_font->m_Font : nullptr;
  if (!font) return drawn;
  Layout(m_cells);
  for (const Cell& cell : m_cells)
    font->DrawTextBox(cell.x, cell.y, cell.width, kRowHeight, cell.text.c_str(), cell.justify, 255, 255, 255, 255);
  return drawn;
}

int16_t cVictoryDefeatMPMenu::OnClick(int32_t source, int16_t, int16_t) {
  // The click only starts the countdown; the screen is closed later, from Update.
  if (source == kDoneId) m_finishCountdown = 1;
  return 0;
}

int16_t cVictoryDefeatMPMenu::Update(uint32_t time) {
  if (StepLeaveCountdown(m_finishCountdown, true)) Finish();
  return cVorlMenu::Update(time);
}

void cVictoryDefeatMPMenu::Finish() {
  Close();
  // When this takes over the way out, neither the session's close nor the game's end is requested
  // here.
  if (QuitForLobby()) return;
  cMultiplayerManager::GetInstance()->RequestClose();
  if (ORVMain::HasInstance()) ORVMain::GetInstance()->RequestEndGame(0, 1);
}

int16_t cVictoryDefeatMPMenu::Close() {
  m_entries.clear();
  // Besides allowing a new Build, this flag tells the statistics screen whether there is a table
  // to go on to.
  m_built = false;
  return cVorlMenu::Close();
}
