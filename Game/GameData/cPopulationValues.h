// What a populated building (city, village, mercenary camp) starts with and yields to its
// mortal and demon owners. The kinds differ only in their defaults.
#pragma once

#include <cstdint>

class cXMLFile;
struct XmlElement;

struct cPopulationValues {
  int16_t start = 0;  // the reader's default is max
  int16_t max = 0;
  float mortalRegen = 0.5f;
  float mortalGold = 0.0f;
  float mortalFood = 0.0f;
  float demonDegen = 1.0f;
  float unused = 0.0f;
  float demonBlood = 10.0f;
  int16_t demonSouls = 1;

  // Reads the <population> element; what it lacks keeps the values already here.
  // demon_souls is left to the caller: cities and villages read it differently.
  void Read(cXMLFile& xml, XmlElement* population);

protected:
  cPopulationValues(int16_t population, float gold, float food)
      : start(population), max(population), mortalGold(gold), mortalFood(food) {}
};
