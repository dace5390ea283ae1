// The statistics of type elements in a game data file, which can come with a scenario from
// another machine: every child of the root is read as a type element.
#include "FuzzSupport.h"

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cObjectTypeStats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  fuzz::clear_folder();
  if (!fuzz::write_file("GameData.xml", data, size)) return 0;
  cXMLFile xml;
  if (!xml.SetFileName("GameData.xml") || !xml.Load()) return 0;
  XmlElement* root = xml.FindRoot("GameData");
  if (!root) return 0;
  int index = 0;
  int read = 0;
  while (XmlElement* type = NextXmlChild(root, &index)) {
    if (++read > 64) break;
    cObjectTypeStats stats;
    const char* name = xml.GetAttribute(type, "name");
    ReadStats(xml, type, stats, name ? name : "");
  }
  return 0;
}
