/*
 * Displays the zone flag as a static model without animations, reading or building its blocking
 * footprint only if m_useBlocking, which the constructor sets to 0, has been turned on before
 * LoadModels first runs.
 */
#include "Game/Displays/cFlagDisplay.h"

#include "Game/Displays/cFeatureDisplay.h"

cFlagDisplay::cFlagDisplay(int16_t id, const char* name, const char* model, const char* folder)
    : cMapObjectDisplay(id, name) {
  Init(id, name);
  m_kind = DISPLAY_KIND_FLAG;
  m_model.Assign(model);
  m_folder.Assign(folder);
  m_useBlocking = 0;
  m_shadows = 1;
}

cFlagDisplay::~cFlagDisplay() = default;

void cFlagDisplay::LoadModels() {
  if (m_modelsLoaded) return;
  cMapObjectDisplay::LoadModels();
  m_actorDef.reset(new ActorDef);
  const char* folder = m_folder.GetText() ? m_folder.GetText() : "";
  m_actorDef->load_from_files(folder, GetModelName(), 1, 0, nullptr);
  // Shares the features' blocking files, keyed by display name.
  if (m_useBlocking) LoadOrBuildFootprint(m_name, m_actorDef.get(), m_footprint);
  NormaliseRenderModes(m_actorDef.get(), NORMALISE_KEEPING, NORMALISE_KEEPING);
}
