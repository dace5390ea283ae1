// The one receiving entry of the game's messages. Every message is held against its catalogue
// row (the payload's size, and which machine may send it and which may receive it) before
// anything reads it; one that breaks its row is dropped with a log line, and so is a message of
// the game's own while no game's level is loaded. The rest is read into its payload record and
// handed to exactly one handler.
#pragma once

#include <cstdint>

enum NetSenderRole : uint8_t {
  NET_ANY = 0,           // any machine sends it
  NET_HOST = 1,          // only the host sends it
  NET_TO_HOST = 2,       // a request: only the host receives it
  NET_HOST_ANSWERS = 3,  // a request to the host, answered by the host's broadcast: a client
                         // takes it from the host alone
  NET_SELF = 4,          // the host's notice to itself
};

struct NetCatalogueEntry {
  int16_t id;
  uint16_t size;     // the payload's bytes; the least for a record with a count
  uint16_t maxSize;  // equal to size for a fixed record
  NetSenderRole role;
  const char* name;
};

// The row of an id; null for an id that no handler takes.
const NetCatalogueEntry* FindNetCatalogueEntry(int16_t id);
// Every row, by id.
const NetCatalogueEntry* GetNetCatalogue(int* count);

// The dispatcher the game passes to the session manager: (true sender, whole message, size).
void DispatchNetMessage(uint32_t sender, const uint8_t* message, uint16_t size);
// The words for the level that came while this machine awaited it, dispatched in the order they
// came, now that the level stands.
void DispatchWordsForLevel();
