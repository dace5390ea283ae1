/*
 * Shows whether a portal's type is fixed or random, letting a parent lair of random type override
 * the portal's record.
 */
#include "Game/Editor/cPortalEditorPane.h"

namespace {
const char* const kRadios[] = {"radio_fixed", "radio_random"};
}  // namespace

cPortalEditorPane::cPortalEditorPane() { Build("Assets\\Screens\\PortalEditorPane.xml", &Handle); }

void cPortalEditorPane::ShowValues() {
  const cPortalOptions* record = TargetRecord();
  if (!Target() || !record) return;
  const auto* lair = dynamic_cast<const cLairOptions*>(
      building_editor::RecordOf(record->m_parentId >= 0 ? building_editor::Find(record->m_parentId) : nullptr));
  const bool lairDecides = lair && lair->m_typeMode == cLairOptions::kRandomType;
  // Under such a lair, radio 1 is chosen whatever m_randomType holds, and the last flag is false.
  building_editor::ShowModeRadios(this, kRadios, 2, lairDecides || record->m_randomType != 0 ? 1 : 0, !lairDecides);
}
