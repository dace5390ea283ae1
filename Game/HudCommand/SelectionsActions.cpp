// What the current unit's buttons do when pressed and the help they show while the mouse rests
// on them: attack chances, casting or aiming a spell, the quick-spell bar, promotion, commanders,
// and the script functions a scenario hangs on the spell, promote and commander buttons.
#include <string>

#include "Framework/Text/cVorlCursor.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Armies/cCommanderList.h"
#include "Framework/Text/TextFormat.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cAttackSet.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Hud/cPopupHelp.h"
#include "Game/HudCommand/CommandActions.h"
#include "Game/HudCommand/CommandTooltips.h"
#include "Game/HudCommand/SelectionsUnits.h"
#include "Game/HudCommand/cCommandPanel.h"
#include "Game/HudCommand/cSelectionsPanel.h"
#include "Game/InGame/cQuickSpellMenu.h"
#include "Game/Input/cGameInputHandler.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/Sound/cvqrSoundManager.h"

using namespace selections;
using command::Tooltip;
using command::TooltipLine;

namespace {

TooltipLine Line(const char* tag, bool bold = false) {
  TooltipLine line;
  line.tag = tag ? tag : "";
  line.text = tag ? frontend::Text(tag) : "";
  line.bold = bold;
  return line;
}

// A translated text used as a format: only the value given may be read, of its kind.
TooltipLine Formatted(const char* tag, FormatValue value, bool bold = false) {
  TooltipLine line;
  line.tag = tag;
  char out[512];
  // A translation whose places do not take the one value shows no line rather than a wrong one.
  FormatFigure(frontend::Text(tag), &value, 1, out, sizeof out);
  line.text = out;
  line.bold = bold;
  return line;
}

// The tooltip for a button of the panel, with one line in red when `red` is 0 or more.
// The button owns its help, so the help goes the moment the pointer leaves the button: owned by
// the panel, it stayed while the pointer crossed into the command panel beside it.
void ShowHelp(cSelectionsPanel* panel, int16_t id, const Tooltip& lines, int red) {
  int16_t x = 0, y = 0;
  GetMousePositionXY(&x, &y);
  cFloatingButton* button = panel->ButtonChild(id);
  command::ShowTooltipLines(button ? static_cast<cFloatingObject*>(button) : panel, lines, x, y);
  if (red >= 0) cPopupHelp::GetInstance()->SetLineColour(static_cast<int16_t>(red), 255, 0, 0);
}

// The panel and its current unit, when both exist.
cArmyInstance* CurrentUnit(cSelectionsPanel** panel) {
  *panel = cSelectionsPanel::HasInstance() ? cSelectionsPanel::GetInstance() : nullptr;
  return *panel ? ArmyById((*panel)->m_currentUnit) : nullptr;
}

void PlayLevelUp() {
  if (cvqrSoundManager::HasInstance())
    cvqrSoundManager::GetInstance()->PlayScreenSound("Assets\\Sounds\\Armies\\LevelUp.wav", -1, -1, -1, -1);
}

}  // namespace

// The attack help's lines: the chance shown is the attack's share of its class at the unit's
// level.
Tooltip selections::AttackHelp(const cArmyInstance& army, int index, int* red) {
  Tooltip lines;
  *red = -1;
  const cAttackDescription* description = Description(army, index);
  if (!description) return lines;
  const int16_t level = army.m_stats.m_level;
  const bool levelMet = level >= description->require_level;
  lines.push_back(Line(description->name.GetText(), true));
  const bool hasText = !description->text.IsEmpty();
  if (levelMet) {
    if (description->chance > 0.0f) {
      const int32_t classFlag = (description->flags & 2) ? 2 : 4;
      float sum = 0.0f;
      for (const cAttackDescription& other : army.m_type->m_attacks.descriptions) {
        const int32_t otherClass = (other.flags & 2) ? 2 : ((other.flags & 4) ? 4 : 0);
        if (otherClass == classFlag && other.chance > 0.0f && level >= other.require_level) sum += other.chance;
      }
      const double shown = sum > 0.0f ? description->chance / sum : description->chance;
      lines.push_back(Formatted("[ATTACK_CHANCE]", FormatValue::Real(shown * 100.0)));
    }
    if (hasText) lines.push_back(Line(description->text.GetText()));
  } else {
    if (hasText) lines.push_back(Line(description->text.GetText()));
    *red = static_cast<int>(lines.size());
    lines.push_back(Formatted("[REQUIRE_LEVELN]", FormatValue::Int(description->require_level)));
  }
  return lines;
}

