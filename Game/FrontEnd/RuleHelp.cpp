/*
 * Maps a rule widget to its help title and description and writes both into the menu's two help
 * texts. RuleWidgetAt turns a pointer position into a widget id, and ShowRuleHelp turns that id
 * and the current rule state into a pair of text tags. An id without help, such as the -1 for no
 * hit, clears the texts.
 */
#include "Game/FrontEnd/RuleHelp.h"

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Game/FrontEnd/FrontEndWidgets.h"

namespace frontend {

const char* const kRuleWidgetNames[6] = {"drop_victory",    "drop_age",  "drop_resource",
                                         "check_hiddenmap", "check_fog", "check_airesigns"};

namespace {
// Runs parallel to kRuleWidgetNames: RuleWidgetAt finds a widget by the name at an index and
// returns the id at the same index, so both must keep one order.
const int32_t kRuleWidgetIds[6] = {kRuleVictoryId,   kRuleAgeId, kRuleResourceId,
                                   kRuleHiddenMapId, kRuleFogId, kRuleAIResignsId};

struct Pair {
  const char* title;
  const char* desc;
};
const Pair kVictoryHelp[4] = {{"[ANNIHILATION]", "[ANNIH_HELP]"},
                              {"[KINGOFTHEHILL]", "[KINGOFTHEHILL_HELP]"},
                              {"[DIEDIABLO]", "[DIEDIABLO_HELP]"},
                              {"[DOMINATION]", "[DOMINATION_HELP]"}};
const Pair kNeutralHelp[3] = {
    {"[WEAKNEUTRAL]", "[WEAK_HELP]"}, {"[AVERAGENEUTRAL]", "[NORMAL_HELP]"}, {"[STRONGNEUTRAL]", "[STRONG_HELP]"}};
const Pair kResourceHelp[3] = {{"[LOW_RESOURCE]", "[LOW_RESOURCE_HELP]"},
                               {"[MEDIUM_RESOURCE]", "[MEDIUM_RESOURCE_HELP]"},
                               {"[HIGH_RESOURCE]", "[HIGH_RESOURCE_HELP]"}};
}  // namespace

// The neutral strength is tested apart because it is not among the six ids, so RuleWidgetAt never
// returns it.
bool IsRuleWidget(int32_t id) {
  if (id == kRuleNeutralId) return true;
  for (int32_t rule : kRuleWidgetIds)
    if (rule == id) return true;
  return false;
}

void ShowRuleHelp(cVorlMenu* menu, int32_t id, const RuleHelpState& state) {
  Pair help = {"", ""};
  switch (id) {
    case kRuleVictoryId:
      // A type outside 0 to 3 shows the first entry, while a neutral or resource entry outside 0
      // to 2 leaves both texts empty.
      help = kVictoryHelp[state.victoryType >= 0 && state.victoryType <= 3 ? state.victoryType : 0];
      break;
    case kRuleAgeId: help = {"[AGE]", state.ageEnabled ? "[AGE_DESC_A]" : "[AGE_DESC_B]"}; break;
    case kRuleNeutralId:
      if (state.neutralEntry >= 0 && state.neutralEntry <= 2) help = kNeutralHelp[state.neutralEntry];
      break;
    case kRuleResourceId:
      if (state.resourceEntry >= 0 && state.resourceEntry <= 2) help = kResourceHelp[state.resourceEntry];
      break;
    case kRuleHiddenMapId: help = {"[HIDDENMAP]", "[HIDDENMAP_DESC]"}; break;
    case kRuleFogId: help = {"[FOGOFWAR]", "[FOGOFWAR_DESC]"}; break;
    case kRuleAIResignsId: help = {"[AIRESIGN]", "[AIRESIGN_DESC]"}; break;
    default: break;
  }
  SetWidgetText(menu, "str_helptitle", *help.title ? Text(help.title) : "");
  SetWidgetText(menu, "str_helpdesc", *help.desc ? Text(help.desc) : "");
}

int32_t RuleWidgetAt(cVorlMenu* menu, int16_t x, int16_t y) {
  for (int i = 0; i < 6; ++i) {
    cWindow* w = menu->FindWidget(kRuleWidgetNames[i]);
    if (!w || !w->m_Visible) continue;
    const int left = w->GetAbsX(), top = w->GetAbsY();
    // The right and bottom edges are exclusive: a widget at 100 with width 20 takes x from 100 to
    // 119. Where widgets overlap, the earlier name wins.
    if (x >= left && x < left + w->m_Width && y >= top && y < top + w->m_Height) return kRuleWidgetIds[i];
  }
  return -1;
}

}  // namespace frontend
