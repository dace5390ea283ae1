// The registry's result bar is the HUD's speech balloon beside the site.
#include "Game/InGame/DiplomaticResultPanel.h"

#include "Game/Diplomacy/cDiplomaticActionManager.h"
#include "Game/Hud/cDiplomacyMessageBar.h"

namespace {
class cBalloonResultBar final : public cDiplomaticResultBar {
public:
  void Show(int32_t siteId, const char* text, bool diplomacy) override {
    cDiplomacyMessageBar::Show(siteId, text, diplomacy);
  }
  void Remove() override { cDiplomacyMessageBar::Remove(); }
};
}  // namespace

cDiplomaticResultBar* DiplomaticResultBar() {
  static cBalloonResultBar bar;
  return &bar;
}
