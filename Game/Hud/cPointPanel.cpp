/*
 * Draws the score boxes along the top of the screen and runs the king-of-the-hill countdown. The
 * constructor reads the victory type once and adds child widgets only for the scored types,
 * keeping each child's index, with -1 for none. Every Update ends in Refresh, which pulls scores
 * from the scenario's sides or from the boss, rewrites the texts that changed and writes the
 * remaining hold time back to the scenario. SetStartTime has to run once a game is loaded, since
 * the countdown measures from the stamp it sets.
 */
#include "Game/Hud/cPointPanel.h"

#include <cstdio>
#include <cstring>

#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlCursor.h"
#include "Framework/Text/TextFormat.h"
#include "Game/Hud/HudObject.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameTimer.h"

namespace {

const int16_t kTextFont = 10;
const int32_t kCentredLine = kJustifyCenter | kJustifyVCenter;

cGameScenarioData* Scenario() { return cGameScenarioData::GetInstance(); }

int32_t GameNow() { return cGameTimer::GameTime(); }

bool ClockRuns() { return cGameTimer::GetInstance()->m_speed != 0; }

// Makes a centred line that the caller still has to hand to AddChild.
cFloatingText* NewText(int16_t x, int16_t y, int16_t w, int16_t h, const char* text) {
  auto* line = new cFloatingText(PackPosition(x, y), w, h, kTextFont, text);
  line->m_justification = kCentredLine;
  return line;
}

// The tip's text: each line ended by a line feed.
void AppendLine(char* out, size_t size, const char* line) {
  // Appending starts at the current terminator, so `out` must already hold a string. A line that
  // doesn't fit is cut, and a full buffer is left as it is.
  const size_t used = std::strlen(out);
  if (used + 1 < size) std::snprintf(out + used, size - used, "%s\n", line ? line : "");
}

}  // namespace

void cPointPanel::ShowInstance() {
  if (cPointPanel* panel = GetInstance()) panel->Show();
}

void cPointPanel::HideInstance() {
  if (PeekInstance()) PeekInstance()->Hide();
}

void cPointPanel::SetStartTime(float gameMs) {
  cPointPanel* panel = GetInstance();
  if (!panel) return;
  // Without this stamp the first Refresh would measure from 0: a game loaded at 600000 ms would
  // lose ten minutes of hold time at once.
  panel->m_lastStamp = static_cast<int32_t>(gameMs);
  // The armies of a loaded game exist only now.
  if (panel->m_victoryType == cScenarioData::kKillTheBoss && panel->m_boss == kNoInstance) panel->FindBoss();
}

float cPointPanel::GetSideScore(int side) {
  if (!PeekInstance() || side < 0 || side >= kSides) return 0.0f;
  if (PeekInstance()->m_finalScores) return PeekInstance()->m_finalScore[side];
  return PeekInstance()->BossTally(side);
}

// One call switches all sides from the live tallies to the stored scores, so a side that has not
// been given one reads as its initial -1.
void cPointPanel::SetFinalScore(int side, float value) {
  cPointPanel* panel = GetInstance();
  if (!panel || side < 0 || side >= kSides) return;
  panel->m_finalScores = 1;
  panel->m_finalScore[side] = value;
}

void cPointPanel::FormatTime(int32_t ms, char* out, int size) {
  // Minutes are taken modulo 60: 3725000 ms is 3725 s, or 62 minutes and 5 seconds, and gives
  // "2:05".
  const int32_t s = ms > 0 ? ms / 1000 : 0;
  std::snprintf(out, static_cast<size_t>(size), "%d:%02d", (s / 60) % 60, s % 60);
}

// Colours 0 to 4 run along a row and 5 to 8 down a column, 17 pixels apart: colour 6 gives x 686,
// y 503 + 17 = 520. On false, the outputs are left untouched.
bool cPointPanel::SwatchCell(int16_t colour, int16_t* x, int16_t* y) {
  if (colour < 0 || colour > 8) return false;
  *x = colour < 5 ? static_cast<int16_t>(601 + 17 * colour) : 686;
  *y = colour < 5 ? 503 : static_cast<int16_t>(503 + 17 * (colour - 5));
  return true;
}

int16_t cPointPanel::BoxX(int present, int j) {
  // The first half of the sides, rounded up, stands left of the central box (448 to 576) and the
  // rest right of it, both halves spaced for `per` boxes. With 3 sides, per is 2 and gap (448 -
  // 192) / 2 = 128, so the boxes stand at 64, 288 and 64 + 576 = 640.
  const int per = (present + 1) / 2;
  if (per <= 0) return 0;
  const int gap = (448 - kBoxWidth * per) / per;
  const int right = j >= per ? 576 : 0;
  const int k = j >= per ? j - per : j;
  return static_cast<int16_t>(gap / 2 + right + (gap + kBoxWidth) * k);
}

