/*
 * Edits a placed army's upkeep, defence radius, scene animation and side. SetArmy stores the id,
 * Refresh fills the drop lists, ShowValues copies the army into the widgets, and ApplyValues
 * copies them back when OK is pressed. Until then the army is unchanged, though ticking the
 * defender box already shows or hides its ring. A guard radius of 0 is the stored form of an army
 * that does not defend.
 */
#include "Game/Editor/cCharacterEditorPane.h"

#include <cstdio>
#include <cstdlib>

#include "Framework/Widgets/cDropList.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Editor/BuildingEditorPane.h"
#include "Game/Editor/EditorWidgets.h"
#include "Game/Editor/cCharacterPane.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Scenario/cScenarioData.h"

namespace {

enum : int32_t { kDefender = 24, kCancel = 54, kOk = 55 };

// A null army clears the selection in the flag manager, which hides the ring.
void ShowRing(const cArmyInstance* army) {
  cFlagInstanceManager::GetInstance()->SetSelectedArmy(army ? army->m_id : kNoInstance);
}

// Reads the number from the item's text, not from its position: an item reading "12" gives 12. No
// selection, or one outside the list, gives -1.
int32_t ItemNumber(const cDropList* drop) {
  const int16_t at = drop ? drop->GetSelection() : -1;
  const char* text = at >= 0 && at < drop->GetItemCount() ? drop->m_Items[at].GetText() : nullptr;
  return text ? std::atoi(text) : -1;
}

void BackToCharacters(cCharacterEditorPane* pane) {
  pane->Close();
  if (cCharacterPane* characters = cCharacterPane::GetInstance()) characters->Open(-1, -1);
}

int16_t HandleArmy(cSimpleMenu<cCharacterEditorPane>*, int32_t widget) {
  cCharacterEditorPane* pane = cCharacterEditorPane::HasInstance() ? cCharacterEditorPane::GetInstance() : nullptr;
  cArmyInstance* army = pane ? pane->Target() : nullptr;
  // The army may have gone while the pane was open; the pane then closes before any widget is
  // handled.
  if (!army) {
    if (pane) pane->Close();
    return -1;
  }
  switch (widget) {
    case kDefender: {
      const bool defender = editor::IsChecked(pane, "chk_defender");
      editor::SetEnabled(pane, "drop_radius", defender);
      // Previews the ring without touching the army, so Cancel has nothing to undo but the ring,
      // which Close clears.
      ShowRing(defender ? army : nullptr);
      break;
    }
    case kCancel: BackToCharacters(pane); break;
    case kOk:
      // Applied before the pane closes, while the widgets still hold the user's choices. Cancel
      // skips this step and drops them.
      pane->ApplyValues();
      BackToCharacters(pane);
      break;
    default: break;
  }
  return 0;
}

}  // namespace

cCharacterEditorPane::cCharacterEditorPane() { Build("Assets\\Screens\\CharacterEditorPane.xml", &HandleArmy); }

cArmyInstance* cCharacterEditorPane::Target() const {
  // A negative id is never looked up, and an id that now belongs to something other than an army
  // gives null through the cast.
  return m_object < 0 ? nullptr
                      : dynamic_cast<cArmyInstance*>(cActiveObjectInstanceManager::GetInstance()->GetObject(m_object));
}

int16_t cCharacterEditorPane::OnOpen() {
  const cArmyInstance* army = Target();
  if (!army) return Close();
  Refresh();
  ShowRing(army->m_guardRadius != 0 ? army : nullptr);
  return 0;
}

int16_t cCharacterEditorPane::Close() {
  // Without a flag manager there is no ring to clear, so it is not asked for.
  if (cFlagInstanceManager::HasInstance()) ShowRing(nullptr);
  return cEditorPane<cCharacterEditorPane>::Close();
}

void cCharacterEditorPane::SetArmy(InstanceId army) {
  // Compared before m_object is overwritten. The same army again keeps the values typed so far,
  // and only the ring is updated.
  const bool other = army != m_object;
  m_object = army;
  if (other) Refresh();
  const cArmyInstance* target = Target();
  ShowRing(target && target->m_guardRadius != 0 ? target : nullptr);
}

int32_t cCharacterEditorPane::GetDefenderRadius() {
  // A checked box with no radius selected gives -1, so callers must expect a negative result as
  // well as 0.
  return editor::IsChecked(this, "chk_defender") ? ItemNumber(editor::FindDrop(this, "drop_radius")) : 0;
}

