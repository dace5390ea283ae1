// The selections panel in the bottom-right corner of a running game: the portraits of the
// selected armies with their health and power bars, the garrison of a selected building (or only
// its rough size for a player who may not look inside), the demon stone help, and, for the local
// side's own armies, the command buttons of one of them, the current unit. Every view is built
// anew on a rebuild request; between rebuilds only the bars and the unit buttons change.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Game/Hud/GamePanelInstance.h"
#include "Framework/Base/cString.h"
#include "Game/Hud/cFloatingPanel.h"

class cArmyInstance;
class cBuildingInstance;
class cFloatingGraphic;
struct cAttackDescription;
struct cSpellDefinition;

enum SelectionsView : int32_t { SELECTIONS_BUILDING = 0, SELECTIONS_GRID = 1, SELECTIONS_OWN = 2 };

class cSelectionsPanel final : public cFloatingPanel, public GamePanelInstance<cSelectionsPanel> {
public:
  enum { kWidth = 324, kHeight = 184, kX = -508, kY = -183, kAnchor = 12, kPriority = 5 };
  enum { kUnitTable = 128, kButtonRefreshPeriod = 1000, kMaxCallbackName = 255 };
  enum { kFloatingId = 1602 };
  // The button run the script host reads by position: two spell buttons, the castable flags,
  // promote, commander, divider.
  enum { RUN_SPELL0 = 0, RUN_SPELL1 = 1, RUN_CASTABLE = 2, RUN_PROMOTE = 3, RUN_COMMANDER = 4, RUN_DIVIDER = 5 };
  enum { CALLBACK_SPELL0 = 0, CALLBACK_SPELL1 = 1, CALLBACK_PROMOTE = 2, CALLBACK_COMMANDER = 3 };

  // The level loader's calls around a level's start and a change of resolution.
  static void ShowInstance();
  static void HideInstance();
  // The selection changed: the view is built anew at the next update.
  static void RequestRebuild();
  // A shown unit's life or power changed: the bars are filled anew at the next update.
  static void RequestBars();
  // Re-evaluates the current unit's buttons (spells, promote, commander).
  static void RefreshUnitButtons();
  // The next build of the unit buttons keeps the current unit (a promotion changed leadership).
  static void KeepCurrentUnit();
  // The unit whose buttons are shown; -1 for none.
  static int32_t GetCurrentUnit();
  // The panel's floating id, -1 while there is no panel.
  static int16_t GetFloatingId();
  // The script host's value n of the button run: -4..-1 the attack buttons, 0..5 the run; any
  // other n gives false.
  static bool GetButtonValue(int32_t n, int16_t* value);
  // The script function of the first (0) or second (1) spell button; others are ignored, and so
  // is a name longer than 255 bytes (false).
  static bool SetSpellButtonFunction(int32_t which, const char* function);
  static cString GetSpellButtonCallback(int32_t which);
  static cString GetPromoteCallback();
  static cString GetCommanderCallback();

  ~cSelectionsPanel() override;
  void Update(uint32_t now) override;
  void OnClose() override;
  void Show() override;
  void Hide() override;

  void Rebuild();
  void RefreshBars();
  // Views (SelectionsGrid.cpp).
  void BuildSelectionGrid();
  void BuildOwnSelectionGrid();
  void BuildBuildingView();
  void BuildPowerBars();
  // Unit buttons (SelectionsUnitButtons.cpp).
  void BuildUnitButtons();
  void ShowUnitButtons();
  void RefreshButtons();

  // Bar fills: a maximum of 0 or less, or a percent below 0, draws an empty fill.
  void SetHealthBar(cFloatingGraphic* bar, int32_t percent, bool large) const;
  void SetPowerBar(cFloatingGraphic* bar, int32_t percent, bool large) const;
  static int32_t LifePercent(const cArmyInstance& army);
  static int32_t PowerPercent(const cArmyInstance& army);

  // The unit a grid button (or the bar after it) shows; null for none.
  cArmyInstance* UnitOfChild(int16_t child) const;
  cFloatingObject* Child(int16_t index) const {
    return index >= 0 && index < m_childCount ? m_children[index] : nullptr;
  }
  cFloatingButton* ButtonChild(int16_t index) const;
  int16_t Texture(int which) const { return m_textures[which]; }
  int32_t LocalRace() const { return m_race; }

  // Mouse callbacks of the grids and the unit buttons; they find the panel themselves.
  static void OnUnitButtonHover(int16_t id, int32_t entered);
  static void OnUnitButtonClick(int16_t id, int32_t pressed, int32_t button);
  static void OnAttackButtonHover(int16_t id, int32_t entered);
  static void OnSpellButtonHover(int16_t id, int32_t entered);
  static void OnSpellButtonClick(int16_t id, int32_t pressed, int32_t button);
  static void OnPromoteButtonHover(int16_t id, int32_t entered);
  static void OnPromoteButtonClick(int16_t id, int32_t pressed, int32_t button);
  static void OnCommanderButtonHover(int16_t id, int32_t entered);
  static void OnCommanderButtonClick(int16_t id, int32_t pressed, int32_t button);

