/*
 * Reads the promotion sets of the current game data file and answers searches in them.
 * LoadPromotionSets fills the registry through ReadPromotionSet. FindPromotionSet then turns a
 * name into an index, GetPromotionSet turns the index into a set, and GetLevelEntry finds a cost
 * in that set. Indexes and pointers obtained this way hold only until a load replaces the list.
 */
#include "Game/GameData/cPromotionSet.h"

#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/GameDataFile.h"

using namespace gamedata;

// Stored order decides, not the nearest level. With entries for 2 and 5 in that order, level 3
// gives the cost for 5 and level 6 gives null.
const cResourceAmounts* cPromotionSet::GetLevelEntry(int16_t level) const {
  for (const cPromotionLevel& entry : levels)
    if (entry.level >= level) return &entry.cost;
  return nullptr;
}

void cActiveObjectManager::ReadPromotionSet(cXMLFile& xml, XmlElement* element, cPromotionSet& set) {
  const char* name = Text(xml, element, "name");
  const char* callback = Text(xml, element, "callback");
  set.name.Assign(name ? name : "");
  set.callback.Assign(callback ? callback : "");
  set.levels.clear();
  set.levelCount = 0;
  int index = 0;
  while (XmlElement* child = NextChild(element, "levelup", &index)) {
    // The count has 16 bits, so entries past 32767 are dropped before it can overflow.
    if (set.levelCount == INT16_MAX) break;
    cPromotionLevel level;
    level.level = Short(xml, child, "level", 0);
    level.cost.m_amount[cResourceAmounts::GOLD] = Number(xml, child, "cost_gold", 0);
    level.cost.m_amount[cResourceAmounts::FOOD] = Number(xml, child, "cost_food", 0);
    level.cost.m_amount[cResourceAmounts::REPUTATION] = Number(xml, child, "cost_reputation", 0);
    level.cost.m_amount[cResourceAmounts::SOULS] = Number(xml, child, "cost_souls", 0);
    level.cost.m_amount[cResourceAmounts::BLOOD] = Number(xml, child, "cost_blood", 0);
    level.cost.m_amount[cResourceAmounts::STONE] = Number(xml, child, "cost_stone", 0);
    set.levels.push_back(level);
    ++set.levelCount;
  }
}

void cActiveObjectManager::LoadPromotionSets() {
  cString path("");
  GetGameDataPath(path);
  // The path is compared as well, because another file means other sets and the list must be read
  // anew.
  if (m_promotionsRead && std::strcmp(TextOf(path), TextOf(m_promotionsFile)) == 0) return;
  m_promotionsFile.Assign("");
  m_promotionsRead = false;
  m_promotionSets.clear();
  m_promotionSetCount = 0;
  // Lives to the end of the function, since data may point to the document it owns.
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = cGameDataLoad::Open(TextOf(path), &own);
  cXMLFile& xml = data->Xml();
  if (XmlElement* root = data->Root()) {
    int index = 0;
    while (XmlElement* element = NextChild(root, "Promotion", &index)) {
      if (m_promotionSetCount == INT16_MAX) break;
      cPromotionSet set;
      ReadPromotionSet(xml, element, set);
      m_promotionSets.push_back(set);
      ++m_promotionSetCount;
    }
  }
  // Also a file that could not be read is remembered: it is not tried again for this level.
  m_promotionsFile = path;
  m_promotionsRead = true;
}

int16_t cActiveObjectManager::FindPromotionSet(const char* name) const {
  if (!name) return -1;
  // Of two sets with the same name the first wins. The loader stops at 32767 sets, so the index
  // fits the return type.
  for (size_t i = 0; i < m_promotionSets.size(); ++i)
    if (std::strcmp(TextOf(m_promotionSets[i].name), name) == 0) return static_cast<int16_t>(i);
  return -1;
}

// Also takes the -1 that FindPromotionSet gives for an unknown name, and answers null.
const cPromotionSet* cActiveObjectManager::GetPromotionSet(int index) const {
  return index >= 0 && index < static_cast<int>(m_promotionSets.size()) ? &m_promotionSets[index] : nullptr;
}
