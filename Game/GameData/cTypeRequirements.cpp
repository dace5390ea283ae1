/*
 * Collects a type's requirement names into four lists, one per kind, along with its help text.
 * Everything goes into a local record first, so a text that is too long leaves the caller's record
 * unchanged.
 */
#include "Game/GameData/cTypeRequirements.h"

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/GameDataXml.h"

using namespace gamedata;

bool ReadRequirements(cXMLFile& xml, XmlElement* element, cTypeRequirements& out) {
  // Checked in this order: an element giving several contributes only its first.
  static const char* const kAttributes[cTypeRequirements::LISTS] = {"text", "building", "tech", "spell"};
  if (!Fits(xml, element, "texthelp", GAME_DATA_TEXT_MAX, "a type's texthelp")) return false;
  cTypeRequirements read;
  int index = 0;
  while (XmlElement* child = NextChild(element, "requirement", &index)) {
    for (int list = 0; list < cTypeRequirements::LISTS; ++list) {
      const char* name = Text(xml, child, kAttributes[list]);
      // A child with none of the four attributes falls through the loop and adds nothing.
      if (!name) continue;
      if (!Fits(xml, child, kAttributes[list], GAME_DATA_TEXT_MAX, "requirement")) return false;
      read.names[list].push_back(cString(name));
      // Kept equal to the size of the matching list.
      ++read.count[list];
      break;
    }
  }
  const char* help = Text(xml, element, "texthelp");
  read.texthelp.Assign(help ? help : "");
  out = read;
  return true;
}
