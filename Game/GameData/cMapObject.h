// The root of the map object types: what the game data says about one kind of object that can
// stand on the map. The type registry creates every type and owns it for its life; objects on
// the map keep a pointer to their type and never change it.
#pragma once

#include <cstdint>

#include "Engine/ilib/VectorDynArray.h"
#include "Framework/Base/cString.h"
#include "Game/Displays/cMapObjectDisplay.h"

class cBuilding;

// A spell that objects of a type can cast.
struct cTypeSpell {
  int32_t availableAtStart;  // -1 available from the start, 0 to be gained first
  int32_t spellId;
  uint8_t requireLevel;
};

// What every type element gives: its look, its name and its text tag.
struct cMapObjectBase {
  cMapObjectDisplay* display = nullptr;  // not owned
  cString name;
  cString text;
};

class cMapObject {
public:
  cMapObject(int16_t id, const cMapObjectBase& base);
  virtual ~cMapObject();
  cMapObject(const cMapObject&) = delete;
  cMapObject& operator=(const cMapObject&) = delete;

  // The display's footprint radius in whole cells; 0 for a type without a display.
  int16_t GetRadius() const;
  // The type as a building type, or null: a dynamic_cast's answer without its walk of the class
  // tree, asked for every building in the computer players' and the objects' frequent counts.
  virtual const cBuilding* AsBuilding() const { return nullptr; }

  cMapObjectDisplay* m_display;  // not owned
  cString m_name;
  cString m_text;
  int16_t m_id;
  VectorDynArray<cTypeSpell> m_spells;
};
