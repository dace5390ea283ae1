// A payment of resources when an object of a type is created, captured or destroyed.
#pragma once

#include <cstdint>

#include "Game/GameData/cResourceAmounts.h"

class cXMLFile;
struct XmlElement;

enum { RESOURCE_EVENT_CAPTURE = 0, RESOURCE_EVENT_DESTROY = 1, RESOURCE_EVENT_CREATE = 2 };
// Who is paid.
enum : uint8_t { RESOURCE_SIDE_ME = 1, RESOURCE_SIDE_ALLY = 2, RESOURCE_SIDE_ENEMY = 4, RESOURCE_SIDE_OTHER = 8 };

struct cResourceEvent {
  int32_t trigger;
  uint8_t sides;
  cResourceAmounts amounts;  // food always 0, no owner
  uint8_t perLevel;
  int32_t spare;
  int32_t race;  // only a side of this race is paid: 0 mortal, 1 demon
};

// One event of a "resource_event" element; false, with an error line, when a required
// attribute is missing.
bool ReadResourceEvent(cXMLFile& xml, XmlElement* element, cResourceEvent& out);
