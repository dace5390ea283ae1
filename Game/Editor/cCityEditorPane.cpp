#include "Game/Editor/cCityEditorPane.h"

#include "Game/Editor/AlignedBuildingPane.h"
#include "Game/Editor/cEditorMain.h"

namespace {

enum : int32_t { kAddSite = 50, kEvents = 100 };
const char* const kAgeRadios[] = {"radio_fixed", "radio_randomage", "radio_randomall"};
const building_editor::AlignedKind kCity = {
    0, kAgeRadios, 3, "drop_sites", "butt_addsite", "scroll_sites", "str_numsites", "[MAXSITES]"};

}  // namespace

cCityEditorPane::cCityEditorPane() { Build("Assets\\Screens\\CityEditorPane.xml", &Handle); }

void cCityEditorPane::Refresh() {
  building_editor::RefreshAligned(this, kCity, Target(), TargetRecord());
  ShowValues();
}

void cCityEditorPane::ShowValues() {
  building_editor::ShowAligned(this, kCity, Target(), TargetRecord(), &cCityOptions::m_siteCount, m_siteTypes);
}

void cCityEditorPane::ApplyValues() {
  building_editor::ApplyAligned(this, kCity, Target(), TargetRecord(), &cCityOptions::m_siteCount);
}

void cCityEditorPane::Act(cBuildingInstance& building, int32_t widget) {
  if (widget == kAddSite)
    building_editor::StartAdding(this, "drop_sites", m_siteTypes, building);
  else
    building_editor::CommonAction(this, building, widget, kEvents, cEditorMain::CATEGORY_CITY);
}
