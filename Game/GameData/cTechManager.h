// The list of techs read from the game data, in reading order (a tech's id is its position), with
// the portrait textures they use, and the techs' research state in the map section of scenario
// files and saved games.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/GameData/PassFilledList.h"
#include "Game/GameData/cTech.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
class cXMLFile;
struct XmlElement;

// One portrait texture that techs use: the index they hold and the file it came from.
struct TechPortrait {
  int16_t textureIndex = -1;
  int16_t newIndex = -1;  // -1 outside a reload
  cString file;
};

// Made on first use from every "Tech" element of the game data in effect, or by the level
// loader's pass.
class cTechManager : public cPassFilledList<cTechManager> {
public:
  enum { kBlockVersion = 18, kEditorSkipVersion = 33 };
  // The most techs and the longest name (with its terminating zero) a stored block may carry.
  enum { kMaxStoredTechs = 4096, kMaxStoredName = 256 };

  virtual ~cTechManager() = default;
  cTechManager(const cTechManager&) = delete;
  cTechManager& operator=(const cTechManager&) = delete;

  // Appends one tech from its element.
  void ReadTech(cXMLFile& xml, XmlElement* element);
  // Exact, case-sensitive; null when no tech has the name.
  cTech* GetTech(const char* name) const;
  // Null outside the list.
  cTech* GetTechById(int32_t id) const;
  int16_t GetTechCount() const { return static_cast<int16_t>(m_techs.size()); }
  const std::vector<std::unique_ptr<TechPortrait>>& GetPortraits() const { return m_portraits; }

  // Removes the modifications that techs of the group made for the side (and, for a building,
  // those its local techs of the group made there).
  void RemoveGroupModifications(int16_t side, int16_t group, int32_t building);
  void ResetAll();
  void ReloadPortraits();

  // The tech block: a count, then per tech its name and per side its researched and researching
  // bytes. Nothing below version 18.
  int16_t Save(cFile& stream, const StoredContext& at) const;
  // A damaged block (a count or name length out of range, a name without its terminator, the
  // data ending early) is refused with an error line giving the offset where reading stopped, and changes
  // nothing. An accepted block restores the research state: a researched side-wide tech's
  // modifications are made again, without paying its reward or running its script again.
  int16_t Load(cFile& stream, const StoredContext& at);

private:
  friend class cPassFilledList<cTechManager>;
  cTechManager() = default;
  void ReadInEffect();
  void ReadPassElement(cXMLFile& xml, XmlElement* element) { ReadTech(xml, element); }
  void ReadFile(const char* path);

  std::vector<std::unique_ptr<cTech>> m_techs;
  std::vector<std::unique_ptr<TechPortrait>> m_portraits;
};
