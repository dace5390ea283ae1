// The production pages: a grid of square buttons above the command panel, one per production
// option of the selected building of the local side (armies to train, buildings to attach,
// techs to research, spells to learn). A button's look tells whether the option can be ordered
// and what is missing; hovering it places the production info box beside it; a click queues the
// option or starts placing the building. Buttons name their option by (building, kind, index,
// id) and look it up at each use, since a building's option lists die with the building.
#pragma once

#include <cstdint>

#include "Game/Hud/cFloatingPanel.h"

class cBuildingInstance;
class cFloatingText;
struct ProductionOption;

// The fixed frame of a sub-panel of the command panel: 220 x 444 (four columns by eight rows of
// 52-pixel cells with 4-pixel gaps), lifted 10 pixels above the position given.
class cControlSubPanel : public cFloatingPanel {
public:
  enum { kWidth = 220, kHeight = 444, kLift = 10 };
  cControlSubPanel(int32_t position, int32_t anchor);
  void Update(uint32_t now) override;
  void Hide() override = 0;
  // Shows the panel; the flag is for sub-panels that open in more than one way.
  virtual void Open(int flag);
  virtual void Refresh() = 0;
};

// An option of a building, named so that a stale name finds nothing.
struct ProductionKey {
  int32_t building = -1;
  int16_t race = 0;
  int16_t kind = 0;
  int16_t index = -1;
  int32_t id = -1;
  // The option, when the building is alive and still offers it at that place; null otherwise.
  const ProductionOption* Resolve() const;
  bool operator==(const ProductionKey& other) const {
    return building == other.building && race == other.race && kind == other.kind && index == other.index &&
           id == other.id;
  }
  bool operator!=(const ProductionKey& other) const { return !(*this == other); }
};

class cProductionSubPanel final : public cControlSubPanel {
public:
  // Sixteen buttons fill the four-by-eight grid's right half: more options get no button.
  enum { kMaxButtons = 16, kCell = 52, kPitch = 56, kRows = 8, kQueueLimit = 104 };
  // Where the function panel puts every page: the panel's corner lands at (888, 67).
  enum { kPageX = -136, kPageY = -691, kAnchor = 12, kPriority = 1000 };
  enum { kInfoWidth = 320, kInfoHeight = 124 };
  enum { kAlphaFull = 255, kAlphaDim = 120, kAlphaOverlay = 224 };
  enum Page { PAGE_ARMIES = 0, PAGE_BUILDINGS = 1, PAGE_TECHS = 2, PAGE_SPELLS = 3 };

  cProductionSubPanel(int page, int32_t position);
  ~cProductionSubPanel() override;

  void OnClose() override;
  void Hide() override;
  void Open(int flag) override;
  void Refresh() override;

  // The option of a button; null for an index outside the buttons or a stale option.
  const ProductionOption* GetItem(int index) const;
  const ProductionKey* GetKey(int index) const { return index >= 0 && index < m_itemCount ? &m_keys[index] : nullptr; }
  cFloatingButton* Button(int index) const;
  cFloatingText* HelpLine() const;
  // The buttons of the page for the building (which Refresh has checked).
  void BuildButtons(cBuildingInstance& building);
  // The buttons under the cursor (screen position) take the state of the mouse button held;
  // the others lose their hover.
  void KeepPressed(int16_t mouseX, int16_t mouseY);
  // A button's place for the n-th of N options of the page.
  static int32_t LayoutPosition(int n, int total);
  // The missing-resource icon's x in the skin for a resource index; 0 for none.
  static int16_t LackIconX(int resource, bool mortal);

  static void OnItemHover(int16_t index, int32_t entered);
  static void OnItemClick(int16_t index, int32_t pressed, int32_t button);

  int m_page;
  int32_t m_buildingId = -1;
  int16_t m_itemCount = 0;
  ProductionKey m_keys[kMaxButtons];
  int16_t m_skinTexture = -1;
  int16_t m_greyPortraitTexture = -1;
  int16_t m_helpTextIndex = -1;
  // The button under the mouse at the last refresh, -1 none.
  int16_t m_hovered = -1;

private:
  void SetHelpLine(cBuildingInstance& building);
};
