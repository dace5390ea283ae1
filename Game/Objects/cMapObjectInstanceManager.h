// The small base of the managers of passive map objects (features, flags, terrain particles).
#pragma once

#include <cstdint>

class cFile;

class cMapObjectInstanceManager {
public:
  virtual ~cMapObjectInstanceManager() = default;
  virtual void Initialize() = 0;
  virtual void Refresh() {}
  virtual bool Load(cFile& stream, int32_t version) = 0;
  virtual bool Save(cFile& stream, int32_t version) = 0;
  virtual void Update(int32_t gameTime) = 0;
  virtual bool LoadSnapshot(cFile& stream, int32_t version) = 0;

  uint8_t m_initialised = 0;
};
