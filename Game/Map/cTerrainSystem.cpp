/*
 * Builds the terrain catalogue from the game data XML and answers lookups by id, name, colour, or
 * height and slope. A load empties the old catalogue, then reads categories, land terrains, water
 * terrains and schemes in that order, because terrains name categories and scheme rules name
 * terrains; the grass sets follow. Ids and indexes are different numbers: an index is a place in
 * m_terrains, and m_idMap leads from id to index. Last, the texture file names receive the suffix
 * of the current detail level. Pointers from GetTerrain die with the next load.
 */
#include "Game/Map/cTerrainSystem.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cGameDataDocument.h"
#include "Game/Map/cTerrainTextureDetail.h"
#include "Game/GameData/GameDataFile.h"

namespace {

constexpr float kTerrainRadiansPerDegree = 0.017453292f;
// Indexed by detail level, so the order must stay 0, 1, 2 as SetTextureDetail takes it.
const char* const kSuffixes[3] = {"_high", "", "_low"};

// A bounded copy that always ends the field; longer values are cut.
void CopyText(char* field, int size, const char* value) {
  field[0] = '\0';
  if (!value) return;
  // strncpy writes no terminator when the value fills the space, hence the explicit one at the end
  // of the field.
  std::strncpy(field, value, static_cast<size_t>(size - 1));
  field[size - 1] = '\0';
}

// Calls fn for the direct children with exactly this name, in file order; deeper levels are not
// searched, and a null parent yields no calls.
template <class Fn>
void ForEachChildNamed(XmlElement* parent, const char* name, Fn fn) {
  if (!parent) return;
  for (int32_t i = 0; i < parent->count; ++i) {
    const XmlEntry& entry = parent->entries[i];
    if (entry.kind != kXmlElement || !entry.element || !entry.element->name) continue;
    if (std::strcmp(entry.element->name, name) == 0) fn(entry.element);
  }
}

bool EndsWith(const char* text, const char* suffix) {
  // The length test comes first: with a suffix longer than the text, the pointer would land before
  // the text's start.
  const size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

}  // namespace

int16_t TerrainType::GetGrassSet() {
  // A failed lookup stores -2 rather than -1, so a missing set is searched for once and not on
  // every call.
  if (grassSetIndex == -1) grassSetIndex = cTerrainSystem::GetInstance()->GetGrassSetIndex(grassSetName);
  return grassSetIndex;
}

cTerrainSystem::cTerrainSystem() : m_terrains(30), m_categories(30), m_schemes(30), m_grassSets(30) {
  // The array has no initialiser in the class, and 0 would be a valid index, so each slot must be
  // set to -1.
  for (int16_t& index : m_idMap) index = -1;
}

cTerrainSystem::~cTerrainSystem() { Clear(); }

void cTerrainSystem::ClearTerrains() {
  // The catalogue owns its terrains through raw pointers, so they are deleted before the array
  // forgets them.
  for (int i = 0; i < m_terrains.size(); ++i) delete m_terrains[i];
  m_terrains.clear();
  m_terrainCount = 0;
  m_landCount = 0;
  for (int16_t& index : m_idMap) index = -1;
  // Names read next carry no suffix, which is level 1; a stale level would make SetTextureDetail
  // skip or strip wrongly.
  m_appliedDetail = 1;
}

void cTerrainSystem::Clear() {
  for (int i = 0; i < m_grassSets.size(); ++i) delete m_grassSets[i];
  m_grassSets.clear();
  m_grassSetCount = 0;
  for (int i = 0; i < m_schemes.size(); ++i) delete m_schemes[i];
  m_schemes.clear();
  m_schemeCount = 0;
  ClearTerrains();
  m_categories.clear();
  m_categoryCount = 0;
}

void cTerrainSystem::Reload(const char* path) {
  // The scheme is remembered by index, which may mean another scheme in the new data.
  // LoadTerrainData alone keeps the choice.
  m_currentScheme = -1;
  ClearTerrains();
  LoadTerrainData(path);
}

bool cTerrainSystem::ReadTerrain(cXMLFile& xml, XmlElement* element, bool water) {
  // Indexes are 8-bit: a 257th terrain could never be reached.
  if (m_terrainCount >= kMaxTerrains) return false;
  // The parentheses zero the whole struct, so a water terrain, whose grass name is never read, has
  // an empty one.
  TerrainType* t = new (std::nothrow) TerrainType();
  if (!t) return false;
  CopyText(t->name, kTerrainTextSize, xml.GetAttribute(element, "name"));
  CopyText(t->text, kTerrainTextSize, xml.GetAttribute(element, "text"));
  // Cut at 94 characters so that the five of "_high" still fit: 94 + 5 = 99, plus the terminator.
  CopyText(t->file, TerrainType::kMaxBaseFileName + 1, xml.GetAttribute(element, "file"));
  t->id = static_cast<uint8_t>(xml.GetAttributeInt(element, "id"));
  t->textureWidth = xml.GetAttributeFloat(element, "texturewidth");
  const char* category = xml.GetAttribute(element, "category");
  t->category = category ? GetCategoryIndex(category) : -1;
  if (!water) CopyText(t->grassSetName, kTerrainTextSize, xml.GetAttribute(element, "grass"));
  t->grassSetIndex = -1;
  // Without a colour of its own a terrain shows as a middle grey on the mini-map.
  t->stratColour[0] = t->stratColour[1] = t->stratColour[2] = 128;
  ForEachChildNamed(element, "StratColor", [&](XmlElement* colour) {
    t->stratColour[0] = static_cast<uint8_t>(xml.GetAttributeInt(colour, "red"));
    t->stratColour[1] = static_cast<uint8_t>(xml.GetAttributeInt(colour, "green"));
    t->stratColour[2] = static_cast<uint8_t>(xml.GetAttributeInt(colour, "blue"));
  });
  t->stratColour[3] = 255;
  m_terrains.push_back(t);
  // A later terrain with an id already used takes the id over.
  m_idMap[t->id] = m_terrainCount;
  ++m_terrainCount;
  return true;
}

void cTerrainSystem::LoadTerrainData(const char* path) {
  Clear();
  cString file("");
  if (path) {
    // A path that is no valid game data file falls back to the game's own file, not to the one in
    // effect.
    if (IsValidGameDataFile(path)) {
      file = path;
    } else {
      file = "Assets";
      file.Append("\\GameData.xml");
    }
  } else {
    GetGameDataPath(file);
  }

  // Declared outside the reading block because Open can place the document here, and xml and data
  // are used until the last section is read.
  std::unique_ptr<cGameDataDocument> own;
  cGameDataDocument* data = cGameDataLoad::Open(file.GetText(), &own);
  cXMLFile& xml = data->Xml();
  if (XmlElement* root = data->Root()) {
    ForEachChildNamed(root, "Terrain_category", [&](XmlElement* e) {
      TerrainCategory& c = m_categories.append();
      c.index = m_categoryCount;
      CopyText(c.name, kTerrainTextSize, xml.GetAttribute(e, "name"));
      CopyText(c.text, kTerrainTextSize, xml.GetAttribute(e, "text"));
      ++m_categoryCount;
    });
    ForEachChildNamed(root, "Terrain", [&](XmlElement* e) { ReadTerrain(xml, e, false); });
    // Taken between the two passes, this marks where water begins: after 40 land terrains, the
    // first water terrain has index 40.
    m_landCount = m_terrainCount;
    ForEachChildNamed(root, "Water", [&](XmlElement* e) { ReadTerrain(xml, e, true); });
    ForEachChildNamed(root, "Terrain_scheme", [&](XmlElement* e) {
      TerrainScheme* s = new (std::nothrow) TerrainScheme();
      if (!s) return;
      s->index = m_schemeCount;
      CopyText(s->text, kTerrainTextSize, xml.GetAttribute(e, "text"));
      for (int32_t i = 0; i < e->count; ++i) {
        const XmlEntry& entry = e->entries[i];
        if (entry.kind != kXmlElement || !entry.element || !entry.element->name) continue;
        XmlElement* child = entry.element;
        const bool terrain = std::strcmp(child->name, "terrain") == 0;
        const bool water = std::strcmp(child->name, "water") == 0;
        if (!terrain && !water) continue;
        const char* name = xml.GetAttribute(child, "name");
        TerrainSchemeRule rule;
        // A rule with a missing or unknown name keeps its place with 255, so the positions of the
        // rules after it do not shift.
        rule.terrainId = name ? GetTerrainId(name) : kNoTerrain;
        if (terrain) {
          rule.minHeight = static_cast<int16_t>(xml.GetAttributeInt(child, "min_height"));
          rule.minSlope = static_cast<int16_t>(xml.GetAttributeInt(child, "min_slope"));
          s->terrainRules.push_back(rule);
          ++s->terrainRuleCount;
        } else {
          // Water rules are picked by position alone in GetWaterTerrainId, so they have no limits.
          rule.minHeight = -1;
          rule.minSlope = -1;
          s->waterRules.push_back(rule);
          ++s->waterRuleCount;
        }
      }
      m_schemes.push_back(s);
      ++m_schemeCount;
    });
    ForEachChildNamed(root, "DynamicGrass", [&](XmlElement* e) {
      const char* name = xml.GetAttribute(e, "name");
      if (!name) return;
      DynamicGrassSet* set = new (std::nothrow) DynamicGrassSet();
      if (!set) return;
      CopyText(set->name, kTerrainTextSize, name);
      ForEachChildNamed(e, "grass_element", [&](XmlElement* g) {
        const char* model = xml.GetAttribute(g, "model");
        if (!model) return;
        GrassElement& element = set->elements.append();
        CopyText(element.model, kTerrainTextSize, model);
        element.modelSlot = -1;
        element.count = static_cast<int16_t>(xml.GetAttributeInt(g, "count"));
        element.probability = static_cast<int16_t>(xml.GetAttributeInt(g, "probability"));
        element.heading = static_cast<float>(xml.GetAttributeInt(g, "hdeg")) * kTerrainRadiansPerDegree;
        element.tilt = static_cast<float>(xml.GetAttributeInt(g, "vdeg")) * kTerrainRadiansPerDegree;
        element.maxBlend = xml.GetAttributeFloat(g, "max_blend");
        ++set->elementCount;
      });
      m_grassSets.push_back(set);
      ++m_grassSetCount;
    });
  }
  // Must follow the reading, since it edits the file names of the terrains loaded by then.
  SetTextureDetail(cTerrainTextureDetail::Current());
}

// The first rule whose limits both hold wins, so file order matters. With rules (height 500, any
// slope), (any height, slope 30) and (any, any), a cell of height 200 and slope 40 takes the
// second, and one of slope 10 the third.
uint8_t cTerrainSystem::GetSchemeTerrain(int16_t height, int16_t slope) const {
  if (m_currentScheme < 0 || m_currentScheme >= m_schemeCount) return kNoTerrain;
  const TerrainScheme* s = m_schemes[m_currentScheme];
  for (int i = 0; i < s->terrainRuleCount; ++i) {
    const TerrainSchemeRule& rule = s->terrainRules[i];
    // The -1 needs its own test: compared as a number it would turn away a cell of height -5.
    if (rule.minHeight != -1 && height < rule.minHeight) continue;
    if (rule.minSlope != -1 && slope < rule.minSlope) continue;
    return rule.terrainId;
  }
  return kNoTerrain;
}

uint8_t cTerrainSystem::GetTerrainId(const char* name) const {
  if (!name) return kNoTerrain;
  for (int i = 0; i < m_terrainCount; ++i)
    if (std::strcmp(m_terrains[i]->name, name) == 0) return static_cast<uint8_t>(m_terrains[i]->id);
  return kNoTerrain;
}

uint8_t cTerrainSystem::GetTerrainIndex(uint8_t id) const {
  if (m_idMap[id] >= 0) return static_cast<uint8_t>(m_idMap[id]);
  if (m_idMap[kFallbackTerrainId] >= 0) return static_cast<uint8_t>(m_idMap[kFallbackTerrainId]);
  return m_terrainCount > 0 ? 0 : kNoTerrain;
}

// With a scheme chosen, the index counts its water rules and never falls back to the catalogue.
// Without one it counts the water terrains: with 40 land terrains, index 2 reads m_terrains[42].
uint8_t cTerrainSystem::GetWaterTerrainId(int index) const {
  if (index < 0) return kNoTerrain;
  if (m_currentScheme >= 0 && m_currentScheme < m_schemeCount) {
    const TerrainScheme* s = m_schemes[m_currentScheme];
    return index < s->waterRuleCount ? s->waterRules[index].terrainId : kNoTerrain;
  }
  const int at = m_landCount + index;
  return at < m_terrainCount ? static_cast<uint8_t>(m_terrains[at]->id) : kNoTerrain;
}

int16_t cTerrainSystem::FindTerrainByColour(uint8_t red, uint8_t green, uint8_t blue) const {
  // Above the largest possible squared distance, 3 * 255 * 255 = 195075, so the first terrain is
  // always accepted and -1 means an empty catalogue. On a tie the lower index stays.
  int32_t best = 1000000;
  int16_t found = -1;
  for (int i = 0; i < m_terrainCount; ++i) {
    const uint8_t* c = m_terrains[i]->stratColour;
    const int32_t dr = red - c[0], dg = green - c[1], db = blue - c[2];
    const int32_t d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      found = static_cast<int16_t>(i);
    }
  }
  return found;
}

