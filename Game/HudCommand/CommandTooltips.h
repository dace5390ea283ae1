// The command panel's tooltips: for each command the title, costs and help the HUD tooltip shows
// while the mouse is over its button. The lines are built here and handed to the tooltip as
// text; the bold flag and the cost items travel with each line for the tooltip's own drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cFloatingObject;
class cResourceAmounts;

namespace command {

struct CostItem {
  int16_t icon;
  int32_t amount;
};

struct TooltipLine {
  std::string tag;   // the text library's tag the line came from; "" for a cost line
  std::string text;  // as shown: translated and formatted
  bool bold = false;
  // A cost line holds up to three items.
  std::vector<CostItem> costs;
};

using Tooltip = std::vector<TooltipLine>;

struct UpgradeTexts {
  const char* title;
  const char* query;
  const char* help;
};
// The texts of an upgrade action 1..7; null for 0 and any other value.
const UpgradeTexts* UpgradeTextsOf(int32_t action);

// The cost items of a cost: gold and stone when positive, then reputation, blood, souls and food
// while fewer than three are listed.
std::vector<CostItem> CostItems(const cResourceAmounts& cost);
// The name of a missing resource (by the shortfall index); souls have none.
const char* MissingResourceTag(int resource);

// The lines of a command's tooltip for the present selection; position is the row-major
// position of an upgrade choice button.
Tooltip BuildTooltip(int32_t command, int position);
// Shows the lines in the tooltip for its owner, anchored at a point of the virtual screen.
void ShowTooltipLines(cFloatingObject* owner, const Tooltip& lines, int16_t x, int16_t y);
// The lines the tooltip shows now; empty when none is up.
const Tooltip& ShownTooltip();
void HideTooltip();

// Hover callbacks (child index, entered): on entering, the tooltip of the command at the mouse.
void OnDestroyBuildingHover(int16_t id, int32_t entered);
void OnDestroyArmiesHover(int16_t id, int32_t entered);
void OnUpgradeHover(int16_t id, int32_t entered);
void OnUpgradeChoiceHover(int16_t id, int32_t entered);
void OnBackHover(int16_t id, int32_t entered);
void OnRepairHover(int16_t id, int32_t entered);
void OnPromoteHover(int16_t id, int32_t entered);
void OnAttitudeHover(int16_t id, int32_t entered);
void OnProtectHover(int16_t id, int32_t entered);
void OnStopHover(int16_t id, int32_t entered);
void OnRallyHover(int16_t id, int32_t entered);
void OnCombatModeHover(int16_t id, int32_t entered);
void OnDemonstoneHover(int16_t id, int32_t entered);
void OnDiplomacyHover(int16_t id, int32_t entered);
void OnEspionageHover(int16_t id, int32_t entered);
void OnSpellHover(int16_t id, int32_t entered);

}  // namespace command
