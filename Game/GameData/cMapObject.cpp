/*
 * Keeps what every map object type has and narrows the display's radius to whole cells, 2.9
 * becoming 2.
 */
#include "Game/GameData/cMapObject.h"

cMapObject::cMapObject(int16_t id, const cMapObjectBase& base)
    : m_display(base.display), m_name(base.name), m_text(base.text), m_id(id), m_spells(30, 0) {}

cMapObject::~cMapObject() {}

int16_t cMapObject::GetRadius() const {
  if (!m_display) return 0;
  const float radius = m_display->GetRadius();
  // The negated test also catches NaN, whose conversion would be undefined.
  if (!(radius > -32768.0f && radius < 32768.0f)) return 0;
  return static_cast<int16_t>(radius);
}
