// The display of the zone flags; the display manager makes exactly one.
#pragma once

#include "Game/Map/cMapBlocker.h"
#include "Game/Displays/cMapObjectDisplay.h"

class cFlagDisplay : public cMapObjectDisplay {
public:
  enum { FLAG_DISPLAY_ID = 30000 };

  cFlagDisplay(int16_t id, const char* name, const char* model, const char* folder);
  ~cFlagDisplay() override;

  const char* GetModelName() const override { return m_model.GetText() ? m_model.GetText() : ""; }
  void LoadModels() override;

  cMapBlocker m_footprint;
  uint8_t m_useBlocking = 0;
  uint8_t m_shadows = 1;
  cString m_model;
};