  enum { SKIN1 = 0, SKIN2 = 1, FUNCTION_BUTTONS = 2, PIXEL = 3 };

  uint8_t m_rebuildRequested = 1;
  uint8_t m_barsRequested = 0;
  int32_t m_unitTable[kUnitTable];
  // The units a build left out for want of room; told once per build.
  int32_t m_unitsLeftOut = 0;
  VectorDynArray<int16_t> m_healthBars{30};
  VectorDynArray<int16_t> m_powerBars{30};
  // The unit of each power bar, beside its index.
  VectorDynArray<int32_t> m_powerBarUnits{30};
  int16_t m_garrisonLabelIndex = -1;
  int16_t m_helpTextIndex = -1;
  int32_t m_viewKind = 0;  // 1 building view, 0 grids
  int16_t m_garrisonHelpIndex = -1;
  uint8_t m_pinned = 1;
  int16_t m_textures[4] = {-1, -1, -1, -1};
  int64_t m_nextButtonRefresh = -1;
  // The game time at which the soonest recharge band on a spell button ends; -1 with none shown.
  // The buttons are dressed anew at that moment, so that a spell looks ready when it is.
  int32_t m_bandsEnd = -1;
  int16_t m_attackButtons[4] = {-1, -1, -1, -1};
  int16_t m_buttonRun[6] = {-1, -1, 0, -1, -1, -1};
  // The full ids of the two spell buttons (the buttons' own 16-bit tags only mark the slot).
  int32_t m_spellIds[2] = {-1, -1};
  // The description index of each attack button; -1 for an empty slot.
  int16_t m_attackTags[4] = {-1, -1, -1, -1};
  int32_t m_currentUnit = -1;
  uint8_t m_ownSelectionShown = 0;
  uint8_t m_keepCurrentUnit = 0;
  cString m_callbacks[4];
  int32_t m_race = 0;

  uint8_t CastableFlag(int which) const {
    return static_cast<uint8_t>((static_cast<uint16_t>(m_buttonRun[RUN_CASTABLE]) >> (8 * which)) & 0xFF);
  }
  void SetCastableFlag(int which, bool castable);
  // Runs a script function the scenario hung on a button, when it named one.
  void RunCallback(int which, int16_t child, int32_t pressed, int32_t button) const;

private:
  cSelectionsPanel();
  friend class Singleton<cSelectionsPanel>;
  // Grid pieces (SelectionsGrid.cpp).
  void ClearView(int32_t viewKind);
  void BuildGrid(int blocksPerRow);
  // Unit button pieces (SelectionsUnitButtons.cpp).
  void ChooseCurrentUnit();
  cFloatingButton* AddButton(int16_t x, int16_t y, int16_t* index);
  void SetRaceFrame(cFloatingButton* button) const;
  // The attack's icon, with the number image of that index (-1 none).
  void DressAttack(cFloatingButton* button, const cAttackDescription& description, int number) const;
  void DressSpell(cFloatingButton* button, const cSpellDefinition& spell, bool castable) const;
  // A spell slot for the unit's type: its spell, or the empty slot when the type has fewer.
  void PlaceSpell(cFloatingButton* button, const cArmyInstance& army, int slot, bool bands);
  void DressSpellState(cFloatingButton* button, const cArmyInstance& army, int slot, bool bands);
  // The bands of the spell's recharges still running; the earliest time one ends, -1 for none.
  int32_t AddRechargeBands(cFloatingButton* button, const cArmyInstance& army, const cSpellDefinition& spell,
                           int32_t spellId) const;
  void DressEmptySpell(cFloatingButton* button) const;
  void DressPromote(cFloatingButton* button) const;
  void DressCommander(cFloatingButton* button) const;
  // Adds a unit's button and bar at a cell; false when the tables are full.
  bool AddUnit(cArmyInstance& army, int16_t column, int16_t row, bool large);
  // Lays out units of one size in blocks from the block cursor; stops at the row limit (-1 none).
  void AddBlocks(cArmyInstance* const* units, int count, bool large, int blocksPerRow, int rowLimit,
                 int16_t* blockColumn, int16_t* blockRow);
  void AddText(const char* tag, int16_t x, int16_t y, int16_t width, int16_t height, int16_t font, int16_t* index);
  void AddDemonStoneHelp();
  // An empty panel explains the demon stone the info panel shows (hovered, say); once the info
  // panel shows nothing, a panel holding only that help is built again.
  void FollowInfoPanel();
  void HideWhenNothingSelected();
};
