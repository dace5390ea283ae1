// The registry of object types: every army, building and treasure chest type of the game data,
// owned in one table and found by name, by id or by a kind's range of table indices, with the
// game's global values.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/GameData/cPromotionSet.h"
#include "Game/GameData/cProductionAvailability.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Scenario/StoredFields.h"

class cMapObject;
class cMapObjectActive;
class cArmy;
class cBuilding;
class cChest;
struct cBuildingValues;
struct cBuildingAiIds;
class cFile;
struct cAttackSet;
class cXMLFile;
struct XmlElement;
struct cTypeRequirements;
struct cPortraitRecord;
struct cMapObjectBase;

// A HUD texture of portraits, remembered so that it can be found again after the HUD reloads.
struct cPortraitTexture {
  int16_t texture;
  int16_t reloadedTexture;  // -1 outside ReloadPortraits
  cString file;
};

class cActiveObjectManager {
public:
  static cActiveObjectManager* GetInstance();
  static bool HasInstance();
  static void DestroyInstance();

  virtual ~cActiveObjectManager();
  cActiveObjectManager(const cActiveObjectManager&) = delete;
  cActiveObjectManager& operator=(const cActiveObjectManager&) = delete;

  // Reads the types of the game data in effect, unless they came from that file already.
  void LoadData();
  void ReloadPortraits();

  // The first type of exactly that name; null when none.
  cMapObject* GetType(const char* name) const;
  // That type's id; -1 when none.
  int16_t GetTypeId(const char* name) const;
  // Changes whenever a type is added or the table is emptied: a caller that looks the same
  // names up every frame keeps the ids it found while this stays the same.
  uint32_t TypesGeneration() const { return m_typesGeneration; }
  // The table index of the type with that id; -1 when no type has it.
  int16_t GetTypeIndex(int16_t id) const;
  // The type with that id; null when no type has it.
  cMapObject* GetTypeById(int16_t id) const;
  // The army type with that id; null when the id is outside 16 bits or names no army.
  const cArmy* GetArmyType(int32_t id) const;
  cMapObject* GetTypeAt(int index) const;
  int16_t GetTypeCount() const { return m_typeCount; }

  // The kind's types with that civilisation, realm or age, in table order, at most max.
  int16_t GetCityTypes(int16_t civ, cMapObject** out, int16_t max) const;
  int16_t GetLairTypes(int16_t realm, cMapObject** out, int16_t max) const;
  int16_t GetVillageTypes(int16_t age, cMapObject** out, int16_t max) const;

  // The unit flag bits of a flag word, 0 for any other word; class words change the special
  // word when one is given.
  static int32_t ParseFlagWord(const char* word, uint16_t* special);
  // The site type index of a site word; -1 for any other text.
  static int32_t ParseSiteType(const char* word);

  // The attacks and the HUD's attack descriptions of a type element.
  static void ReadAttacks(cXMLFile& xml, XmlElement* element, cAttackSet& set);
  static void ReadAttackDescriptions(cXMLFile& xml, XmlElement* element, cAttackSet& set);
  static void ReadTypeSpells(cXMLFile& xml, XmlElement* element, cMapObject& type);
  static void ReadSelectionOffsets(cXMLFile& xml, XmlElement* element, cMapObjectActive& type);
  void ReadLevelDisplays(cXMLFile& xml, XmlElement* element, cArmy& type) const;

  // Promotion sets.
  static void ReadPromotionSet(cXMLFile& xml, XmlElement* element, cPromotionSet& set);
  void LoadPromotionSets();
  // The index of the first set of exactly that name; -1 when none.
  int16_t FindPromotionSet(const char* name) const;
  const cPromotionSet* GetPromotionSet(int index) const;

  // Runs the attack and promotion scripts and gives Lua the unit flag globals.
  void LoadScripts();

  // The special army types by race (0 mortal, 1 demon) and age or domain slot.
  void BuildArmyTypeLists();
  const std::vector<int32_t>& GetGreaterTypes(int race, int slot);
  const std::vector<int32_t>& GetHeroTypes(int race, int slot);
  const std::vector<int32_t>& GetRulerTypes(int race, int slot);
  // 0 to 6 one demon kind each, 7 all of them.
  const std::vector<int32_t>& GetDemonTypes(int index);

  // Production availability.
  void SetAllProductionAvailability(int16_t side, uint8_t allowed);
  void SetKindProductionAvailability(int16_t side, int32_t kind, uint8_t allowed);
  void SetTypeProductionAvailability(int16_t side, int32_t kind, const char* name, uint8_t allowed);
  void SetUpgradeRuleAvailability(int16_t side, const char* typeName, uint8_t allowed);
  bool IsProductionAvailable(int16_t side, int32_t kind, const char* name) const;
  bool IsProductionKindAvailable(int16_t side, int32_t kind) const;
  bool IsTypeAvailableForSide(int16_t side, int16_t typeId) const;
  // The availability block of a saved game. Loading replaces the entries with the saved ones; a
  // damaged block is refused whole and changes nothing.
  int16_t SaveAvailability(cFile& stream, const StoredContext& at) const;
  int16_t LoadAvailability(cFile& stream, const StoredContext& at);

