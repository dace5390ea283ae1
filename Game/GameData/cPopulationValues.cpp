/*
 * Reads the population attributes over the values already held, which serve as the defaults.
 */
#include "Game/GameData/cPopulationValues.h"

#include "Game/GameData/GameDataXml.h"

using namespace gamedata;

void cPopulationValues::Read(cXMLFile& xml, XmlElement* population) {
  max = Short(xml, population, "max", max);
  // Must follow max: with max read as 40 and no start attribute, start becomes 40.
  start = Short(xml, population, "start", max);
  mortalRegen = Number(xml, population, "mortal_regen", mortalRegen);
  mortalGold = Number(xml, population, "mortal_gold", mortalGold);
  mortalFood = Number(xml, population, "mortal_food", mortalFood);
  demonDegen = Number(xml, population, "demon_degen", demonDegen);
  unused = 0.0f;
  demonBlood = Number(xml, population, "demon_blood", demonBlood);
}