void cCharacterEditorPane::Refresh() {
  if (!Target()) return;
  if (cDropList* radius = editor::FindDrop(this, "drop_radius")) {
    radius->Clear();
    // The list keeps 24 items: 5 to 28.
    for (int r = kLowestRadius; r <= kHighestRadius; ++r) {
      char number[8];
      std::snprintf(number, sizeof number, "%d", r);
      radius->AddItem(number);
    }
  }
  editor::SetEnabled(this, "chk_noupkeep", true);
  editor::SetEnabled(this, "chk_defender", true);
  if (cDropList* owner = editor::FindDrop(this, "drop_owner")) {
    building_editor::FillSides(owner, -1);
    // Neutral is added after the sides and must stay last: ShowValues and ApplyValues both
    // recognise it by that position.
    owner->AddItem(editor::Text("[NEUTRAL]"));
  }
  // Comes after the lists are filled, since selecting an item needs the items to be there.
  ShowValues();
}

void cCharacterEditorPane::ShowValues() {
  const cArmyInstance* army = Target();
  if (!army) return;
  editor::SetValue(this, "chk_noupkeep", army->m_noUpkeep);
  const bool defender = army->m_guardRadius != 0;
  editor::SetValue(this, "chk_defender", defender ? 1 : 0);
  editor::SetEnabled(this, "drop_radius", defender);
  if (cDropList* radius = editor::FindDrop(this, "drop_radius")) {
    // A radius the list does not offer (29, 30) selects none, so that OK keeps it.
    const int32_t item = army->m_guardRadius - kLowestRadius;
    // The item is the radius less 5: radius 12 selects item 7, while 29 gives 24, just past the
    // end of a 24-item list, and selects nothing. An army that does not defend shows the first
    // item in the greyed list.
    radius->SetSelection(!defender ? 0 : item >= 0 && item < radius->GetItemCount() ? static_cast<int16_t>(item) : -1);
  }
  const char* anim = army->m_sceneAnimation.GetText();
  frontend::SetWidgetText(this, "edit_objsceneanim", anim ? anim : "");
  if (cDropList* owner = editor::FindDrop(this, "drop_owner")) {
    if (army->m_side == cScenarioData::kNeutralSide)
      owner->SetSelection(static_cast<int16_t>(owner->GetItemCount() - 1));
    else
      building_editor::SelectSide(owner, army->m_side);
  }
}

void cCharacterEditorPane::ApplyValues() {
  cArmyInstance* army = Target();
  if (!army) return;
  army->m_noUpkeep = editor::IsChecked(this, "chk_noupkeep");
  if (!editor::IsChecked(this, "chk_defender")) {
    // Unticking the box discards the stored radius, so ticking it again later does not bring the
    // old one back.
    army->m_guardRadius = 0;
  } else {
    // Without a chosen radius the stored one stays, and a new defender takes the nearest.
    const int32_t chosen = ItemNumber(editor::FindDrop(this, "drop_radius"));
    // A chosen number is held within 5 to 30 before it is narrowed to a byte: 3 would become 5 and
    // 40 would become 30. The -1 for no selection falls through to the branch below.
    if (chosen > 0)
      army->m_guardRadius = static_cast<uint8_t>(chosen < kLowestRadius    ? kLowestRadius
                                                 : chosen > kHighestRadius ? kHighestRadius
                                                                           : chosen);
    else if (army->m_guardRadius == 0)
      army->m_guardRadius = kLowestRadius;
  }
  const char* anim = frontend::WidgetText(this, "edit_objsceneanim");
  army->m_sceneAnimation = anim ? anim : "";
  // The last item is neutral; no item chosen keeps the army's side.
  const cDropList* owner = editor::FindDrop(this, "drop_owner");
  const int16_t at = owner ? owner->GetSelection() : -1;
  // Leaves early when no owner is selected, so a value written below this line would be skipped in
  // that case.
  if (at < 0) return;
  // With five items, index 4 is neutral and indexes 0 to 3 are resolved by SelectedSide.
  const int16_t side = at == owner->GetItemCount() - 1 ? static_cast<int16_t>(cScenarioData::kNeutralSide)
                                                       : static_cast<int16_t>(building_editor::SelectedSide(owner));
  // The side goes through ChangeSide with the old side beside the new one, not by assigning
  // m_side. A side out of range or equal to the current one causes no call.
  if (side >= 0 && side <= cScenarioData::kNeutralSide && side != army->m_side) army->ChangeSide(side, army->m_side, 1);
}
