/*
 * Supplies the city-specific data, a table of widget names, limits and the options' site count,
 * that the shared aligned-building pane works from, and builds the pane from its screen layout on
 * construction.
 */
#include "Game/Editor/cCityEditorPane.h"

#include "Game/Editor/cEditorMain.h"

namespace {
// Passed on as a bare pointer, so the 3 after it in kKind has to change with this list.
const char* const kAgeRadios[] = {"radio_fixed", "radio_randomage", "radio_randomall"};
}  // namespace

// Filled by position, so the values must stay in the field order of AlignedKind. The site count
// goes in as a pointer to member, to be applied to a cCityOptions object.
const building_editor::AlignedKind<cCityOptions> cCityEditorPane::kKind = {0,
                                                                           kAgeRadios,
                                                                           3,
                                                                           &cCityOptions::m_siteCount,
                                                                           "scroll_sites",
                                                                           "str_numsites",
                                                                           "[MAXSITES]",
                                                                           "drop_sites",
                                                                           "butt_addsite",
                                                                           50,
                                                                           100,
                                                                           cEditorMain::CATEGORY_CITY};

cCityEditorPane::cCityEditorPane() { Build("Assets\\Screens\\CityEditorPane.xml", &Handle); }
