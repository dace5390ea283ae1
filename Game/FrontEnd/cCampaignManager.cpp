/*
 * Builds a catalogue of the campaign definitions found in the campaign folder and looks them up by
 * id text or packed id. The first GetInstance call scans the folder and keeps each accepted
 * header; cCampaignData later asks for a file name by id to load the full definition.
 */
#include "Game/FrontEnd/cCampaignManager.h"

#include <cstring>
#include <string>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Platform/win32/Win32File.h"

cCampaignManager* cCampaignManager::GetInstance() {
  // Asked before Get, after which a first call could not be told from a later one.
  const bool fresh = !Singleton<cCampaignManager>::Has();
  cCampaignManager* manager = Singleton<cCampaignManager>::Get();
  // The catalogue is read once, when it is first asked for.
  if (fresh && manager) manager->ScanCampaigns();
  return manager;
}

void cCampaignManager::ScanCampaigns() {
  m_campaigns.clear();
  _finddata_t found;
  const intptr_t search = _findfirst("Assets\\Campaign\\*.xml", &found);
  if (search == -1) return;
  do {
    std::string name = found.name;
    // Ensures something is left once ".xml" is cut off. In a do-while, continue still runs the
    // _findnext condition, so the scan moves on.
    if (name.size() <= 4) continue;
    cXMLFile xml;
    XmlElement* root = nullptr;
    if (!xml.SetFileName(("Assets\\Campaign\\" + name).c_str()) || !xml.Load() || !(root = xml.FindRoot("Campaign")))
      continue;
    cCampaignInfo info;
    info.fileName = name.substr(0, name.size() - 4);
    // The definition's tags resolve through its own text file, read before anything else.
    cTextLibrary::GetInstance()->LoadFile(cString((info.fileName + " Text.xml").c_str()));
    if (!ReadCampaignHeader(xml, root, &info)) {
      StartupLogLine("ERROR: campaign \"%s\" is left out: its id is not 1 to 4 letters or digits\n", name.c_str());
      continue;
    }
    m_campaigns.push_back(std::move(info));
  } while (_findnext(search, &found) == 0);
  _findclose(search);
}

// 0 means not found; no accepted id packs to 0.
int32_t cCampaignManager::FindCampaignId(const char* idText) const {
  for (const cCampaignInfo& info : m_campaigns)
    if (idText && info.idText == idText) return info.id;
  return 0;
}

// The pointer leads into m_campaigns and holds until the next scan.
const cCampaignInfo* cCampaignManager::FindCampaign(int32_t id) const {
  for (const cCampaignInfo& info : m_campaigns)
    if (info.id == id) return &info;
  return nullptr;
}

const char* cCampaignManager::FileNameOf(int32_t id) const {
  const cCampaignInfo* info = FindCampaign(id);
  return info ? info->fileName.c_str() : "undefined";
}
