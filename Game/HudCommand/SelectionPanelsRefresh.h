// The selections and command panels' refresh, which follows every change of what is selected.
#pragma once

// The selections and command panels show the selection anew.
void RefreshSelectionPanels();
// The selections panel re-evaluates the selected unit's buttons (cSelectionsPanel).
void RefreshUnitButtons();
