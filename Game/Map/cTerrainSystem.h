// The terrain catalogue: what each terrain id means (texture, texture scale, mini-map colour,
// grass, editor category), the water terrains, the schemes that choose a terrain from a
// cell's height and slope, and the dynamic grass sets, all read from the game data XML.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Framework/Base/Singleton.h"

class cXMLFile;
struct XmlElement;

// Text fields hold at most 99 characters and their terminator.
constexpr int kTerrainTextSize = 100;

struct TerrainType {
  // Keeps room for the longest detail suffix ("_high").
  enum { kMaxBaseFileName = 94 };
  char file[kTerrainTextSize];
  char name[kTerrainTextSize];
  char text[kTerrainTextSize];
  uint8_t stratColour[4];  // red, green, blue, alpha (always 255)
  uint16_t id;
  float textureWidth;
  int16_t category;  // -1 none or unknown
  char grassSetName[kTerrainTextSize];
  int16_t grassSetIndex;  // -1 not looked up yet, -2 no such set

  // The grass set index, looked up once and then kept (-2: none).
  int16_t GetGrassSet();
};

struct TerrainCategory {
  int16_t index;
  char name[kTerrainTextSize];
  char text[kTerrainTextSize];
};

struct TerrainSchemeRule {
  uint8_t terrainId;
  int16_t minHeight;  // -1: any
  int16_t minSlope;   // whole degrees; -1: any
};

struct TerrainScheme {
  TerrainScheme() : terrainRules(30), waterRules(30) {}
  int16_t index = 0;
  char text[kTerrainTextSize] = {};
  VectorDynArray<TerrainSchemeRule> terrainRules;
  int16_t terrainRuleCount = 0;
  VectorDynArray<TerrainSchemeRule> waterRules;
  int16_t waterRuleCount = 0;
};

struct GrassElement {
  char model[kTerrainTextSize];
  int16_t modelSlot;  // -1 until the grass resolves it
  int16_t count;
  int16_t probability;
  float heading;  // radians
  float tilt;     // radians
  float maxBlend;
};

struct DynamicGrassSet {
  DynamicGrassSet() : elements(30) {}
  char name[kTerrainTextSize] = {};
  VectorDynArray<GrassElement> elements;
  int16_t elementCount = 0;
};

class cTerrainSystem : public SingletonBase<cTerrainSystem> {
public:
  enum { kMaxTerrains = 256, kFallbackTerrainId = 15 };
  static constexpr uint8_t kNoTerrain = 255;
  // The terrain every new cell starts with.
  static constexpr const char* kBaseTerrainName = "Short Grass hi";

  cTerrainSystem();
  virtual ~cTerrainSystem();
  cTerrainSystem(const cTerrainSystem&) = delete;
  cTerrainSystem& operator=(const cTerrainSystem&) = delete;

  // Null: the game data file in effect. A file that cannot be read leaves the catalogue empty.
  void LoadTerrainData(const char* path);
  void Reload(const char* path);

  uint8_t GetSchemeTerrain(int16_t height, int16_t slope) const;
  uint8_t GetTerrainId(const char* name) const;
  // An id no terrain has resolves as id 15 does; when 15 is unknown too, the first terrain
  // (index 0), or 255 for an empty catalogue.
  uint8_t GetTerrainIndex(uint8_t id) const;
  // The terrain at an index, null out of range.
  TerrainType* GetTerrain(int index) const {
    return index >= 0 && index < m_terrainCount ? m_terrains[index] : nullptr;
  }
  // 255 for an index beyond the scheme's water rules or the water terrains.
  uint8_t GetWaterTerrainId(int index) const;
  int16_t FindTerrainByColour(uint8_t red, uint8_t green, uint8_t blue) const;
  int16_t GetCategoryIndex(const char* name) const;
  int16_t GetGrassSetIndex(const char* name) const;
  // 0 "_high", 1 no suffix, 2 "_low"; other levels are ignored.
  void SetTextureDetail(int level);

  VectorDynArray<TerrainType*> m_terrains;
  int16_t m_terrainCount = 0;
  int16_t m_landCount = 0;
  // Terrain id to terrain index; -1 for an id no terrain has.
  int16_t m_idMap[256];
  VectorDynArray<TerrainCategory> m_categories;
  int16_t m_categoryCount = 0;
  VectorDynArray<TerrainScheme*> m_schemes;
  int16_t m_schemeCount = 0;
  VectorDynArray<DynamicGrassSet*> m_grassSets;
  int16_t m_grassSetCount = 0;
  int16_t m_currentScheme = -1;
  int m_appliedDetail = 1;

private:
  void Clear();
  void ClearTerrains();
  bool ReadTerrain(cXMLFile& xml, XmlElement* element, bool water);
};
