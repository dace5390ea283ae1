/*
 * Builds the tech list from game data XML and stores or restores its research state. Reading
 * appends techs and notes each portrait texture once, so that ReloadPortraits can later swap the
 * indices. Save and Load go through a temporary block keyed by tech name, and Load replays
 * Complete for the researched entries. Group removal is called from Complete and fans out to the
 * techs sharing the group.
 */
#include "Game/GameData/cTechManager.h"

#include <cstring>

#include "Framework/Base/cFile.h"
#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/StreamFields.h"
#include "Game/GameData/GameDataFile.h"
#include "Game/Scenario/StartupLogLine.h"
#include "Game/Scenario/GameMode.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/GameData/PortraitTextures.h"
#include "Game/GameData/cLiveObjects.h"

namespace {

// One tech's stored state.
struct StoredTech {
  cString name;
  uint8_t state[cTech::kSides][2] = {};  // researched, researching

  // An old editor block is passed over whole; a name there need not end in its terminator.
  template <class F>
  void Fields(F& f, bool editorSkip) {
    const int32_t most = cTechManager::kMaxStoredName;
    f.template Text<int32_t>("name", name, StoredText{most, most - 1, StoredText::kEndAlways, true, 1, !editorSkip});
    f("state", state);
  }
};

// The whole block, read before any of it is taken.
struct TechBlock {
  std::vector<StoredTech> techs;
  // Has to be set before reading starts, since it changes how the names are checked.
  bool editorSkip = false;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    // A version below 18 leaves the list empty, so Load then succeeds without restoring anything.
    if (at.version < cTechManager::kBlockVersion) return;
    f.template List<int32_t>("techs", techs, cTechManager::kMaxStoredTechs,
                             [&](StoredTech& tech) { tech.Fields(f, editorSkip); });
  }
};

}  // namespace

void cTechManager::ReadInEffect() {
  cString path("");
  GetGameDataPath(path);
  ReadFile(path.GetText());
}

void cTechManager::ReadFile(const char* path) {
  cXMLFile xml;
  // A missing or unreadable file just adds no techs.
  if (!path || !xml.SetFileName(path) || !xml.Load()) return;
  XmlElement* root = xml.FindRoot("GameData");
  if (!root) return;
  // Cursor that NextChild moves on from one call to the next.
  int index = 0;
  while (XmlElement* child = gamedata::NextChild(root, "Tech", &index)) ReadTech(xml, child);
}

void cTechManager::ReadTech(cXMLFile& xml, XmlElement* element) {
  using namespace gamedata;
  // Game data travels with scenarios: a name longer than a stored block can carry is refused.
  if (!Fits(xml, element, "name", kMaxStoredName - 1, "Tech")) return;
  std::unique_ptr<cTech> tech(new cTech);
  tech->m_name.Assign(TextOf(Text(xml, element, "name")));
  tech->m_text.Assign(TextOf(Text(xml, element, "text")));
  tech->m_callback.Assign(TextOf(Text(xml, element, "callback")));
  const char* portraitFile = Text(xml, element, "portrait_file");
  tech->m_group = Short(xml, element, "group", 0);
  tech->m_time = Int(xml, element, "time", 0);
  tech->m_level = Short(xml, element, "level", 0);
  tech->m_portraitX = Short(xml, element, "portrait_x", 0);
  tech->m_portraitY = Short(xml, element, "portrait_y", 0);
  tech->m_rewardRep = Short(xml, element, "reward_rep", 0);
  tech->m_localTech = Int(xml, element, "localtech", 0) != 0 ? 1 : 0;
  tech->m_cost.m_amount[cResourceAmounts::GOLD] = Number(xml, element, "cost_gold", 0.0f);
  tech->m_cost.m_amount[cResourceAmounts::REPUTATION] = Number(xml, element, "cost_reputation", 0.0f);
  tech->m_cost.m_amount[cResourceAmounts::STONE] = Number(xml, element, "cost_stone", 0.0f);
  tech->m_cost.m_amount[cResourceAmounts::BLOOD] = Number(xml, element, "cost_blood", 0.0f);
  tech->m_cost.m_amount[cResourceAmounts::SOULS] = Number(xml, element, "cost_souls", 0.0f);

  tech->m_portrait = portraitFile ? cPortraitTextures::Load(portraitFile) : -1;
  if (tech->m_portrait != -1) {
    bool known = false;
    // Several techs may share a texture, so it is entered only once; ReloadPortraits relies on
    // this list to find the file behind an index.
    for (const auto& p : m_portraits) known = known || p->textureIndex == tech->m_portrait;
    if (!known) {
      std::unique_ptr<TechPortrait> portrait(new TechPortrait);
      portrait->textureIndex = tech->m_portrait;
      portrait->file.Assign(portraitFile);
      m_portraits.push_back(std::move(portrait));
    }
  }
  ReadRequirements(xml, element, tech->m_requirements);
  // Overwrites the help text ReadRequirements took from "texthelp", so it must come after that
  // call.
  tech->m_requirements.texthelp.Assign(TextOf(Text(xml, element, "help_text")));
  // Taken before the append, so the first tech gets 0 and the id equals the position. GetTechById
  // indexes by it, so removing or reordering entries would break lookups.
  tech->m_id = static_cast<int16_t>(m_techs.size());
  tech->m_lairUpgrade =
      Text(xml, element, "LairUpgrade") ? static_cast<int16_t>(Int(xml, element, "LairUpgrade", -1)) : -1;
  m_techs.push_back(std::move(tech));
}

