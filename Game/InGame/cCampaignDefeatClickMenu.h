// The notice of a lost campaign game, shown in place of the plain defeat notice.
#pragma once

struct cCampaignDefeatClickMenu {
  // A null key shows an empty text.
  static void Show(const char* reasonKey);
};
