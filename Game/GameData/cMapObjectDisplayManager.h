// The display definitions of the game data: every "ArmyDisplay", "ChestDisplay",
// "BuildingDisplay" and "FeatureDisplay" element becomes a display, served by id and by name to
// the type readers and the objects; beside them the editor's feature categories and the one
// display of zone flags.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

class cMapObjectDisplay;
class cArmyDisplay;
class cFlagDisplay;
class cXMLFile;
struct XmlElement;

struct cFeatureCategory {
  int16_t index;
  cString name;
  cString text;
};

class cMapObjectDisplayManager : public SingletonBase<cMapObjectDisplayManager> {
public:
  virtual ~cMapObjectDisplayManager();
  cMapObjectDisplayManager(const cMapObjectDisplayManager&) = delete;
  cMapObjectDisplayManager& operator=(const cMapObjectDisplayManager&) = delete;

  // Null when no display has the id.
  cMapObjectDisplay* GetDisplay(int16_t id) const;
  // Null outside the list.
  cMapObjectDisplay* GetDisplayAt(int position) const;
  // The first display of exactly that name; null when none.
  cMapObjectDisplay* FindDisplay(const char* name) const;
  // 0 when no display has the name.
  int16_t GetDisplayId(const char* name) const;
  // -1 when no category has the name.
  int16_t FindFeatureCategory(const char* name) const;
  cFlagDisplay* GetFlagDisplay();
  void MarkAllUnused();
  void ReleaseUnused();
  // True when the game data path in effect is the one the displays came from.
  bool IsDataPathCurrent() const;

  int16_t m_featureFirst = 0, m_buildingFirst = 0, m_armyFirst = 0;
  int16_t m_armyCount = 0, m_buildingCount = 0, m_featureCount = 0;
  int16_t m_displayCount = 0;
  uint8_t m_unusedMarked = 0;
  cString m_dataPath;
  std::map<int16_t, int16_t> m_idToIndex;
  std::vector<cMapObjectDisplay*> m_displays;  // owned
  std::vector<cFeatureCategory> m_categories;
  int16_t m_categoryCount = 0;
  cFlagDisplay* m_flagDisplay = nullptr;  // owned

private:
  cMapObjectDisplayManager();
  friend class Singleton<cMapObjectDisplayManager>;
  void LoadDisplays();
  void Clear();
  void ReadFeatureCategories(cXMLFile& xml, XmlElement* root);
  void ReadArmyDisplay(cXMLFile& xml, XmlElement* element);
  void ReadBuildingDisplay(cXMLFile& xml, XmlElement* element);
  void ReadFeatureDisplay(cXMLFile& xml, XmlElement* element);
  void CreateFlagDisplay();
  // Appends a display read whole and counts it in its family.
  void Add(cMapObjectDisplay* display, int16_t& first, int16_t& count);
  int16_t MiscCategory();
};
