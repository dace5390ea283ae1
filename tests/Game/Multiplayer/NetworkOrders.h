// What a network game's driver may ask of each of its players (NetworkPlayer.cpp), each a
// program of its own: the orders and the answers' meanings, shared by the plays' fixture
// (NetworkGame.h) and the network game's benchmark, which drives the same players.
#pragma once

#include <cstdint>

#include "Game/Multiplayer/SeparatePrograms.h"

namespace netgame {

using separate::Order;
using separate::Reply;

// What the driver asks of a player.
enum Op : int32_t {
  kHost = 1,   // a: the victory entry (0: the map's own); open a game and take the first side; the port it hosts on
  kJoin,       // a: the port to find the game at, b: the lobby position to take
  kStart,      // the host starts once every player is ready; all wait for the level
  kRun,        // a: frames at the driver's step
  kDrain,      // until what every machine sent before has arrived here
  kChecksum,   // the state's fingerprint
  kChat,       // a line typed into the chat overlay
  kChatSeen,   // how many lines of the overlay are greetings
  kMove,       // the first army of the local side clicked and sent some cells away; its id
  kCellOf,     // a: an object's id; its cell as x * 65536 + y, or 0 when it is not there
  kRecruit,    // a: how many; the start building clicked, its first army ordered on the production page; the queue
  kArmies,     // a: a side; its live armies
  kHighestId,  // the highest object id in use
  kObjectSum,  // a: an object's id; its part of the state's fingerprint
  kObjectIs,   // a: an object's id; its type * 256 + its side, or kNoObject
  kDumpLine,   // a: an object's id, b: a line; the lines of its shared record, and that line's text
  kWalkTo,  // a: a cell as x * 65536 + y, b: which army of the local side on the map; it clicked and sent there; its id
  kAttack,  // a: an enemy's id, b: which army of the local side on the map; it clicked and sent against the enemy
  kShows,   // a: an object's id; 1 when this machine shows it (the fog hides it from the side)
  kClock,   // the game time
  kOnMap,   // the local side's armies on the map
  kOwnArmy,     // b: which army of the local side on the map; its id
  kBuildingOf,  // a: a side; its start building's id while it stands and is the side's, else kNoObject
  kLife,        // a: an object's id; its life, 0 when it is gone or dead
  kNotice,      // the end-of-game notice: 0 while closed, else 1 + 2 for a victory + 256 * (the winner + 1); its texts
  kStatistics,  // the notice's continue clicked; 1 + 2 for a victory once the statistics screen shows
  kPlace,       // the start building clicked, its first building option that is offered chosen on the buildings
                // page and its ghost set down on a free cell near it; the option's type
  kBuildings,   // a: a side; its buildings that stand
  kStation,     // a: a site's id, b: how many; the local side's ambassadors kept there, told to every machine
  kOffer,       // a: a site's id; its diplomacy screen, the alliance chosen and sent; 1 when the screen closed
  kAnswer,      // a: 1 yes, 0 no; the question box answered by a click; 1 when a question was open
  kAllied,      // a: a side, b: another; 1 when this machine holds them allied
  kFought,      // a: an object's id; 1 once it has struck on this machine, + 2 while it lives there
  kTraffic,     // a: 0 sent, 1 received; the bytes this machine's session has carried that way
  kComputer,    // a: a side; 1 when its controller is the computer here, + 2 when this machine's computer plays it
  kTraceLine,   // a: an object's id, b: a line; the lines of its walk as this machine noted it and of the
                // network log that name it, and that line's text
};

constexpr uint32_t kNoObject = 0xFFFFFFFFu;

const char* const kPlayerCase = "NetworkGamePlayer.Plays";
constexpr int kPlayers = 3;

}  // namespace netgame
