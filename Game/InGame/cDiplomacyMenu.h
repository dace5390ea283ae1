// The diplomacy screen: the local player attempts one of the actions offered at a site through
// the agents his side keeps there, in one of three modes (ambassadors, spies, succubi). It lists
// up to six actions, shows the selected one's cost, the agents present and the site's cooldown,
// says in one line why the attempt cannot be made now, and on OK starts it. The game clock keeps
// running while it is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Editor/cSimpleMenu.h"
#include "Game/Diplomacy/cDiplomaticActionManager.h"

class cBuildingInstance;

class cDiplomacyMenu : public cSimpleMenu<cDiplomacyMenu>, public SingletonBase<cDiplomacyMenu> {
public:
  // The widget ids of the screen's events.
  enum { kCloseId = 1010, kFirstOptionId = 1020, kOptionCount = 6, kOkId = 1030, kInfoId = 1031 };
  enum Mode { kAmbassadors = 0, kSpies = 1, kSuccubi = 2 };

  ~cDiplomacyMenu() override;
  int16_t Open(int16_t x, int16_t y) override;
  int16_t Close() override;
  int16_t OnTimer(uint32_t time) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnHover(int32_t source, int16_t x, int16_t y, int16_t value) override;
  int16_t OnScroll(int32_t source, int32_t value) override;
  int16_t OnOpen() override;

  // What the HUD's diplomacy panel sets before it opens the screen.
  void SetMode(int32_t mode) { m_mode = mode < kAmbassadors || mode > kSuccubi ? kAmbassadors : mode; }
  void SetSite(int32_t siteId) { m_site = siteId; }
  int32_t GetMode() const { return m_mode; }
  // The screen's own site id, -1 when it has none.
  int32_t GetSiteId() const { return m_site; }
  int32_t GetSelectedIndex() const { return m_selected; }
  // The site the screen works on: its own, else the building selected on the map.
  cBuildingInstance* FindSite() const;
  // The offered list; a load of the registry since it was made leaves it empty.
  const std::vector<cLegalActionEntry>& GetOffered();
  // The lines of the option tooltip last shown, empty when none is up.
  const std::string& GetTooltip() const { return m_tooltip; }

private:
  friend class Singleton<cDiplomacyMenu>;
  cDiplomacyMenu();

  // Forgets the list and the selection when the registry they point into was loaded anew.
  void DropStaleList();
  void Refresh();
  void LayOutOptions();
  void ShowCost();
  // The OK button's rule; false when it was not applied (no selection).
  bool ApplyOkRule(bool refreshing, bool* readyText);
  void EvaluateSelection();
  void ShowTooltip(int index);
  int32_t Amount();
  int32_t AgentsHere(const cBuildingInstance* site, uint32_t actionFlags) const;

  int32_t m_selected = -1;
  const cDiplomaticAction* m_action = nullptr;
  int32_t m_mode = kAmbassadors;
  std::vector<cLegalActionEntry> m_offered;
  uint32_t m_generation = 0;
  uint8_t m_ready = 0;
  float m_cooldownFraction = 0.0f;
  uint8_t m_tooltipShown = 0;
  // An instance id is 32 bits wide: a narrower one would name another object.
  int32_t m_site = -1;
  int32_t m_timerEvents = 0;
  std::string m_tooltip;
};

// The diplomacy screen, the settings screen, the details box and the notice box close, those
// that are open: the game they belong to has ended.
void CloseDiplomacyScreens();