// Scans in reading order, so of two techs with the same name the earlier one is found. A tech
// without a name compares as an empty string.
cTech* cTechManager::GetTech(const char* name) const {
  if (!name) return nullptr;
  for (const auto& tech : m_techs)
    if (std::strcmp(tech->m_name.GetText() ? tech->m_name.GetText() : "", name) == 0) return tech.get();
  return nullptr;
}

cTech* cTechManager::GetTechById(int32_t id) const {
  return id >= 0 && id < static_cast<int32_t>(m_techs.size()) ? m_techs[static_cast<size_t>(id)].get() : nullptr;
}

void cTechManager::RemoveGroupModifications(int16_t side, int16_t group, int32_t building) {
  // Local modifications are held by the live objects, so they are removed there; -1 means no
  // building and skips this step.
  if (building != -1)
    if (cLiveObjects* objects = cLiveObjects::Get()) objects->RemoveLocalTechGroup(building, group);
  // Includes the tech that is just being completed, if it belongs to the group.
  for (const auto& tech : m_techs)
    if (tech->m_group == group) tech->RemoveSideModifications(side);
}

void cTechManager::ResetAll() {
  for (const auto& tech : m_techs) tech->Reset();
}

// Works in three passes so that old and new indices never mix. If textures 3 and 5 reload as 5 and
// 7, a tech holding 3 must end at 5; overwriting the old indices along the way could carry it on
// to 7.
void cTechManager::ReloadPortraits() {
  for (const auto& p : m_portraits) p->newIndex = cPortraitTextures::Load(p->file.GetText());
  for (const auto& tech : m_techs) {
    if (tech->m_portrait == -1) continue;
    int16_t found = -1;
    // A separate flag is needed because the new index of a matched portrait may itself be -1,
    // which would look like no match.
    bool matched = false;
    for (const auto& p : m_portraits)
      if (!matched && p->textureIndex == tech->m_portrait) {
        found = p->newIndex;
        matched = true;
      }
    tech->m_portrait = found;
  }
  for (const auto& p : m_portraits) {
    // Only now may the old indices go, as every tech has been mapped.
    p->textureIndex = p->newIndex;
    p->newIndex = -1;
  }
}

int16_t cTechManager::Save(cFile& stream, const StoredContext& at) const {
  TechBlock block;
  block.techs.resize(m_techs.size());
  for (size_t i = 0; i < m_techs.size(); ++i) {
    StoredTech& entry = block.techs[i];
    // The name identifies the entry, not the id, so a stored state still finds its tech after the
    // game data has been reordered.
    entry.name.Assign(TextOf(m_techs[i]->m_name.GetText()));
    for (int side = 0; side < cTech::kSides; ++side) {
      entry.state[side][0] = m_techs[i]->m_researched[side];
      entry.state[side][1] = m_techs[i]->m_researching[side];
    }
  }
  return WriteRecord(stream, block, at);
}

int16_t cTechManager::Load(cFile& stream, const StoredContext& at) {
  TechBlock block;
  // Both conditions are needed: in the editor a version 32 block is read and then discarded, while
  // a version 33 block is applied.
  block.editorSkip = cGameMode::Get().IsLoadingEditor() && at.version < kEditorSkipVersion;
  const int16_t status = ReadRecord(stream, block, at);
  // Nothing has been copied out of the block yet, so returning here leaves the techs as they were.
  if (status != kStoredOk) {
    const char* file = stream.GetName();
    // Seeking by 0 from the current position yields the offset where reading stopped.
    StartupLogLine("ERROR: tech block of %s damaged (%d) at offset %d\n", file && file[0] ? file : "(stream)", status,
                   stream.Seek(0, 1));
    return status;
  }
  if (block.editorSkip) return kStoredOk;
  for (const StoredTech& entry : block.techs) {
    // A tech the game data lacks keeps no state; the rest of the block still counts.
    cTech* tech = GetTech(entry.name.GetText());
    if (!tech) continue;
    for (int16_t side = 0; side < cTech::kSides; ++side) {
      tech->m_researching[side] = entry.state[side][1];
      // With -1 for the building, a local tech returns from Complete at once and a side-wide tech
      // skips its building-bound modifications. Techs complete in block order, so when two of one
      // group are researched, the later one's modifications replace the earlier one's.
      if (entry.state[side][0]) tech->Complete(side, -1, true);
    }
  }
  return kStoredOk;
}
