/*
 * Fills the message box with the not-available texts and an okay caption; without a box instance
 * nothing is shown.
 */
#include "Game/FrontEnd/ShowNotAvailable.h"

#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"

void ShowNotAvailable() {
  if (cMessageBoxMenu* box = cMessageBoxMenu::GetInstance())
    box->Show(frontend::Text("[NOTAVAILABLE]"), frontend::Text("[NOTAVAILABLE_TEXT]"), nullptr,
              frontend::Text("[OKAY]"), nullptr);
}