cPointPanel::cPointPanel() : cFloatingPanel(PackPosition(0, 0), 1024, 768, 0) {
  const cGameScenarioData* scenario = Scenario();
  m_victoryType = scenario->m_victoryType;
  // An unscored type gets no texture and no children; Update stops on the same test.
  if (!Scored()) return;
  m_texture = cFloatingManager::GetInstance()->LoadTexture("VQR Skin.tga");
  if (m_victoryType == cScenarioData::kKillTheBoss) {
    FindBoss();
  } else {
    auto* box = new cFloatingGraphic(PackPosition(448, 52), 128, 40);
    box->SetImage(m_texture, 809, 601, 128, 52, kImageBase, 255, 0, 0, 128, 40);
    m_centralBox = AddChild(box);
    char text[32];
    if (m_victoryType == cScenarioData::kDomination)
      std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(scenario->m_dominationPoints));
    else
      FormatTime(static_cast<int32_t>(scenario->m_kingOfTheHillTimeLeft), text, sizeof text);
    m_centralText = AddChild(NewText(448, 52, 128, 40, text));
  }
  BuildSides();
}

cPointPanel::~cPointPanel() { ForgetInstance(this); }

void cPointPanel::OnClose() { DestroyInstance(); }

void cPointPanel::FindBoss() {
  cListIterator it;
  it.Init(cListManager::LIST_ALL, 1, -1);
  // The first object of the boss class wins; if there is none, m_boss keeps its value.
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next())
    if ((o->m_stats.m_class & 0xff) == kBossClass) {
      m_boss = o->m_id;
      return;
    }
}

void cPointPanel::BuildSides() {
  const cGameScenarioData* scenario = Scenario();
  int present = 0;
  for (int16_t s = 0; s < kSides; ++s)
    if (scenario->GetGameSide(s)) ++present;
  const int16_t local = scenario->m_localSide;
  int j = 0;
  for (int16_t s = 0; s < kSides; ++s) {
    const cGameSide* side = scenario->GetGameSide(s);
    if (!side) continue;
    // j counts only the sides present, so an absent side leaves no hole in the row, while the
    // child indexes below are stored by side number.
    const int16_t x = BoxX(present, j++);
    // Domination explains the local side's standing only.
    const bool tip = m_victoryType != cScenarioData::kDomination || s == local;
    auto* box = new cFloatingGraphic(PackPosition(x, kBoxY), kBoxWidth, 40);
    box->SetImage(m_texture, 809, 601, 128, 52, kImageBase, 255, 0, 0, kBoxWidth, 40);
    auto* swatch = new cFloatingGraphic(PackPosition(static_cast<int16_t>(x + 10), 52), 20, 20);
    int16_t cx = 0, cy = 0;
    if (SwatchCell(side->m_colour, &cx, &cy))
      swatch->SetImage(m_texture, cx, cy, 16, 16, kImageBase, 255, 0, 0, 20, 20);
    cFloatingText* score = NewText(static_cast<int16_t>(x + 36), kBoxY, 60, 40, "0");
    if (tip) box->m_hoverCallback = swatch->m_hoverCallback = score->m_hoverCallback = OnSideHover;
    m_sideBox[s] = AddChild(box);
    m_sideSwatch[s] = AddChild(swatch);
    m_sideText[s] = AddChild(score);
  }
}

void cPointPanel::OnSideHover(int16_t id, int32_t) {
  // The id is used as an index into the panel's children, so it is checked against their count
  // first.
  if (!PeekInstance() || id < 0 || id >= PeekInstance()->m_childCount) return;
  const cGameScenarioData* scenario = Scenario();
  char text[1024] = "";
  switch (PeekInstance()->m_victoryType) {
    case cScenarioData::kDomination: {
      const cGameSide* local = scenario->GetGameSide(scenario->m_localSide);
      const FormatValue values[] = {FormatValue::Int(local ? local->m_victoryPoints : 0),
                                    FormatValue::Int(static_cast<int32_t>(scenario->m_dominationPoints))};
      char first[256];
      FormatChecked(cTextLibrary::Text("[DOM_POINT_DESC_1]"), values, 2, first, sizeof first);
      AppendLine(text, sizeof text, first);
      for (const char* tag : {"[DOM_POINT_DESC_2]", "[DOM_POINT_DESC_3]", "[DOM_POINT_DESC_4]"})
        AppendLine(text, sizeof text, cTextLibrary::Text(tag));
      break;
    }
    case cScenarioData::kKillTheBoss:
      for (const char* tag : {"[DD_POINT_DESC_1]", "[DD_POINT_DESC_2]", "[DD_POINT_DESC_3]"})
        AppendLine(text, sizeof text, cTextLibrary::Text(tag));
      break;
    default:
      for (const char* tag : {"[KOTH_POINT_DESC_1]", "[KOTH_POINT_DESC_2]"})
        AppendLine(text, sizeof text, cTextLibrary::Text(tag));
      break;
  }
  // The order matters: ShowFor clears or replaces the tooltip, SetText then gives it its size, and
  // SetAnchor places it by that size.
  cPopupHelp::ShowFor(PeekInstance()->m_children[id]);
  cPopupHelp* tip = cPopupHelp::GetInstance();
  if (!tip) return;
  tip->SetText(text, 0, 0, 10, 10, 10, 10);
  int16_t point[2] = {0, 0};
  GetMousePositionXY(&point[0], &point[1]);
  tip->SetAnchor(point);
}

