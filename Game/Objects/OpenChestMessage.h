// Message 319, a chest's opening: the army that reached a chest asks the host for it (flag 1);
// the host gives the chest to the first army that asks and tells every other player (flag 0),
// and every machine then opens the chest for that army.
#pragma once

#include <cstdint>

struct cOpenChestMessage;

// Null when the player may send this opening to this machine, else why not: the host takes
// requests, from itself or about an army of the sender's own side; a client takes the host's
// confirmations only. armySide is the opening army's side.
const char* RefuseOpenChest(uint32_t sender, const cOpenChestMessage& message, int16_t armySide, bool onHost,
                            uint32_t selfId, uint32_t hostId);
