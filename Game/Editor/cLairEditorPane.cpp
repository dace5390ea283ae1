#include "Game/Editor/cLairEditorPane.h"

#include "Game/Editor/AlignedBuildingPane.h"
#include "Game/Editor/cEditorMain.h"

namespace {

enum : int32_t { kAddPortal = 50, kEvents = 57 };
const char* const kAgeRadios[] = {"radio_fixed", "radio_random"};
const building_editor::AlignedKind kLair = {
    1, kAgeRadios, 2, "drop_portals", "butt_addportal", "scroll_portals", "str_numportals", "[NUM_PORTALS]"};

}  // namespace

cLairEditorPane::cLairEditorPane() { Build("Assets\\Screens\\LairEditorPane.xml", &Handle); }

void cLairEditorPane::Refresh() {
  building_editor::RefreshAligned(this, kLair, Target(), TargetRecord());
  ShowValues();
}

void cLairEditorPane::ShowValues() {
  building_editor::ShowAligned(this, kLair, Target(), TargetRecord(), &cLairOptions::m_portalCount, m_portalTypes);
}

void cLairEditorPane::ApplyValues() {
  building_editor::ApplyAligned(this, kLair, Target(), TargetRecord(), &cLairOptions::m_portalCount);
}

void cLairEditorPane::Act(cBuildingInstance& building, int32_t widget) {
  if (widget == kAddPortal)
    building_editor::StartAdding(this, "drop_portals", m_portalTypes, building);
  else
    building_editor::CommonAction(this, building, widget, kEvents, cEditorMain::CATEGORY_LAIR);
}