void cSelectionsPanel::OnAttackButtonHover(int16_t id, int32_t entered) {
  cSelectionsPanel* panel = nullptr;
  cArmyInstance* army = CurrentUnit(&panel);
  if (!entered || !army) return;
  int index = -1;
  for (int i = 0; i < 4; ++i)
    if (panel->m_attackButtons[i] == id) index = panel->m_attackTags[i];
  int red = -1;
  const Tooltip lines = AttackHelp(*army, index, &red);
  if (!lines.empty()) ShowHelp(panel, id, lines, red);
}

Tooltip selections::SpellHelp(const cArmyInstance& army, int32_t spellId, int* red) {
  Tooltip lines;
  *red = -1;
  SpellManager* spells = SpellManager::GetInstance();
  const cSpellDefinition* spell = spells ? spells->GetSpell(spellId) : nullptr;
  if (!spell) return lines;
  const cTypeSpell* entry = TypeSpell(army, spellId);
  const int16_t required = entry ? entry->requireLevel : 0;
  lines.push_back(Line(spell->Text.GetText(), true));
  if (spell->PowerCost > 0) lines.push_back(Formatted("[POWERCOST]", FormatValue::Int(spell->PowerCost)));
  lines.push_back(Line(spell->Help.GetText()));
  if (!Known(army, entry, spellId)) {
    *red = static_cast<int>(lines.size());
    lines.push_back(Line("[NOT_LEARNED]"));
  } else if (army.m_stats.m_level < required) {
    *red = static_cast<int>(lines.size());
    lines.push_back(Formatted("[REQUIRE_LEVELN]", FormatValue::Int(required)));
  }
  lines.push_back(TooltipLine());
  lines.push_back(Line("[QUICKSPELLSET_HELP]"));
  return lines;
}

namespace {
// Which of the two spell buttons a child is; -1 for neither.
int SpellSlot(const cSelectionsPanel& panel, int16_t id) {
  for (int i = 0; i < 2; ++i)
    if (id >= 0 && panel.m_buttonRun[cSelectionsPanel::RUN_SPELL0 + i] == id) return i;
  return -1;
}
}  // namespace

void cSelectionsPanel::OnSpellButtonHover(int16_t id, int32_t entered) {
  cSelectionsPanel* panel = nullptr;
  cArmyInstance* army = CurrentUnit(&panel);
  const int slot = panel ? SpellSlot(*panel, id) : -1;
  if (!entered || !army || slot < 0) return;
  int red = -1;
  const Tooltip lines = SpellHelp(*army, panel->m_spellIds[slot], &red);
  if (!lines.empty()) ShowHelp(panel, id, lines, red);
}

void cSelectionsPanel::OnSpellButtonClick(int16_t id, int32_t pressed, int32_t button) {
  cSelectionsPanel* panel = nullptr;
  cArmyInstance* army = CurrentUnit(&panel);
  const int slot = panel ? SpellSlot(*panel, id) : -1;
  if (!pressed || slot < 0) return;
  const int32_t spellId = panel->m_spellIds[slot];
  if (button == 1) {
    // The buttons are dressed a few times a second: the click is judged by the spell's state now,
    // and the button takes that state's look, so a button that looks ready never ignores a click.
    panel->RefreshButtons();
    if (!panel->CastableFlag(slot) || spellId < 0 || !army) return;
    const cTypeSpell* entry = TypeSpell(*army, spellId);
    if (entry && !Known(*army, entry, spellId)) return;
    SpellManager* spells = SpellManager::GetInstance();
    const cSpellDefinition* spell = spells ? spells->GetSpell(spellId) : nullptr;
    if (spell) {
      int32_t caster = command::LocalSide();
      uint32_t target = 0;
      if (spell->SpellFlags & SpellFlag_Sourced) {
        if (spells->UnitCanCastSpell(spellId, army->m_id) != 1) return;
        caster = army->m_id;
        target = army->m_gridPos.Packed();
      } else {
        // A spell of the side itself lands where the player looks: the cell under the screen's
        // centre.
        GridPos cell;
        if (cInputHandler* input = cInputHandler::GetCurrent()) input->ScreenToCell(512, 384, &cell.x, &cell.y);
        target = cell.Packed();
      }
      if (!(spell->SpellFlags & SpellFlag_Directed)) {
        if (spells->CanCastSpellAt(spellId, caster, target) == 1) spells->CastSpell(spellId, caster, target);
      } else if (cGameInputHandler* input = cGameInputHandler::GetInstance()) {
        input->m_mode = INPUT_SPELL_TARGET;
        input->m_spellId = spellId;
        input->m_caster = caster;
      }
    }
  } else if (button == 2) {
    if (cQuickSpellMenu* bar = cQuickSpellMenu::GetInstance()) bar->Open(spellId, nullptr);
  } else {
    return;
  }
  panel->RunCallback(slot == 0 ? CALLBACK_SPELL0 : CALLBACK_SPELL1, id, pressed, button);
}

