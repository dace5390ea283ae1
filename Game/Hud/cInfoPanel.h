// The info panel at the bottom of the game screen: the object under the mouse, the one the
// player cycled to, the one another HUD panel works on or the best of the selection, with its
// name, portrait, life and power, side colour and a page of stat rows. It opens half a second
// after something is to be shown, and its arrows and portrait move the player to other objects.
#pragma once

#include <cstdint>

#include "Game/Hud/GamePanelInstance.h"
#include "Game/Hud/cFloatingPanel.h"

class cArmyInstance;
class cBuildingInstance;
class cObjectStats;
class cFloatingText;
class cMapObjectActiveInstance;

class cInfoPanel final : public cFloatingPanel, public GamePanelInstance<cInfoPanel> {
public:
  enum { kStatRows = 8, kConditions = 10, kMoraleTexts = 4, kRankTexts = 5, kLineSize = 256 };
  // A closed panel opens this long after something is to be shown.
  enum : int32_t { kOpenDelay = 500 };

  // The level loader's calls around a change of resolution and a level's start.
  static void ShowInstance();
  static void HideInstance();
  // Shows no object and hides the object's widgets (the selection was cleared).
  static void ClearObject();
  // The object shown, -1 for none.
  static int32_t ShownObject();

  void Update(uint32_t now) override;
  void OnClose() override;
  void Show() override;
  void Hide() override;

  // Chooses the shown object, opens the panel and fills it; `now` is the system time in ms.
  void Refresh(uint32_t now);
  // The object the six rules choose, before the test that it lives.
  int32_t ChooseObject() const;
  void HideContents();
  void BuildContents();
  void SetStatLabel(int row, const char* text);
  void SetStatValue(int row, int32_t base, int32_t final, int16_t shift, bool centred);
  void SetStatValueReal(int row, float value);

  static void OnPreviousClick(int16_t id, int32_t pressed, int32_t button);
  static void OnNextClick(int16_t id, int32_t pressed, int32_t button);
  static void OnPortraitClick(int16_t id, int32_t pressed, int32_t button);
  // A press of the first button steps to the local side's previous (-1) or next (+1) object of
  // the shown one's kind: an army's type, any settlement, another building's kind.
  static void StepToNeighbour(int32_t pressed, int32_t button, int step);
  // The tag's text, the tag itself when the library lacks it.
  static const char* TagText(const char* tag);
  static int16_t LocalSide();
  // The condition icons' tooltips (cInfoPanelPages.cpp).
  static void OnHighGroundHover(int16_t id, int32_t entered);
  static void OnCoverHover(int16_t id, int32_t entered);
  static void OnHungerHover(int16_t id, int32_t entered);
  static void OnAmbushHover(int16_t id, int32_t entered);

  // The pages below the common part, by the object's kind (cInfoPanelPages.cpp).
  void BuildArmyPage(const cArmyInstance& army);
  void BuildBuildingPage(cBuildingInstance& building);
  // The demon stone's, the strategic point's and the chest's: their description alone.
  void BuildDescriptionPage(const cMapObjectActiveInstance& object);

  cFloatingGraphic* m_badge = nullptr;
  cFloatingText* m_name = nullptr;
  cFloatingText* m_description = nullptr;
  cFloatingText* m_description2 = nullptr;
  cFloatingButton* m_portrait = nullptr;
  cFloatingGraphic* m_statsFrame = nullptr;
  cFloatingGraphic* m_lifeBar = nullptr;
  cFloatingGraphic* m_powerBar = nullptr;
  cFloatingText* m_statLabels[kStatRows] = {};
  cFloatingText* m_statValues[kStatRows] = {};
  cFloatingText* m_lifeText = nullptr;
  cFloatingText* m_powerText = nullptr;
  cFloatingGraphic* m_conditions[kConditions] = {};
  cFloatingText* m_morale[kMoraleTexts] = {};
  cFloatingText* m_rank[kRankTexts] = {};
  cFloatingButton* m_previous = nullptr;
  cFloatingButton* m_next = nullptr;
  cFloatingText* m_population = nullptr;
  int16_t m_skin1 = -1, m_skin2 = -1;
  int32_t m_shownObject = -1;
  int64_t m_openTime = -1;
  int32_t m_rememberedBuilding = -1;
  // The object whose name line and portrait stand, the bars' fill widths and the badge's cell:
  // each is made again only when it changes, so that a steady frame allocates nothing.
  int32_t m_namedObject = -1;
  int16_t m_lifeFill = -1, m_powerFill = -1, m_badgeCell = -1;
  // The stats frame's cell (kFrame...) and each condition icon's source x, set again only on a change.
  enum { kFrameNone = -1, kFrameOwnArmy, kFrameForeignArmy, kFrameArmed, kFrameArmedWide };
  int16_t m_frameCell = kFrameNone;
  int16_t m_conditionX[kConditions] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

private:
  cInfoPanel();
  ~cInfoPanel() override;
  friend class Singleton<cInfoPanel>;
  void BuildNameLine(const cMapObjectActiveInstance& object);
  void SetBar(cFloatingGraphic* bar, cFloatingText* text, int32_t value, int32_t maximum, int16_t fillY, int16_t* fill);
  static void SetText(cFloatingText* text, const char* value);
  // The name line, in the largest of its faces that the text fits.
  void SetNameLine(const char* value);
  // Page helpers (cInfoPanelPages.cpp).
  void SetFrame(int16_t cell);
  void ShowRows(uint8_t rows);
  void ShowArrows(bool shown);
  void SetConditions(const cArmyInstance& army);
  void SetMorale(const cArmyInstance& army);
  void SetRank(const cArmyInstance& army);
  void ShowMoraleAndRank(bool shown);
  void HidePageWidgets();
  // Rows 2 and 3 alone: damage and armour, as armed cities, villages, sites and portals show them.
  void SetDamageAndArmourRows(const cObjectStats& stats, int16_t shift);
  // The description widget of the building's layout, filled by the owner's race; an armed
  // building's rows stand in `armedFrame`.
  cFloatingText* BuildingLayout(const cBuildingInstance& building, int16_t armedFrame = kFrameArmed);
  void SetBuildingDescription(cBuildingInstance& building, cFloatingText* widget);
};
