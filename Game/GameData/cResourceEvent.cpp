/*
 * Turns one XML element into a resource payment event. The event is built in a local record and
 * copied to the caller's at the end, so a refused element leaves the caller's record untouched.
 */
#include "Game/GameData/cResourceEvent.h"

#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/GameDataXml.h"

using namespace gamedata;

bool ReadResourceEvent(cXMLFile& xml, XmlElement* element, cResourceEvent& out) {
  static const char* const kRequired[] = {"type", "race", "side"};
  if (!Require(xml, element, kRequired, 3, "resource_event")) return false;
  cResourceEvent event{};
  const char* type = Text(xml, element, "type");
  // Words are matched exactly, and one that is neither of the two tested gives a capture event.
  event.trigger = std::strcmp(type, "on_destroy") == 0  ? RESOURCE_EVENT_DESTROY
                  : std::strcmp(type, "on_create") == 0 ? RESOURCE_EVENT_CREATE
                                                        : RESOURCE_EVENT_CAPTURE;
  event.race = Equals(xml, element, "race", "demon") ? 1 : 0;
  const char* side = Text(xml, element, "side");
  // One bit is stored per event; an unlisted word becomes RESOURCE_SIDE_OTHER.
  event.sides = std::strcmp(side, "me") == 0      ? RESOURCE_SIDE_ME
                : std::strcmp(side, "ally") == 0  ? RESOURCE_SIDE_ALLY
                : std::strcmp(side, "enemy") == 0 ? RESOURCE_SIDE_ENEMY
                                                  : RESOURCE_SIDE_OTHER;
  event.perLevel = Equals(xml, element, "per_level", "on") ? 1 : 0;
  event.amounts = cResourceAmounts();
  // Written straight into the array rather than through Add, so reading game data books nothing.
  // Food is not read.
  event.amounts.m_amount[cResourceAmounts::GOLD] = Number(xml, element, "gold", 0);
  event.amounts.m_amount[cResourceAmounts::REPUTATION] = Number(xml, element, "reputation", 0);
  event.amounts.m_amount[cResourceAmounts::BLOOD] = Number(xml, element, "blood", 0);
  event.amounts.m_amount[cResourceAmounts::SOULS] = Number(xml, element, "souls", 0);
  event.amounts.m_amount[cResourceAmounts::STONE] = Number(xml, element, "stone", 0);
  event.spare = 0;
  out = event;
  return true;
}