Tooltip selections::PromoteHelp(const cArmyInstance& army, bool enabled) {
  Tooltip lines;
  const cResourceAmounts* entry = PromotionEntry(army);
  const auto* type = dynamic_cast<const cArmy*>(army.m_type);
  lines.push_back(Line("[M_PROMOTE_CURRENT_HELP]", true));
  if (!entry) {
    lines.push_back(Formatted("[M_PROMOTE4_HELP]", FormatValue::Int(army.m_stats.m_level)));
    return lines;
  }
  if (type && !type->m_canPromote) {
    lines.push_back(Line("[M_PROMOTE5_HELP]"));
    return lines;
  }
  const float reputation = entry->m_amount[cResourceAmounts::REPUTATION];
  TooltipLine cost;
  cost.bold = true;
  cost.text = std::to_string(reputation > 0.0f ? static_cast<int32_t>(reputation) : 0);
  cost.costs.push_back({static_cast<int16_t>(command::LocalIsDemon() ? 8 : 1),
                        reputation > 0.0f ? static_cast<int32_t>(reputation) : 0});
  lines.push_back(cost);
  if (enabled) lines.push_back(Formatted("[M_PROMOTE3_HELP]", FormatValue::Int(army.m_stats.m_level + 1)));
  return lines;
}

void cSelectionsPanel::OnPromoteButtonHover(int16_t id, int32_t entered) {
  cSelectionsPanel* panel = nullptr;
  cArmyInstance* army = CurrentUnit(&panel);
  if (!entered || !army) return;
  const cFloatingButton* button = panel->ButtonChild(id);
  ShowHelp(panel, id, PromoteHelp(*army, button && button->m_enabled), -1);
}

void cSelectionsPanel::OnPromoteButtonClick(int16_t id, int32_t pressed, int32_t) {
  cSelectionsPanel* panel = nullptr;
  cArmyInstance* army = CurrentUnit(&panel);
  if (!pressed || !army) return;
  army->Promote(0);
  PlayLevelUp();
  cCommandPanel::RequestRefresh(true);
  if (cCommandPanel::HasInstance()) cCommandPanel::GetInstance()->LayoutPromoteButton();
  panel->m_barsRequested = 1;
  panel->RefreshButtons();
  OnPromoteButtonHover(id, 1);
  panel->RunCallback(CALLBACK_PROMOTE, id, pressed, 1);
}

Tooltip selections::CommanderHelp(const cArmyInstance& army) {
  Tooltip lines;
  cCommanderList* list = LocalCommanders();
  if (!list) return lines;
  if (list->Contains(&army)) {
    lines.push_back(Line("[COMMANDER_DEMOTE_HELP]", true));
    lines.push_back(Line("[COMMANDER_DEMOTE_DESC]"));
  } else if (!list->HasRoom()) {
    lines.push_back(Line("[COMMANDER_ASSIGN_HELP]", true));
    lines.push_back(Line(command::LocalRace() == 0 ? "[COMMANDER_NOSLOTH_DESC]" : "[COMMANDER_NOSLOTD_DESC]"));
    lines.push_back(Line("[COMMANDER_NOSLOT_DESC2]"));
  } else {
    lines.push_back(Line("[COMMANDER_ASSIGN_HELP]", true));
    lines.push_back(
        Line(cCommanderList::IsEligible(&army) ? "[COMMANDER_ASSIGN_DESC]" : "[COMMANDER_CANNOTASSIGN_DESC]"));
  }
  return lines;
}

void cSelectionsPanel::OnCommanderButtonHover(int16_t id, int32_t entered) {
  cSelectionsPanel* panel = nullptr;
  cArmyInstance* army = CurrentUnit(&panel);
  if (!entered || !army) return;
  const Tooltip lines = CommanderHelp(*army);
  if (!lines.empty()) ShowHelp(panel, id, lines, -1);
}

void cSelectionsPanel::OnCommanderButtonClick(int16_t id, int32_t pressed, int32_t) {
  cSelectionsPanel* panel = nullptr;
  cArmyInstance* army = CurrentUnit(&panel);
  if (!pressed || !army) return;
  if (cCommanderList* list = LocalCommanders()) {
    if (list->Contains(army))
      list->Remove(army);
    else if (list->HasRoom() && cCommanderList::IsEligible(army))
      list->Add(army);
  }
  panel->RunCallback(CALLBACK_COMMANDER, id, pressed, 1);
}
