/*
 * Accepts a game data file only when it loads as XML, has a GameData root and holds at least one
 * of each of the thirteen listed sections; what the sections contain is not checked.
 */
#include "Game/VQRMain/GameDataFile.h"

#include "Framework/Base/cXMLFile.h"

bool IsValidGameDataFile(const char* path) {
  if (!path || !*path) return false;
  cXMLFile xml;
  if (!xml.SetFileName(path) || !xml.Load()) return false;
  XmlElement* root = xml.FindRoot("GameData");
  if (!root) return false;
  static const char* const kSections[] = {
      "Terrain", "BuildingDisplay", "ArmyDisplay", "Army",    "Age",  "Realm",    "Civ",
      "Lair",    "Portal",          "City",        "Village", "Site", "Promotion"};
  for (const char* section : kSections)
    if (!xml.FirstChildNamed(root, section)) return false;
  return true;
}