int16_t cTerrainSystem::GetCategoryIndex(const char* name) const {
  if (!name) return -1;
  for (int i = 0; i < m_categoryCount; ++i)
    if (std::strcmp(m_categories[i].name, name) == 0) return m_categories[i].index;
  return -1;
}

int16_t cTerrainSystem::GetGrassSetIndex(const char* name) const {
  // -2 is "no such set"; -1 would tell GetGrassSet to search again.
  if (!name) return -2;
  for (int i = 0; i < m_grassSetCount; ++i)
    if (std::strncmp(m_grassSets[i]->name, name, kTerrainTextSize) == 0) return static_cast<int16_t>(i);
  return -2;
}

void cTerrainSystem::SetTextureDetail(int level) {
  if (level < 0 || level > 2 || level == m_appliedDetail) return;
  const char* oldSuffix = kSuffixes[m_appliedDetail];
  const char* newSuffix = kSuffixes[level];
  // Swaps suffixes in place: going from level 0 to 2, "rock_high" is cut to "rock" and becomes
  // "rock_low". Level 1 has an empty suffix, so nothing is cut when leaving it.
  for (int i = 0; i < m_terrainCount; ++i) {
    char* file = m_terrains[i]->file;
    if (*oldSuffix && EndsWith(file, oldSuffix)) file[std::strlen(file) - std::strlen(oldSuffix)] = '\0';
    // The base name is at most 94 characters, so every suffix fits.
    std::strncat(file, newSuffix, static_cast<size_t>(kTerrainTextSize - 1) - std::strlen(file));
  }
  m_appliedDetail = level;
}
