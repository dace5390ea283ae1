/*
 * Supplies what is particular to lairs to the shared pane for aligned buildings: a table of widget
 * names, a text key, the portal count field and the editor category, and the screen description to
 * build. The handler passed to Build comes from the base class template.
 */
#include "Game/Editor/cLairEditorPane.h"

#include "Game/Editor/cEditorMain.h"

namespace {
const char* const kAgeRadios[] = {"radio_fixed", "radio_random"};
}  // namespace

// The values go by position and must keep the order of AlignedKind's fields. The portal count is a
// pointer to member, so it names the field without naming a particular lair's options.
const building_editor::AlignedKind<cLairOptions> cLairEditorPane::kKind = {1,
                                                                           kAgeRadios,
                                                                           2,
                                                                           &cLairOptions::m_portalCount,
                                                                           "scroll_portals",
                                                                           "str_numportals",
                                                                           "[NUM_PORTALS]",
                                                                           "drop_portals",
                                                                           "butt_addportal",
                                                                           50,
                                                                           57,
                                                                           cEditorMain::CATEGORY_LAIR};

cLairEditorPane::cLairEditorPane() { Build("Assets\\Screens\\LairEditorPane.xml", &Handle); }