  enum { TYPE_LIST_RACES = 2, TYPE_LIST_SLOTS = 7, DEMON_LISTS = 8 };

  int32_t m_scriptsLoaded = 0;
  std::vector<cPromotionSet> m_promotionSets;
  int16_t m_promotionSetCount = 0;
  std::vector<int32_t> m_greaterTypes[TYPE_LIST_RACES][TYPE_LIST_SLOTS];
  std::vector<int32_t> m_heroTypes[TYPE_LIST_RACES][TYPE_LIST_SLOTS];
  std::vector<int32_t> m_rulerTypes[TYPE_LIST_RACES][TYPE_LIST_SLOTS];
  std::vector<int32_t> m_demonTypes[DEMON_LISTS];
  std::vector<int32_t> m_emptyTypeList;
  std::vector<cProductionAvailability> m_productionAvailability;
  std::vector<cUpgradeRuleAvailability> m_upgradeRuleAvailability;
  cString m_promotionsFile;  // the game data the sets were last read from
  bool m_promotionsRead = false;
  cString m_typesFile;
  std::map<int16_t, int16_t> m_typeIndexById;
  std::vector<cMapObject*> m_types;  // owned
  uint32_t m_typesGeneration = 0;
  int16_t m_buildingCount = 0;
  int16_t m_typeCount = 0;
  int16_t m_cityCount = 0, m_lairCount = 0, m_villageCount = 0, m_siteCount = 0, m_portalCount = 0, m_armyCount = 0,
          m_demonstoneCount = 0, m_strategicPointCount = 0, m_chestCount = 0;
  int16_t m_lairStart = 0, m_cityStart = 0, m_siteStart = 0, m_portalStart = 0, m_villageStart = 0, m_armyStart = 0,
          m_demonstoneStart = 0, m_strategicPointStart = 0, m_chestStart = 0;
  int32_t m_loadPass = 0;
  int16_t m_elementIndex = 0;

  float m_armyHuLifeMulti = 1.0f;
  float m_armyDeLifeMulti = 1.0f;
  float m_armyHuPowerMulti = 1.0f;
  float m_armyDePowerMulti = 1.0f;
  float m_townLifeMulti = 1.0f;
  float m_searchSpiesCooldown = 60000.0f;
  float m_searchSpiesCost = 10.0f;
  float m_diplomacyActionCooldown = 180000.0f;
  float m_espionageActionCooldown = 300000.0f;
  float m_strategicPointPerTime = 10.0f;
  float m_strategicPointGenerateTime = 3000.0f;
  int16_t m_chestMax = 10;
  int32_t m_chestRegenPeriod = 180;
  int16_t m_chestRegenChance = 50;
  int16_t m_chestGuardChance = 50;
  int16_t m_chestGuardHpMin = 200;
  int16_t m_chestGuardHpMax = 600;

  cResourceAmounts m_campCost;
  std::vector<cPortraitTexture> m_portraitTextures;

private:
  // Empties the special army type lists, before they are built and when the types go.
  void ClearArmyTypeLists();
  enum Kind { ARMY, CITY, LAIR, VILLAGE, PORTAL, SITE, DEMONSTONE, STRATEGIC_POINT, CHEST, GLOBALS, NOT_A_TYPE };

  cActiveObjectManager();
  void Clear();
  static Kind KindOf(const XmlElement* element);
  void ReadPass(cXMLFile& xml, XmlElement* root);

  // Pass 0: the whole element is checked first, so that a damaged one is refused before
  // anything of it is kept.
  bool CheckTypeElement(cXMLFile& xml, XmlElement* element, Kind kind);
  void ReadType(cXMLFile& xml, XmlElement* element, Kind kind);
  // The steps of ReadType: what every kind reads alike, then each kind's own type made of it.
  struct TypeHead;
  cArmy* ReadArmyType(cXMLFile& xml, XmlElement* element, TypeHead& head) const;
  static cChest* ReadChestType(cXMLFile& xml, XmlElement* element, const TypeHead& head);
  static cBuilding* ReadBuildingType(cXMLFile& xml, XmlElement* element, Kind kind, TypeHead& head);
  static cBuilding* NewBuildingOfKind(cXMLFile& xml, XmlElement* element, Kind kind, const cBuildingValues& values,
                                      const cBuildingAiIds& ai, const TypeHead& head);
  void ReadGlobals(cXMLFile& xml, XmlElement* element);
  void ReadNameAndDisplay(cXMLFile& xml, XmlElement* element, const char* displayAttribute, cMapObjectBase& out);
  void ReadPortrait(cXMLFile& xml, XmlElement* element, cPortraitRecord& out);
  void AddType(cMapObject* type, Kind kind);
  // Pass 1.
  void ReadProduction(cXMLFile& xml, XmlElement* element, cBuilding& type);
  void ReadUpgradeRules(cXMLFile& xml, XmlElement* element, cBuilding& type);

  // Per type element of pass 0, the table index of its type; -1 when the element was refused.
  std::vector<int16_t> m_elementTypes;
};
