#include "Game/GameData/cMapObjectDisplay.h"

#include "Game/GameData/BoundedText.h"

const char* const kUndefinedAnim = "Undefined_Anim";

cMapObjectDisplay::cMapObjectDisplay(int32_t kind, int16_t id, const char* name) : m_id(id), m_kind(kind) {
  CopyBounded(m_name, name);
}

cMapObjectDisplay::~cMapObjectDisplay() {}

float cMapObjectDisplay::GetRadius() const { return m_hasFixedRadius ? m_fixedRadius : GetModelRadius(); }

void cMapObjectDisplay::MarkUnused() {
  m_sweepMarked = 1;
  m_inUse = 0;
}

void cMapObjectDisplay::ReleaseIfUnused() {
  // Models are never loaded before the model loader exists, so there is nothing to free yet.
  if (m_sweepMarked && !m_inUse) m_modelsLoaded = 0;
  m_sweepMarked = 0;
}