void cPointPanel::Show() {
  if (m_shown) return;
  cGameScenarioData* scenario = Scenario();
  // A countdown still above zero carries on; a spent one starts again from the scenario's full
  // hold time.
  if (static_cast<int32_t>(scenario->m_kingOfTheHillTimeLeft) <= 0)
    scenario->m_kingOfTheHillTimeLeft = scenario->m_kingOfTheHillTime;
  cFloatingPanel::Show();
}

void cPointPanel::Hide() {
  if (!m_shown) return;
  // Zero makes the next Show refill the countdown.
  Scenario()->m_kingOfTheHillTimeLeft = 0;
  cFloatingPanel::Hide();
}

void cPointPanel::Update(uint32_t now) {
  if (!Scored()) return;
  cFloatingPanel::Update(now);
  Refresh();
}

// The id is looked up and the class checked on each call, so a boss that is gone counts as 0. The
// caller must pass a side in 0..7.
float cPointPanel::BossTally(int side) const {
  const cMapObjectActiveInstance* boss = HudObject(m_boss);
  if (!boss || (boss->m_stats.m_class & 0xff) != kBossClass) return 0.0f;
  return boss->m_stats.m_sideLife[side];
}

int32_t cPointPanel::ScoreOf(int side) const {
  if (m_victoryType != cScenarioData::kKillTheBoss) {
    const cGameSide* present = Scenario()->GetGameSide(static_cast<int16_t>(side));
    return present ? present->m_victoryPoints : 0;
  }
  // The cast drops the fraction, so 12.9 shows as 12. NaN fails both comparisons below and shows
  // as 0.
  const float value = m_finalScores ? m_finalScore[side] : BossTally(side);
  // A float outside the int range has no whole value to show.
  return value > -2.0e9f && value < 2.0e9f ? static_cast<int32_t>(value) : 0;
}

// The child must be a cFloatingText, as the cast is unchecked; callers pass only indexes stored
// for text lines.
void cPointPanel::SetText(int16_t child, const char* text) {
  if (child < 0 || child >= m_childCount) return;
  auto* line = static_cast<cFloatingText*>(m_children[child]);
  const char* old = line->m_text.GetText();
  // The text is assigned only when it differs, as this runs for every score on each update.
  if (!old || std::strcmp(old, text) != 0) line->m_text = text;
}

void cPointPanel::Refresh() {
  cGameScenarioData* scenario = Scenario();
  // Returning here freezes both the scores and the remaining time once the game has ended.
  if (cVictoryConditions::IsGameOver()) return;
  char text[32];
  for (int s = 0; s < kSides; ++s) {
    if (m_sideText[s] < 0) continue;
    const int32_t score = ScoreOf(s);
    std::snprintf(text, sizeof text, "%d", static_cast<int>(score));
    SetText(m_sideText[s], text);
  }
  if (m_victoryType != cScenarioData::kKingOfTheHill) return;
  const int32_t now = GameNow();
  // Nothing is taken off while the speed is 0 or when game time has not moved forward. With 60000
  // ms left, a stamp of 5000 and now at 5040, 59960 ms remain and the text reads "0:59".
  const int32_t elapsed = ClockRuns() && now > m_lastStamp ? now - m_lastStamp : 0;
  // The stamp moves even when nothing was taken off, so a stretch at speed 0 is not charged later.
  m_lastStamp = now;
  int32_t left = static_cast<int32_t>(scenario->m_kingOfTheHillTimeLeft) - elapsed;
  if (left < 0) left = 0;
  scenario->m_kingOfTheHillTimeLeft = static_cast<uint32_t>(left);
  FormatTime(left, text, sizeof text);
  SetText(m_centralText, text);
}
