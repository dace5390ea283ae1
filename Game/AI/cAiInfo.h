// The army type each race's computer player counts as its stone drainer, named in
// "Assets\AiInfo.xml" and read on the first request. The type registry must be loaded first.
#pragma once

#include "Framework/Base/Singleton.h"

#include <cstdint>

class cXMLFile;
struct XmlElement;

class cAiInfo : public SingletonBase<cAiInfo> {
public:
  enum Race { kMortal = 0, kDemon = 1 };
  // How the last read went: a damaged file leaves the ids it could not fill at -1.
  enum Status { kRead = 0, kNoFile, kNoRoot, kNoRaces };
  static constexpr const char* kFileName = "Assets\\AiInfo.xml";

  cAiInfo();
  virtual ~cAiInfo() = default;
  cAiInfo(const cAiInfo&) = delete;
  cAiInfo& operator=(const cAiInfo&) = delete;

  // -1 when the file named no army type for the race.
  int16_t GetStoneDrainer(int32_t race) const { return race == kMortal || race == kDemon ? m_stoneDrainer[race] : -1; }
  Status GetStatus() const { return m_status; }

  // Fills the race's slot from the element's "stone_drainer", when it names an army type.
  void ReadRace(cXMLFile& xml, XmlElement* element, int32_t race);

private:
  void Read();

  int16_t m_stoneDrainer[2] = {-1, -1};
  Status m_status = kNoFile;
};
