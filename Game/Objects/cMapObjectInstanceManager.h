// The small base of the managers of passive map objects (features, flags, terrain particles).
#pragma once

#include <cstdint>

#include "Game/Scenario/StoredFields.h"

class cFile;

class cMapObjectInstanceManager {
public:
  virtual ~cMapObjectInstanceManager() = default;
  virtual void Initialize() = 0;
  virtual void Refresh() {}
  // The manager's section of a scenario or saved game: the stored status (kStoredOk, or why
  // the section was refused or not written).
  virtual int16_t Load(cFile& stream, const StoredContext& at) = 0;
  virtual int16_t Save(cFile& stream, const StoredContext& at) = 0;
  virtual void Update(int32_t gameTime) = 0;
  virtual int16_t LoadSnapshot(cFile& stream, const StoredContext& at) = 0;

  uint8_t m_initialised = 0;
};
