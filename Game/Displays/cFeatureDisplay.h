// Displays of scenery features (trees, rocks, ruins), grouped in the editor's categories. A
// feature that blocks movement keeps its footprint in a blocking file of the user folder
// "BlockingData", so that it is computed once per display name.
#pragma once

#include "Game/Map/cMapBlocker.h"
#include "Game/Displays/cMapObjectDisplay.h"

// The version written at the head of a blocking file.
const int32_t kBlockingFileVersion = 91;

// The blocking file of a display name: the "BlockingData" folder + name + ".blocker". False,
// with nothing stored, for a name that could lead out of that folder (empty, a separator, "..",
// a drive) or that the folder is unknown.
bool GetBlockingFilePath(const char* displayName, cString& path);
// Reads the footprint from the display's blocking file; when that file is missing or damaged,
// builds it from the definition's model at rest and writes the file again (when the name
// allows one). The static model of features and flags needs no actor to stand at rest.
void LoadOrBuildFootprint(const char* displayName, ActorDef* def, cMapBlocker& footprint);

class cFeatureDisplay : public cMapObjectDisplay {
public:
  cFeatureDisplay(int16_t id, const char* name, const char* model, const char* folder, int16_t category,
                  const char* text);
  ~cFeatureDisplay() override;

  const char* GetModelName() const override { return m_model.GetText() ? m_model.GetText() : ""; }
  void LoadModels() override;

  cMapBlocker m_footprint;
  uint8_t m_useBlocking = 0;  // 1: blocks movement and has a footprint
  uint8_t m_shadows = 1;
  int16_t m_category = -1;
  cString m_model;
  cString m_text;
};
