#include "Game/GameData/GameDataFile.h"

#include <memory>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cGameDataDocument.h"

bool IsValidGameDataFile(const char* path) {
  if (!path || !*path) return false;
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = cGameDataLoad::Open(path, &own);
  XmlElement* root = data->Root();
  if (!root) return false;
  cXMLFile& xml = data->Xml();
  static const char* const kSections[] = {
      "Terrain", "BuildingDisplay", "ArmyDisplay", "Army",    "Age",  "Realm",    "Civ",
      "Lair",    "Portal",          "City",        "Village", "Site", "Promotion"};
  for (const char* section : kSections)
    if (!xml.FirstChildNamed(root, section)) return false;
  return true;
}
