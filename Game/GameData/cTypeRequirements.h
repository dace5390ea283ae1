// What a type requires before it can be had, as shown to players and checked: names of texts,
// buildings, techs and spells, and a help text tag.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/cString.h"

class cXMLFile;
struct XmlElement;

struct cTypeRequirements {
  enum { TEXT = 0, BUILDING = 1, TECH = 2, SPELL = 3, LISTS = 4 };
  cString texthelp;
  std::vector<cString> names[LISTS];
  int16_t count[LISTS] = {};
};

// Fills out from the "requirement" children and the "texthelp" attribute of a type element.
// False, with an error line, for a text longer than the game data allows.
bool ReadRequirements(cXMLFile& xml, XmlElement* element, cTypeRequirements& out);
