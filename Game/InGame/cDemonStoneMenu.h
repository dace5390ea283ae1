// The demonstone screen, where the local player spends essence: the eight powers with their
// icons, recharge, costs and use buttons, and below them up to four groups of unit types the side
// may call onto the map. The rules belong to the demonstone manager; the screen reads them,
// checks before acting and hands the action on. Its companion carries a power's help tooltip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/Editor/cSimpleMenu.h"
#include "Game/Rules/cDemonstoneManager.h"

class cDemonStoneMenu : public cEditorPane<cDemonStoneMenu> {
public:
  enum { kKinds = 8, kPlaces = 4, kColumns = 3 };
  enum { kIconWidth = 26, kIconHeight = 32, kDemonRow = 64 };
  enum { kPlaceWidth = 864, kGroupWidth = 192, kGroupGap = 30 };
  enum { kClose = 0, kFirstUse = 10, kFirstUnit = 50, kEndUnit = 62 };
  static const int16_t kColumnCost[kColumns];

  ~cDemonStoneMenu() override;
  // Opens centred, rebuilding every part; closes an open screen first.
  void OpenCentred();
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnHover(int32_t source, int16_t x, int16_t y, int16_t value) override;
  int16_t OnOpen() override;
  int16_t OnClose() override;

  // Uses the power of the kind with the resource bar's demonstone, as the key bindings do.
  void UseStone(int16_t kind);
  void RefreshIcons();
  void RefreshUse();
  // As RefreshUse, with the buttons open for kinds not yet activated.
  virtual void RefreshActivation();
  void RefreshUnitGroups();
  void RefreshUnitButtons();

  // The left edge of unit group j when n groups are shown.
  static int32_t GroupX(int32_t j, int32_t n);
  // How much of kind k's lit icon shows: 0..100 percent recharged, 0 when none applies.
  int32_t RechargePercent(int16_t kind) const;

  int16_t m_iconTexture = -1;
  std::vector<cDemonstoneUnitGroup> m_unitGroups;

private:
  friend class Singleton<cDemonStoneMenu>;
  cDemonStoneMenu();
  void RefreshPowers(bool activation);
};

class cDemonStoneHelpMenu : public cEditorPane<cDemonStoneHelpMenu> {
public:
  ~cDemonStoneHelpMenu() override;
  int16_t OnOpen() override { return 0; }
  int16_t OnClose() override;
  // The help of the kind's power for a mortal or a demon side, as a tooltip at the pointer.
  void ShowHelp(int16_t kind, bool demon, int16_t x, int16_t y);
  // The four text tags of the help (spell, shortcut, two lines).
  static void HelpTags(const char* typeName, bool demon, std::string (&tags)[4]);

private:
  friend class Singleton<cDemonStoneHelpMenu>;
  cDemonStoneHelpMenu();
};
