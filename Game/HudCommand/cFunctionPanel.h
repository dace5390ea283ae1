// The function panel: four mode buttons that the command panel shows in its grid while one of
// the local side's buildings is selected (armies, buildings, techs or spells, and the search for
// enemy agents), and the four production pages above the command panel, of which the chosen
// mode shows one. It lives as a child of the command panel and keeps the building by id only.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingRadioGroup.h"

class cProductionSubPanel;
class cBuildingInstance;

// The command panel holds it as a child and deletes it with its other children.
class cFunctionPanel final : public cFloatingRadioGroup, public GamePanelInstance<cFunctionPanel> {
public:
  enum { kMembers = 4, kPages = 4, kMemberSize = 42, kBarHeight = 50 };
  enum Member { MEMBER_ARMIES = 0, MEMBER_BUILDINGS = 1, MEMBER_TECHS = 2, MEMBER_SEARCH = 3 };

  // Hides the four pages (a game's HUD set-up and its teardown).
  static void Reset();
  static void HidePages();

  // The script function a press of member 1..4 runs; other numbers are ignored.
  static void SetButtonFunction(int32_t button, const char* function);
  // The game keys' choice of a member (0 armies, 1 buildings, 2 techs, 3 search), with or
  // without the click sound; the command panel's next refresh opens its page.
  static void SelectFunction(int function, bool sound);
  // The selection's choice of a member (-1 none), without a click.
  static void SetCurrentFunction(int function, int radio);
  // The search question for the selected building, when the search is possible there.
  static void PromptSearchForAgents();
  // The page shown is rebuilt from the game state.
  static void RefreshCurrentSubPanel();
  // The command panel's calls: its commands shown or not, the members seen or not (a building of
  // the local side), and the object it shows after each rebuild.
  static void Activate();
  static void Deactivate();
  static void SetMembersVisible(bool visible);
  static void Refresh(int32_t objectId);
  // The page shown, null when none.
  static cProductionSubPanel* GetActivePage();

  // Member callbacks (member index, pressed, mouse button) and the search answer.
  static void OnMemberClick(int16_t member, int32_t pressed, int32_t button);
  static void OnMemberHover(int16_t member, int32_t entered);
  static void AskSearch(int16_t member, int32_t pressed, int32_t button);
  static void OnSearchAnswer(bool yes);

  // Whether the building, the local side's, may search for agents now: complete, an agent in
  // its root, the root's cooldown run out, and a lair, city or village.
  static bool CanSearch(const cBuildingInstance& building);

  ~cFunctionPanel() override;
  void Update(uint32_t time) override;
  // The members for the building in m_buildingId.
  void UpdateMembers();
  // A page going away leaves no pointer behind.
  void ForgetPage(const cProductionSubPanel* page);

  int32_t m_buildingId = -1;
  cProductionSubPanel* m_pages[kPages] = {};
  int16_t m_memberPage[3] = {0, 1, 2};
  int16_t m_currentPage = -1;
  int16_t m_buttonTexture = -1;
  int16_t m_barTexture = -1;
  uint8_t m_active = 0;
  int32_t m_restoreSelection = 0;
  // The width of the search member's cooldown bar now drawn, 0 for none.
  int16_t m_barWidth = 0;

private:
  cFunctionPanel();
  friend class Singleton<cFunctionPanel>;
  void SetMemberCells(cFloatingCheckbox* member, int16_t column, int16_t row) const;
  void SetSearchBar(cFloatingCheckbox* member, float fraction);
  void ShowPages();
};
