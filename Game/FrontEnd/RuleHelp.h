// The help pair ("str_helptitle", "str_helpdesc") the rule widgets of the set-up screens and
// the briefing show while the pointer is over them. Their ids are the same on every screen.
#pragma once

#include <cstdint>

class cVorlMenu;

namespace frontend {

enum RuleWidgetId : int32_t {
  kRuleVictoryId = 400,
  kRuleAgeId = 401,
  kRuleNeutralId = 403,
  kRuleResourceId = 404,
  kRuleHiddenMapId = 500,
  kRuleFogId = 501,
  kRuleAIResignsId = 502,
};

// What the help of a rule depends on: the chosen victory type, whether the age may be chosen,
// the neutral strength's entry and the resource set-up's entry.
struct RuleHelpState {
  int victoryType = 0;
  bool ageEnabled = false;
  int neutralEntry = -1;
  int resourceEntry = -1;
};

// Shows the help of the rule widget id; any other id (-1) empties both texts.
void ShowRuleHelp(cVorlMenu* menu, int32_t id, const RuleHelpState& state);
// Whether the id is one of the rule widgets with help.
bool IsRuleWidget(int32_t id);
// The id of the visible rule widget (of victory, age, resources and the three check boxes, the
// disabled included) under the point; -1 when none is.
int32_t RuleWidgetAt(cVorlMenu* menu, int16_t x, int16_t y);
// Of those six rule widgets, the name of each.
extern const char* const kRuleWidgetNames[6];

}  // namespace frontend
