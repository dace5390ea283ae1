// The resource bar across the top of the game screen: the local side's population and three
// resources with a trend arrow for its food or blood, hover help with the rates, two countdowns
// that scripts start, the five quick-spell slots, the reputation help and tutorial buttons, and
// the current demonstone caster the demonstone screens read. Its layout follows the local side's
// race when it is built. The timers and the quick-spell slots travel in the saved game.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
class cFloatingText;

// The bar's saved-game block. Timer entries beyond the two the bar keeps, a negative remaining
// time or a block cut short refuse it whole.
struct ResourceBarBlock {
  enum { kTimers = 2, kSlots = 5 };
  int32_t timers = kTimers;
  uint8_t active[kTimers] = {};
  int32_t remaining[kTimers] = {};
  int32_t quickSpells[kSlots] = {-1, -1, -1, -1, -1};

  // From version 53 a count leads the timers; versions 15 to 52 hold timer 0 alone, older ones
  // no timer; the quick spells follow from version 91.
  template <class F>
  void Fields(F& f, const StoredContext& at) {
    if (at.version >= 53) {
      f("timers", timers);
      f.Check(timers >= 0 && timers <= kTimers);
    } else {
      timers = at.version >= 15 ? 1 : 0;
    }
    for (int32_t t = 0; t < timers && t < kTimers; ++t) {
      f("active", active[t]);
      if (active[t] == 0) continue;
      f("remaining", remaining[t]);
      f.Check(remaining[t] >= 0);
    }
    if (at.version >= 91) f("quickSpells", quickSpells);
  }
};

class cResourcesPanel final : public cFloatingPanel, public GamePanelInstance<cResourcesPanel> {
public:
  enum { kQuickSpellSlots = ResourceBarBlock::kSlots, kTimers = ResourceBarBlock::kTimers, kStones = 8 };
  enum { kValues = 4, kTextSize = 32, kTipSize = 1024 };
  // The values shown are capped here.
  enum { kValueCap = 9999 };

  // The level loader's calls around a change of resolution and the conversation banner's.
  static void ShowInstance();
  static void HideInstance();

  // The quick-spell slots, for the quick-spell screen, the keys and the scripts: nothing (and
  // -1) without a bar. A slot outside 0..4 is ignored and reads -1.
  static void SetQuickSpell(int slot, int32_t spell);
  static int32_t GetQuickSpell(int slot);
  // The slot's button pressed as a click would, while it is active.
  static void PressQuickSpell(int slot);
  // The current demonstone caster of the local side, for the demonstone screen; -1 for none or
  // without a bar.
  static int32_t GetCurrentDemonstone();

  // The saved-game block of the bar there is, or of an empty bar; a block that is refused
  // changes nothing.
  static int16_t Save(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at);

  void Update(uint32_t now) override;
  void OnClose() override;

  void RefreshValues();
  void UpdateSpellButtons();
  void RefreshDemonstoneCaster();
  void UpdateQuickSpells();

  // Timers 0 and 1; any other number is refused. A negative duration counts as 0.
  bool StartTimer(int timer, int32_t duration);
  bool SetTimerVisible(int timer, bool on);
  bool IsTimerOn(int timer) const;
  int32_t GetTimerRemaining(int timer) const;
  void UpdateTimers(int32_t now);
  void SetTutorialButtonVisible(bool on);

  // Places the spell: an unknown id is ignored, a spell in another slot leaves it.
  void PlaceQuickSpell(int slot, int32_t spell);
  // What a click with the left button does on an active slot.
  void ClickQuickSpell(int slot);
  // The hover help of a widget entered, by its child index.
  void HoverHelp(int16_t child);

  ResourceBarBlock StoredState() const;
  void TakeState(const ResourceBarBlock& state, const StoredContext& at);

  struct Timer {
    uint8_t active = 0;
    int32_t start = 0, current = 0, end = 0;
  };

  bool m_demon = false;
  int16_t m_skin1 = -1, m_skin2 = -1, m_stoneIcons = -1, m_pixel = -1;
  cFloatingGraphic* m_icons[kValues] = {};
  cFloatingText* m_values[kValues] = {};
  cFloatingGraphic* m_arrow = nullptr;
  int m_arrowDirection = 0;
  cFloatingButton* m_repHelp = nullptr;
  cFloatingButton* m_stones[kStones] = {};
  cFloatingGraphic* m_timerBacks[kTimers] = {};
  cFloatingText* m_timerTexts[kTimers] = {};
  cFloatingButton* m_quickButtons[kQuickSpellSlots] = {};
  cFloatingButton* m_tutorial = nullptr;
  int32_t m_demonstoneCaster = -1;
  int32_t m_quickSpells[kQuickSpellSlots] = {-1, -1, -1, -1, -1};
  // The band height drawn on each slot's button, -1 for none; redrawn only when it changes.
  int16_t m_bandHeight[kQuickSpellSlots] = {-1, -1, -1, -1, -1};
  Timer m_timers[kTimers];
  // The last hover help shown, its lines joined by line feeds.
  char m_tip[kTipSize] = "";

private:
  cResourcesPanel();
  ~cResourcesPanel() override;
  friend class Singleton<cResourcesPanel>;
  void BuildResources();
  void BuildButtons();
  void SetValue(int index, const char* text);
  void SetArrow(int direction);
  void DebugLines();
  void DrawQuickSpellButton(int slot);
  int32_t QuickSpellBand(int slot) const;
  bool QuickSpellActive(int slot, uint32_t centre) const;
  static void OnHover(int16_t id, int32_t entered);
  static void OnClick(int16_t id, int32_t pressed, int32_t button);
};
