/*
 * Finds the game data file in effect by trying candidate paths in order and taking the first that
 * IsValidGameDataFile accepts. GetGameDataPath chooses by run mode and relies on
 * GetScenarioGameDataPath in the editor. Both end at the default asset, which is returned without
 * a test.
 */
#include "Game/GameData/GameDataFile.h"

#include <memory>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Scenario/LevelScenarioName.h"

namespace {

const char* const kDefaultGameData = "Assets\\GameData.xml";

}  // namespace

bool IsValidGameDataFile(const char* path) {
  if (!path || !*path) return false;
  // Has to live until the return, as it may own the document that data points to.
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = cGameDataLoad::Open(path, &own);
  XmlElement* root = data->Root();
  if (!root) return false;
  cXMLFile& xml = data->Xml();
  static const char* const kSections[] = {
      "Terrain", "BuildingDisplay", "ArmyDisplay", "Army",    "Age",  "Realm",    "Civ",
      "Lair",    "Portal",          "City",        "Village", "Site", "Promotion"};
  // Only the presence of each section is tested, not its contents.
  for (const char* section : kSections)
    if (!xml.FirstChildNamed(root, section)) return false;
  return true;
}

void GetScenarioGameDataPath(cString& out, const cString& scenarioName) {
  const char* name = scenarioName.GetText() ? scenarioName.GetText() : "";
  cString candidate;
  // A scenario named "Foo" gives "Scenario\Foo\GameData.xml"; this place wins over the user
  // scenario folder tried next.
  candidate.Format("%s%s\\", "Scenario\\", name);
  candidate.Append("GameData.xml");
  if (IsValidGameDataFile(candidate.GetText())) {
    out = candidate;
    return;
  }
  candidate.Format("%s%s\\", cDirectorySupport::FolderText(cDirectorySupport::kScenario), name);
  candidate.Append("GameData.xml");
  if (IsValidGameDataFile(candidate.GetText())) {
    out = candidate;
    return;
  }
  out = kDefaultGameData;
}

void GetGameDataPath(cString& out) {
  const cGameMode& mode = cGameMode::Get();
  cString candidate("");
  if (mode.IsGame()) {
    const cString* temp = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kTemp);
    candidate = temp ? *temp : cString("");
    candidate.Append("GameData.xml");
  } else if (mode.IsEditor()) {
    GetScenarioGameDataPath(candidate, LevelScenarioName());
  }
  // In a mode that is neither game nor editor the candidate is still empty, which fails the test
  // and leads to the default.
  if (IsValidGameDataFile(candidate.GetText())) {
    out = candidate;
    return;
  }
  out = kDefaultGameData;
}
