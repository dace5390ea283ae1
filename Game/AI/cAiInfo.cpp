#include "Game/AI/cAiInfo.h"

#include <new>
#include <strings.h>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"

namespace {

// The file's one field list: each race's element, by name without regard to case.
struct RaceField {
  const char* element;
  int32_t race;
};
constexpr RaceField kRaceFields[] = {{"human", cAiInfo::kMortal}, {"demon", cAiInfo::kDemon}};
// Of the root's children, only the first two are read.
constexpr int kChildrenRead = 2;

}  // namespace

cAiInfo::cAiInfo() { Read(); }

void cAiInfo::Read() {
  m_stoneDrainer[kMortal] = m_stoneDrainer[kDemon] = -1;
  cXMLFile xml;
  m_status = kNoFile;
  if (!xml.SetFileName(kFileName) || !xml.Load()) return;
  m_status = kNoRoot;
  XmlElement* root = xml.FindRoot("AiInfo");
  if (!root) return;
  m_status = kNoRaces;
  XmlElement* child = xml.FirstChild(root);
  for (int n = 0; child && n < kChildrenRead; ++n, child = xml.NextChild()) {
    const char* name = child->name;
    for (const RaceField& field : kRaceFields)
      if (name && strcasecmp(name, field.element) == 0) {
        ReadRace(xml, child, field.race);
        m_status = kRead;
        break;
      }
  }
}

void cAiInfo::ReadRace(cXMLFile& xml, XmlElement* element, int32_t race) {
  if ((race != kMortal && race != kDemon) || !xml.HasAttribute(element, "stone_drainer")) return;
  const char* name = xml.GetAttribute(element, "stone_drainer");
  // Only an army can drain a stone.
  const cArmy* type = name ? dynamic_cast<const cArmy*>(cActiveObjectManager::GetInstance()->GetType(name)) : nullptr;
  if (type) m_stoneDrainer[race] = type->m_id;
}
