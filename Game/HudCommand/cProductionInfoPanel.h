// The production info box beside a hovered production button: the option's name, its cost in
// the local race's resources, what it still requires (white when met, red when not) and its
// description; for armies the unit's fighting statistics while the right mouse button or a
// Control key is held. It keeps itself up to date and hides itself when there is nothing to show.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"
#include "Game/HudCommand/cProductionSubPanel.h"

class cFloatingText;
class cMapObjectActive;
class cResourceAmounts;
struct cTypeRequirements;

class cProductionInfoPanel final : public cFloatingPanel, public GamePanelInstance<cProductionInfoPanel> {
public:
  enum { kWidth = 320, kHeight = 124, kPriority = 1100, kCostPairs = 4, kStats = 8, kRefillPeriod = 1000 };
  enum { kCostPitch = 45, kCostRight = 57, kTitleMargin = 34 };

  // The page's hover left the option or the page closed: the box hides at its next update.
  static void ClearItem();
  // A change of costs: a shown box fills itself again at its next update.
  static void CostsChanged();

  ~cProductionInfoPanel() override;
  void Update(uint32_t now) override;
  void OnClose() override;

  void FillContent();
  void LayOut();

  // The requirement list's text: "[REQUIRES_]", two blanks and up to three names.
  static void BuildRequirementsText(const cTypeRequirements& requirements, char* out, int size);
  // Whether the selected building of the local side (or its parent) has what is required.
  static bool AreRequirementsMet(const cTypeRequirements& requirements);

  cFloatingText* Text(int16_t index) const;

  ProductionKey m_item;
  ProductionKey m_shownItem;
  int32_t m_detail = 0;
  uint8_t m_dirty = 0;
  int64_t m_lastFillTime = -1;
  int16_t m_costCount = 0;
  int16_t m_skinTexture = -1;
  int16_t m_titleText = -1, m_requirementsText = -1, m_infoText = -1, m_descriptionText = -1;
  int16_t m_costIcon[kCostPairs] = {-1, -1, -1, -1};
  int16_t m_costText[kCostPairs] = {-1, -1, -1, -1};
  int16_t m_statText[kStats] = {-1, -1, -1, -1, -1, -1, -1, -1};

private:
  cProductionInfoPanel();
  friend class Singleton<cProductionInfoPanel>;
  void FillObject(const ProductionOption& option);
  void FillBuilding(const ProductionOption& option, const cMapObjectActive& type);
  void FillArmy(const ProductionOption& option, const cMapObjectActive& type);
  void FillTech(const ProductionOption& option);
  void FillSpell(const ProductionOption& option);
  void SetCostRow(const cResourceAmounts& cost, bool mortal);
  void SetRequirements(const cTypeRequirements& requirements);
  void ClearStats();
};
