/*
 * Draws a 1024 by 72 strip at the screen origin with the local side's stocks, countdown timers,
 * stone and quick-spell buttons, and turns hovers and clicks on them into tooltips, screens or
 * spells. The constructor picks a layout by race and creates the widgets; after that each Update
 * copies the side's figures into them. Hover and click callbacks are static: they find the bar
 * through its single instance and tell widgets apart by the child id stored when each was added.
 * Timers run on game time and, with the quick-spell slots, go through a small block into saved
 * games.
 */
#include "Game/Hud/cResourcesPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Framework/Text/cFontSystem.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/AI/SideManager.h"
#include "Framework/Text/TextFormat.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingText.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/InGame/cRepInfoMenu.h"
#include "Game/InGame/cTutorialMenu.h"
#include "Game/Input/cInputHandler.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Settings/cGameSettings.h"

namespace {

constexpr int16_t kBarValueFont = 10, kTimerFont = 11, kDebugFont = 0;
constexpr int16_t kRed[3] = {255, 0, 0};

// One resource of a layout: icon position and source, text position and width, hover help.
struct ResourceSlot {
  int16_t iconX, sourceX, textX, textWidth;
};
// The position in these tables is the value index used throughout: 0 is the army count, 1 gold or
// blood, 2 food or stone, 3 reputation or fear. The icons, the texts and the help tags are all
// indexed by it, so the order here must match theirs.
constexpr ResourceSlot kMortal[4] = {
    {687, 766, 707, 50}, {763, 634, 783, 33}, {830, 656, 850, 33}, {896, 678, 916, 33}};
constexpr ResourceSlot kDemon[4] = {{687, 700, 709, 50}, {763, 722, 783, 33}, {833, 744, 853, 33}, {896, 788, 916, 33}};

// The value shown: truncated toward zero, never above the cap.
int32_t Shown(double value) {
  const double t = std::trunc(value);
  // Written as a negated comparison so that a NaN, which fails each comparison, ends at the cap
  // instead of reaching the integer cast, which would be undefined for it.
  if (!(t < cResourcesPanel::kValueCap)) return cResourcesPanel::kValueCap;
  return t < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(t);
}

// Like Shown but without the display cap, for rates and debug figures. The fraction is cut toward
// zero, so 2.9 gives 2 and -0.6 gives 0; values beyond the 32-bit range stop at its ends, and a
// NaN gives the minimum.
int32_t Truncated(double value) {
  const double t = std::trunc(value);
  if (!(t > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  return t > 2147483647.0 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(t);
}

// The side's record while the game's scenario stands; a panel of a game being torn down or set
// up may ask before it does.
const cGameSide* BarGameSide(int16_t side) { return cGameScenarioData::SideInGame(side); }

const cGameSide* LocalGameSide() { return BarGameSide(LocalSide()); }

int32_t ArmiesWithQueued(int16_t side) {
  return cActiveObjectInstanceManager::GetInstance()->GetArmyCountWithQueued(side);
}

// The tag's text as a format with one integer, through the checked formatter: a translation
// that asks for more or other values shows nothing rather than reading what was not given.
void FormatTag(const char* tag, int32_t value, char* out, int size) {
  const FormatValue v = FormatValue::Int(value);
  if (size > 0) FormatFigure(cTextLibrary::Text(tag), &v, 1, out, static_cast<size_t>(size));
}

// Lines joined by line feeds into the bar's tip buffer.
struct TipWriter {
  // The buffer must hold at least one byte. One byte is kept back for the terminator, so used
  // stays at or below size - 1 and text that does not fit is cut.
  char* out;
  int size;
  int used = 0;
  void Line(const char* text) {
    // The line feed goes in front of a line, so the first line has none and the text never ends in
    // a stray one. With size 10 and used 6, a five-byte line stores its feed at 6, copies two
    // bytes and terminates at 9.
    if (used > 0 && used < size - 1) out[used++] = '\n';
    const int n = std::min<int>(static_cast<int>(std::strlen(text)), size - 1 - used);
    if (n > 0) std::memcpy(out + used, text, static_cast<size_t>(n));
    used += std::max(n, 0);
    out[used] = 0;
  }
  void Tag(const char* tag) { Line(cTextLibrary::Text(tag)); }
  void Value(const char* tag, int32_t value) {
    char line[256];
    FormatTag(tag, value, line, sizeof line);
    Line(line);
  }
};

// Gives 0, 0 when there is no input handler, so callers need no check of their own.
void MouseAt(int* x, int* y) {
  const cInputHandler* input = cInputHandler::GetCurrent();
  *x = input ? input->m_mouseX : 0;
  *y = input ? input->m_mouseY : 0;
}

void SetStates(cFloatingButton* button, int16_t texture, const int16_t (&sourceX)[3], int16_t sourceY, int16_t size,
               int16_t width, int16_t height) {
  // The shift gives the state masks 1, 2 and 4, one for each source column. The square source of
  // size by size pixels is drawn at width by height.
  for (int state = 0; state < 3; ++state)
    button->SetImage(texture, sourceX[state], sourceY, size, size, static_cast<int16_t>(1 << state), 255, 0, 0, width,
                     height);
}

// A full stone icon in the three states, tinted.
void SetStoneIcon(cFloatingButton* button, int16_t texture, int16_t kind, int16_t shade) {
  // Icons lie side by side in 26-pixel columns, so kind 3 starts at 78. Each is drawn 22 wide,
  // which is the button's width.
  cFloatingImage image =
      cFloatingObject::PackImage(texture, static_cast<int16_t>(26 * kind), 0, 26, 32, 255, 0, 0, 22, 32);
  image.red = image.green = image.blue = shade;
  button->SetImage(image, kImageBase | kImageHover | kImagePressed);
}

// The tutorial panel closed by its player comes back with the page it held; false when there is
// no page to show.
bool ReopenTutorialPage() {
  // The instance test must come first, since the page list is read through the instance.
  if (!cTutorialMenu::HasInstance() || cTutorialMenu::GetInstance()->Pages().empty()) return false;
  cTutorialMenu::GetInstance()->Reopen();
  return true;
}

}  // namespace

// --- The instance ---------------------------------------------------------------------------

void cResourcesPanel::ShowInstance() {
  if (cResourcesPanel* bar = GetInstance()) bar->Show();
}

// Leaves things alone when there is no bar, so it can be called at any time.
void cResourcesPanel::HideInstance() {
  if (PeekInstance()) PeekInstance()->Hide();
}

// Closing ends the object, not just its display, so a pointer to the bar must not be kept across
// it. The static entry points look the instance up afresh for that reason.
void cResourcesPanel::OnClose() { DestroyInstance(); }

// The order matters: the textures and the race must be known before the widgets are built, and the
// widgets must exist before RefreshValues and UpdateSpellButtons write to them.
cResourcesPanel::cResourcesPanel() : cFloatingPanel(PackPosition(0, 0), 1024, 72, 0) {
  SetPriority(10);
  // Only the widgets react: a click on the bare strip reaches the map.
  m_clickThrough = 1;
  cFloatingManager* manager = cFloatingManager::GetInstance();
  m_skin1 = manager->LoadTexture("VQR Skin1.tga");
  m_skin2 = manager->LoadTexture("VQR Skin2.tga");
  m_stoneIcons = manager->LoadTexture("VQR Demonstones.tga");
  m_pixel = manager->LoadTexture("VQR_1_pixel.tga");
  const cGameSide* side = LocalGameSide();
  // Fixed for the life of the bar, because the icons and text places are built from it. Without a
  // side the mortal layout is used, and any race other than mortal gets the demon one.
  m_demon = side && side->m_race != cSide::kMortal;
  // Two 640-pixel source strips are each squeezed to 512, at x 0 and 512, and together span the
  // 1024 of the panel.
  AddImage(m_skin1, 311, 711, 640, 34, kImageBase, 255, 0, 0, 512, 25);
  AddImage(m_skin1, 311, 748, 640, 34, kImageBase, 255, 512, 0, 512, 25);
  AddImage(m_skin1, 903, 116, 111, 58, kImageBase, 255, 466, 0, 92, 45);
  BuildResources();
  BuildButtons();
  RefreshValues();
  UpdateSpellButtons();
}

cResourcesPanel::~cResourcesPanel() { ForgetInstance(this); }

void cResourcesPanel::BuildResources() {
  const ResourceSlot* layout = m_demon ? kDemon : kMortal;
  // The id that AddChild returns is kept in the widget, because OnHover and OnClick receive
  // nothing but that id to identify it.
  const auto child = [this](cFloatingObject* object) { object->m_id = AddChild(object); };
  for (int i = 0; i < kValues; ++i) {
    m_icons[i] = new cFloatingGraphic(PackPosition(layout[i].iconX, 1), 20, 20);
    m_icons[i]->SetImage(m_skin1, layout[i].sourceX, 843, 20, 20, kImageBase, 255, 0, 0, 20, 20);
    m_icons[i]->m_hoverCallback = OnHover;
  }
  // The arrow sits at the right end of the value it belongs to: blood text runs from 783 to 816
  // and the arrow starts at 814, food text runs from 850 to 883 and it starts at 881.
  m_arrow = new cFloatingGraphic(PackPosition(m_demon ? 814 : 881, 6), 10, 10);
  m_arrow->m_visible = 0;
  m_arrow->m_mouseEnabled = 0;
  // The arrow stands after the food among a mortal side's icons, after the blood among a demon's.
  const int arrowAfter = m_demon ? 1 : 2;
  // The icons are created first and added in this second loop, so that the arrow can take its
  // place between two of them in the child order.
  for (int i = 0; i < kValues; ++i) {
    child(m_icons[i]);
    if (i == arrowAfter) child(m_arrow);
  }
  m_repHelp = new cFloatingButton(PackPosition(954, 3), 14, 14);
  SetStates(m_repHelp, m_skin1, {836, 858, 880}, 872, 17, 14, 14);
  m_repHelp->m_hoverCallback = OnHover;
  m_repHelp->m_clickCallback = OnClick;
  child(m_repHelp);
  for (int i = 0; i < kValues; ++i) {
    m_values[i] = new cFloatingText(PackPosition(layout[i].textX, 5), layout[i].textWidth, 20, kBarValueFont, "");
    m_values[i]->m_hoverCallback = OnHover;
    child(m_values[i]);
  }
}

// Everything built here starts hidden. Timers are shown by SetTimerVisible and the tutorial button
// by SetTutorialButtonVisible, so a new bar shows only the resources and the help button.
void cResourcesPanel::BuildButtons() {
  const auto child = [this](cFloatingObject* object) { object->m_id = AddChild(object); };
  for (int16_t k = 0; k < kStones; ++k) {
    m_stones[k] = new cFloatingButton(PackPosition(static_cast<int16_t>(593 + 25 * k), 1), 22, 32);
    SetStoneIcon(m_stones[k], m_stoneIcons, k, 255);
    cFloatingImage disabled =
        cFloatingObject::PackImage(m_stoneIcons, static_cast<int16_t>(26 * k), 0, 26, 32, 255, 0, 0, 22, 32);
    // The disabled picture is the same icon darkened to 80 of 255, so it needs no artwork of its
    // own.
    disabled.red = disabled.green = disabled.blue = 80;
    m_stones[k]->SetImage(disabled, kImageDisabled);
    m_stones[k]->m_visible = 0;
    m_stones[k]->m_enabled = 0;
    child(m_stones[k]);
  }
  for (int t = 0; t < kTimers; ++t) {
    // Timer rows are 32 pixels apart: plate 0 is at y 20 and plate 1 at y 52, each with its text 2
    // pixels lower. Plate and text are separate children and must be shown and hidden together.
    m_timerBacks[t] = new cFloatingGraphic(PackPosition(10, static_cast<int16_t>(20 + 32 * t)), 118, 22);
    m_timerBacks[t]->SetImage(m_skin1, 400, 843, 118, 22, kImageBase, 255, 0, 0, 118, 22);
    m_timerBacks[t]->m_visible = 0;
    m_timerBacks[t]->m_mouseEnabled = 0;
    child(m_timerBacks[t]);
    m_timerTexts[t] =
        new cFloatingText(PackPosition(10, static_cast<int16_t>(22 + 32 * t)), 118, 22, kTimerFont, "00:00");
    m_timerTexts[t]->m_justification = kJustifyCenter | kJustifyVCenter;
    m_timerTexts[t]->m_visible = 0;
    m_timerTexts[t]->m_mouseEnabled = 0;
    child(m_timerTexts[t]);
  }
  for (int s = 0; s < kQuickSpellSlots; ++s) {
    m_quickButtons[s] = new cFloatingButton(PackPosition(static_cast<int16_t>(237 + 29 * s), 1), 19, 19);
    m_quickButtons[s]->m_visible = 0;
    m_quickButtons[s]->m_hoverCallback = OnHover;
    m_quickButtons[s]->m_clickCallback = OnClick;
    child(m_quickButtons[s]);
  }
  m_tutorial = new cFloatingButton(PackPosition(20, 30), 30, 28);
  SetStates(m_tutorial, m_skin2, {428, 467, 506}, 789, 37, 30, 28);
  m_tutorial->m_visible = 0;
  m_tutorial->m_clickCallback = OnClick;
  child(m_tutorial);
}

// --- Per frame --------------------------------------------------------------------------------

void cResourcesPanel::Update(uint32_t now) {
  cFloatingPanel::Update(now);
  RefreshValues();
  UpdateQuickSpells();
  // The selection is followed here, since no selection panel hands its changes on yet; a caster
  // that stays a caster changes nothing.
  RefreshDemonstoneCaster();
  // Timers take the game's clock and not the frame time passed in, the same clock StartTimer
  // reads; mixing the two would make the remaining time meaningless.
  UpdateTimers(cGameTimer::GameTime());
}

// Texts are rewritten only when they change, so the steady frame allocates nothing.
void cResourcesPanel::SetValue(int index, const char* text) {
  cString* shown = m_values[index]->GetText();
  if (std::strcmp(shown->GetText(), text) != 0) shown->Assign(text);
}

// Only the sign of the direction counts for the picture: positive takes the source at 837,
// negative the one at 850, and 0 hides the arrow. The early return keeps the image from being set
// again in each frame.
void cResourcesPanel::SetArrow(int direction) {
  if (direction == m_arrowDirection) return;
  m_arrowDirection = direction;
  m_arrow->m_visible = direction != 0;
  if (direction != 0) m_arrow->SetImage(m_skin1, direction > 0 ? 837 : 850, 847, 10, 10, kImageBase, 255, 0, 0, 10, 10);
}

// Without a side the last texts, colours and arrow stay as they are. Both race branches must set
// the warning value and the rate, since the code after them uses both.
void cResourcesPanel::RefreshValues() {
  const int16_t sideIndex = LocalSide();
  const cGameSide* side = LocalGameSide();
  if (side) {
    const float* stock = side->m_resources.m_amount;
    const int32_t armies = std::min<int32_t>(ArmiesWithQueued(sideIndex), kValueCap);
    char text[kTextSize];
    int32_t warnValue;
    int32_t rate;
    if (m_demon) {
      std::snprintf(text, sizeof text, "%i/%i", armies, Shown(SideManager::GetMaxSouls(sideIndex)));
      SetValue(0, text);
      const int32_t blood = Shown(stock[cResourceAmounts::BLOOD]);
      std::snprintf(text, sizeof text, "%i", blood);
      SetValue(1, text);
      std::snprintf(text, sizeof text, "%i", Shown(stock[cResourceAmounts::STONE]));
      SetValue(2, text);
      warnValue = blood;
      rate = Truncated(side->m_bloodIncome.current);
    } else {
      std::snprintf(text, sizeof text, "%i/%i", armies, Shown(SideManager::GetMaxPopulation(sideIndex)));
      SetValue(0, text);
      std::snprintf(text, sizeof text, "%i", Shown(stock[cResourceAmounts::GOLD]));
      SetValue(1, text);
      const int32_t food = Shown(side->FoodValue());
      std::snprintf(text, sizeof text, "%i", food);
      SetValue(2, text);
      warnValue = food;
      // Cutting toward zero makes slow changes count as none: a food rate of -0.6 becomes 0, so
      // there is neither an arrow nor a warning even when the stock shows 0.
      rate = Truncated(side->m_foodIncome.current);
    }
    std::snprintf(text, sizeof text, "%i", Shown(stock[cResourceAmounts::REPUTATION]));
    SetValue(3, text);
    // Blood running out is a warning whatever the rate; food only while it keeps falling.
    const bool warn = warnValue <= 0 && (m_demon || rate < 0);
    // The colour is set on every refresh, so the -1 values take the red off again as soon as the
    // warning ends.
    cFloatingText* warned = m_values[m_demon ? 1 : 2];
    if (warn)
      warned->SetColour(kRed[0], kRed[1], kRed[2]);
    else
      warned->SetColour(-1, -1, -1);
    SetArrow(rate > 0 ? 1 : rate < 0 ? -1 : 0);
  }
  DebugLines();
}

// Queues one text line for each AI side among the first eight while the AI debug level is at least
// 1. It runs on every refresh, even when the local side is missing.
void cResourcesPanel::DebugLines() {
  const cGameSettings* settings = cGameSettings::GetInstance();
  if (!settings || settings->m_ai_debug_level < 1 || !cFontSystem::GetInstance()) return;
  // Counts the lines drawn, not the sides, so skipped sides leave no gap: the lines stand at y 40,
  // 60, 80 and so on.
  int32_t n = 0;
  char line[160];
  for (int16_t s = 0; s < 8; ++s) {
    const cGameSide* side = BarGameSide(s);
    if (!side || !SideManager::IsAIPlayer(s)) continue;
    const float* stock = side->m_resources.m_amount;
    if (cStatisticsManager::IsDemonSide(s))
      std::snprintf(line, sizeof line, "Side %i - Souls:%i/%i Blood:%i  Stone:%i Fear:%i", s, ArmiesWithQueued(s),
                    SideManager::GetMaxSouls(s), Truncated(stock[cResourceAmounts::BLOOD]),
                    Truncated(stock[cResourceAmounts::STONE]), Truncated(stock[cResourceAmounts::REPUTATION]));
    else
      std::snprintf(line, sizeof line, "Side %i - Pop:%i/%i Gold:%i  Food:%i Reput:%i", s, ArmiesWithQueued(s),
                    SideManager::GetMaxPopulation(s), Truncated(stock[cResourceAmounts::GOLD]),
                    Truncated(side->FoodValue()), Truncated(stock[cResourceAmounts::REPUTATION]));
    cFontSystem::GetInstance()->QueueText(kDebugFont, line, 700, 40 + 20 * n, 255, -1, -1, -1);
    ++n;
  }
}

// --- Timers -----------------------------------------------------------------------------------

bool cResourcesPanel::StartTimer(int timer, int32_t duration) {
  if (timer < 0 || timer >= kTimers) return false;
  const int32_t now = cGameTimer::GameTime();
  Timer& t = m_timers[timer];
  t.start = t.current = now;
  // Added in 64 bits, because the sum may pass the 32-bit range. At time 2147483000 a duration of
  // 1000 would end at 2147484000; it is held at 2147483647, which leaves 647.
  const int64_t end = static_cast<int64_t>(now) + std::max<int32_t>(duration, 0);
  t.end = static_cast<int32_t>(std::min<int64_t>(end, std::numeric_limits<int32_t>::max()));
  return true;
}

bool cResourcesPanel::SetTimerVisible(int timer, bool on) {
  if (timer < 0 || timer >= kTimers) return false;
  // This flag, not the visibility, decides whether a timer counts, reports a remaining time and is
  // saved. Hiding keeps the end time, so a timer shown again has lost the game time that passed
  // meanwhile.
  m_timers[timer].active = on ? 1 : 0;
  m_timerBacks[timer]->m_visible = on ? 1 : 0;
  m_timerTexts[timer]->m_visible = on ? 1 : 0;
  return true;
}

bool cResourcesPanel::IsTimerOn(int timer) const { return timer >= 0 && timer < kTimers && m_timers[timer].active; }

// Measured from the time of the last UpdateTimers, not from the clock at the call. An expired
// timer gives 0 and stays on until it is hidden, and one that is off or out of range gives 0 too.
int32_t cResourcesPanel::GetTimerRemaining(int timer) const {
  if (!IsTimerOn(timer)) return 0;
  return std::max<int32_t>(m_timers[timer].end - m_timers[timer].current, 0);
}

void cResourcesPanel::UpdateTimers(int32_t now) {
  for (int t = 0; t < kTimers; ++t) {
    if (!m_timers[t].active) continue;
    // Must be set before the remaining time is asked for, which is computed from it.
    m_timers[t].current = now;
    const int32_t remaining = GetTimerRemaining(t);
    char text[kTextSize];
    // Whole seconds, rounded down: 125999 gives 02:05, and the last 999 milliseconds already read
    // 00:00. Minutes are not folded into hours, so an hour reads 60:00.
    std::snprintf(text, sizeof text, "%02d:%02d", remaining / 60000, remaining % 60000 / 1000);
    cString* shown = m_timerTexts[t]->GetText();
    if (std::strcmp(shown->GetText(), text) != 0) shown->Assign(text);
  }
}

void cResourcesPanel::SetTutorialButtonVisible(bool on) { m_tutorial->m_visible = on ? 1 : 0; }

// --- Demonstones ------------------------------------------------------------------------------

int32_t cResourcesPanel::GetCurrentDemonstone() {
  return PeekInstance() != nullptr ? PeekInstance()->m_demonstoneCaster : -1;
}

// The first selected object of the local side with the caster class bit decides alone. If its
// level is 0 the result is -1, even when a caster of higher level follows in the selection.
void cResourcesPanel::RefreshDemonstoneCaster() {
  const int32_t old = m_demonstoneCaster;
  m_demonstoneCaster = -1;
  cListIterator it;
  it.Init(cListManager::LIST_SELECTION, 1, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (o->m_side != LocalSide() || (o->m_stats.m_class & cDemonstoneManager::kCasterClassBit) == 0) continue;
    if (o->m_stats.m_level != 0) m_demonstoneCaster = o->m_id;
    break;
  }
  // A change from one caster to another leaves the buttons as they are.
  if ((old == -1) != (m_demonstoneCaster == -1)) UpdateSpellButtons();
}

void cResourcesPanel::UpdateSpellButtons() {
  // A network player's bar was seen refreshed with no demonstone table (the three-program game);
  // until that path is narrowed, the bar shows no spell then.
  if (!cDemonstoneManager::HasInstance()) return;
  for (const cActivatedStone& stone : cDemonstoneManager::GetInstance()->GetActivatedStones(LocalSide())) {
    // The kind indexes the button array below, so the range test has to stay ahead of that access.
    if (!stone.activated || stone.kind < 0 || stone.kind >= kStones) continue;
    cFloatingButton* button = m_stones[stone.kind];
    if (stone.cooldown <= 0) {
      SetStoneIcon(button, m_stoneIcons, stone.kind, 255);
    } else {
      const cDemonStone* type = cDemonstoneManager::KindType(stone.kind);
      // The full cooldown is in seconds and depends on race, while the stone's remaining cooldown
      // is in milliseconds. An unknown type or a zero cooldown counts as fully recharged instead
      // of dividing by zero.
      const int32_t seconds = type ? (m_demon ? type->m_own.deCooldown : type->m_own.huCooldown) : 0;
      // Clamped, so that no strip is negative or wider than its icon.
      const double f = seconds > 0 ? std::clamp(1.0 - stone.cooldown / (seconds * 1000.0), 0.0, 1.0) : 1.0;
      // Rounded down to tenths. The small addend guards exact tenths against floating-point error:
      // 9000 left of 10 seconds gives a fraction slightly below 0.1, which would otherwise fall to
      // 0.
      const double tenths = std::floor(10.0 * f + 1e-9) / 10.0;
      // Despite its name this is the drawn width of the recharged strip, out of 22 pixels. Halfway
      // through it is 11, and the source width below is 11 * 26 / 22 = 13, the same share of the
      // 26-pixel icon.
      const int16_t h = static_cast<int16_t>(22.0 * tenths);
      const int16_t w = static_cast<int16_t>(h * 26 / 22);
      // The dimmed icon is set first and the strip added over it, so the recharged part grows
      // across the icon from the left.
      SetStoneIcon(button, m_stoneIcons, stone.kind, 128);
      if (h > 0)
        button->AddImage(cFloatingObject::PackImage(m_stoneIcons, static_cast<int16_t>(26 * stone.kind), 32, w, 32, 255,
                                                    0, 0, h, 32),
                         kImageBase | kImageHover | kImagePressed);
    }
    // The demonstone screens are where stones are used; the bar never shows these.
    button->m_enabled = 0;
    button->m_visible = 0;
  }
}

// --- Hover and clicks -------------------------------------------------------------------------

void cResourcesPanel::HoverHelp(int16_t child) {
  TipWriter tip{m_tip, kTipSize};
  m_tip[0] = 0;
  const cGameSide* side = LocalGameSide();
  const bool mortal = !side || side->m_race == cSide::kMortal;
  int index = -1;
  // An icon and its text share one index, so both show the same help.
  for (int i = 0; i < kValues; ++i)
    if (m_icons[i]->m_id == child || m_values[i]->m_id == child) index = i;
  if (child == m_repHelp->m_id) {
    tip.Tag("[REPHELP_DESC]");
  } else if (index >= 0) {
    // The layout's resource at this place: population or souls, gold or blood, food or stone,
    // reputation or fear.
    static const char* const kHeads[2][4][2] = {{{"[RES_POP_HEAD]", "[RES_POP_BODY]"},
                                                 {"[RES_GOLD_HEAD]", "[RES_GOLD_BODY]"},
                                                 {"[RES_FOOD_HEAD]", "[RES_FOOD_BODY]"},
                                                 {"[RES_REPUT_HEAD]", "[RES_REPUT_BODY]"}},
                                                {{"[RES_SOUL_HEAD]", "[RES_SOUL_BODY]"},
                                                 {"[RES_BLOOD_HEAD]", "[RES_BLOOD_BODY]"},
                                                 {"[RES_STONE_HEAD]", "[RES_STONE_BODY]"},
                                                 {"[RES_FEAR_HEAD]", "[RES_FEAR_BODY]"}}};
    // These follow the layout the bar was built with, while the race tests below use the side as
    // it is now. When the two disagree, the help is left out.
    const bool gold = !m_demon && index == 1, food = !m_demon && index == 2;
    const bool blood = m_demon && index == 1, stoneValue = m_demon && index == 2;
    // The gold and stone help belongs to their own race's side.
    if ((gold && !mortal) || (stoneValue && (!side || side->m_race != cSide::kDemon))) return;
    if ((food && !mortal) || (blood && mortal)) return;
    tip.Tag(kHeads[m_demon][index][0]);
    tip.Tag(kHeads[m_demon][index][1]);
    if (side && (gold || stoneValue)) {
      tip.Line(" ");
      if (gold)
        tip.Value("[RH_GP]", Truncated(side->m_goldIncome.current));
      else
        tip.Value("[RD_ST]", Truncated(side->m_stoneIncome.current));
    } else if (side && (food || blood)) {
      // The side's rate is already net of what its armies eat: production is the rate with the
      // upkeep given back, consumption the upkeep itself.
      const float rate = food ? side->m_foodIncome.current : side->m_bloodIncome.current;
      const float upkeep = food ? side->m_foodUpkeep : side->m_bloodUpkeep;
      // The upkeep is negative when armies eat: a rate of 5 with an upkeep of -3 gives a
      // production of 8 and a consumption of 3.
      const int32_t production = std::max(Truncated(rate - upkeep), 0);
      const int32_t consumption = std::abs(Truncated(upkeep));
      tip.Line(" ");
      tip.Value(food ? "[RH_FP]" : "[RD_BP]", production);
      tip.Value(food ? "[RH_FC]" : "[RD_BC]", consumption);
      tip.Line(" ");
      // Taken from the two figures just shown, so the three lines always add up. A rate of 5.5
      // with an upkeep of -2.7 shows 8, 2 and 6, where the rate alone would have shown 5.
      tip.Value("[RH_NET]", production - consumption);
    }
  } else {
    for (int s = 0; s < kQuickSpellSlots; ++s) {
      if (m_quickButtons[s]->m_id != child) continue;
      const cSpellDefinition* spell = SpellManager::GetInstance()->GetSpell(m_quickSpells[s]);
      if (m_quickSpells[s] < 0 || !spell) return;
      tip.Tag(spell->Text.GetText());
      tip.Tag(spell->Help.GetText());
      // The number shown starts at 6 for the first slot and wraps after 9, so a fifth slot reads
      // 0.
      tip.Value("[QUICKSPELL_SK_HELP]", (s + 6) % 10);
    }
  }
  if (m_tip[0] == 0) return;
  int x, y;
  MouseAt(&x, &y);
  // The owner is the whole bar, not the widget, so the tooltip's auto-hide waits until the cursor
  // has left the bar's rectangle.
  cPopupHelp::ShowTextAt(this, m_tip, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Tips of the resource icons and values are not taken down on leaving; they stay until another tip
// replaces them or the tooltip's own auto-hide removes them.
void cResourcesPanel::OnHover(int16_t id, int32_t entered) {
  if (!PeekInstance()) return;
  if (entered) {
    PeekInstance()->HoverHelp(id);
    return;
  }
  // Only the reputation help and the quick-spell tips go when the mouse leaves.
  bool hides = id == PeekInstance()->m_repHelp->m_id;
  for (cFloatingButton* button : PeekInstance()->m_quickButtons) hides = hides || id == button->m_id;
  if (hides) {
    PeekInstance()->m_tip[0] = 0;
    cPopupHelp::HideFor(PeekInstance());
  }
}

void cResourcesPanel::OnClick(int16_t id, int32_t pressed, int32_t button) {
  // Acts on the press of button 1 only, so the release that follows does not trigger the action a
  // second time.
  if (!PeekInstance() || !pressed || button != 1) return;
  if (id == PeekInstance()->m_tutorial->m_id) {
    // The button goes only if a page really came back; otherwise it stays for another try.
    if (ReopenTutorialPage()) PeekInstance()->SetTutorialButtonVisible(false);
    return;
  }
  if (id == PeekInstance()->m_repHelp->m_id) {
    // The screen loads the description of the local side's race itself.
    if (cRepInfoMenu* screen = cRepInfoMenu::GetInstance()) screen->Show();
    return;
  }
  for (int s = 0; s < kQuickSpellSlots; ++s)
    if (PeekInstance()->m_quickButtons[s]->m_id == id && PeekInstance()->m_quickButtons[s]->m_enabled)
      PeekInstance()->ClickQuickSpell(s);
}

// --- The saved-game block ---------------------------------------------------------------------

ResourceBarBlock cResourcesPanel::StoredState() const {
  ResourceBarBlock state;
  for (int t = 0; t < kTimers; ++t) {
    state.active[t] = m_timers[t].active;
    state.remaining[t] = m_timers[t].active ? std::max<int32_t>(m_timers[t].end - m_timers[t].current, 0) : 0;
  }
  std::copy(m_quickSpells, m_quickSpells + kQuickSpellSlots, state.quickSpells);
  return state;
}

// Replaces the bar's whole timer and quick-spell state, so whatever the block lacks is turned off
// or emptied.
void cResourcesPanel::TakeState(const ResourceBarBlock& state, const StoredContext& at) {
  for (int t = 0; t < kTimers; ++t) {
    // The block may hold fewer timers than the bar, so the count is tested before the entry is
    // read. Timers beyond it are switched off.
    const bool stored = t < state.timers && state.active[t];
    if (stored) StartTimer(t, state.remaining[t]);
    SetTimerVisible(t, stored);
  }
  // The loaded game's slots are all there is: none of a game before stays.
  for (int s = 0; s < kQuickSpellSlots; ++s) {
    m_quickSpells[s] = -1;
    m_quickButtons[s]->m_visible = 0;
  }
  // Blocks before version 91 bring no slots, so the slots just emptied stay empty.
  if (at.version >= 91)
    for (int s = 0; s < kQuickSpellSlots; ++s) PlaceQuickSpell(s, state.quickSpells[s]);
}

// Without a bar a default block is written, so the record is in the stream either way and Load can
// read it unconditionally.
int16_t cResourcesPanel::Save(cFile& stream, const StoredContext& at) {
  const ResourceBarBlock state = PeekInstance() ? PeekInstance()->StoredState() : ResourceBarBlock();
  return WriteRecord(stream, state, at);
}

int16_t cResourcesPanel::Load(cFile& stream, const StoredContext& at) {
  ResourceBarBlock state;
  // The record is read before the bar is looked up, so the stream moves past it even when there is
  // no bar to take it. On a failed read the bar keeps its state and the status goes to the caller.
  const int16_t status = ReadRecord(stream, state, at);
  if (status != kStoredOk) return status;
  if (cResourcesPanel* bar = GetInstance()) bar->TakeState(state, at);
  return kStoredOk;
}
