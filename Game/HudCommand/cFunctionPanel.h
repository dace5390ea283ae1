// The function panel of the HUD's command panels.
#pragma once

struct cFunctionPanel {
  static void Reset();
};
