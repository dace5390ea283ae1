// Message 319, a chest's opening: the army that reached a chest asks the host for it (flag 1);
// the host gives the chest to the first army that asks, as its decision (flag 0), which every
// machine, the host's too, carries out by opening the chest for that army.
#pragma once

#include <cstdint>

struct cOpenChestMessage;

// Null when the player may send this opening to this machine, else why not: a request comes from
// this machine itself or is about an army of the sender's own side (requests reach the host
// alone); a confirmation is the host's word (`fromHost`: the sender is the host, or this is a game
// without a session). armySide is the opening army's side.
const char* RefuseOpenChest(uint32_t sender, const cOpenChestMessage& message, int16_t armySide, bool fromHost,
                            uint32_t selfId);
