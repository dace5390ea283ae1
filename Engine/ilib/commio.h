// Asynchronous sends of the comm layer over non-blocking POSIX sockets.
//
// A send hands a block to the socket at once as far as the socket takes it; what the socket does
// not take yet stays with the block, which is pending until the socket is writable again. A
// block counts as sent only when every byte of it went out. Finished blocks (and failed ones)
// wait in a list of the thread that sent them; their completion routines run only inside that
// thread's alertable waits (poll_fd_array::wait, comm_sleep_alertable), as the comm layer's
// completion routines always have.
#pragma once

#include "Engine/ilib/commframe.h"

#include <poll.h>

#include <cstdint>

constexpr uint32_t COMM_SEND_GUARD_HEAD = 0x78563412u;
constexpr uint32_t COMM_SEND_GUARD_TAIL = 0xF0DEBC9Au;
constexpr int COMM_STATUS_PENDING = 997;

struct CommSendBlock;
typedef void (*CommCompletion)(CommSendBlock* block);

struct CommSendBlock {
  uint32_t guard_head;
  void* owner;  // the client or server; null once it closed (the completion only frees)
  int status;   // COMM_STATUS_PENDING, then 0 or the errno of the failure
  int capacity;
  int socket;
  int length;     // bytes of the block
  int done;       // bytes the socket has taken
  int player_id;  // the server's player, 0 for a client
  int pended;     // the socket did not take it all at once
  CommCompletion completion;
  CommSendBlock* next;
  uint32_t guard_tail;
  uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

enum CommSendResult {
  COMM_SEND_COMPLETE,  // every byte taken; the completion is queued
  COMM_SEND_PENDING,   // the rest goes when the socket is writable (after any earlier pending block
                       // of the socket); the completion follows
  COMM_SEND_FAILED,    // nothing queued; the error is in the block's status
};

// A fresh block of COMM_BLOCK_SIZE data bytes, or null when out of memory.
CommSendBlock* comm_block_new();
void comm_block_free(CommSendBlock* block);

// Hands the block's bytes to its socket (see the top of this file).
CommSendResult comm_send(CommSendBlock* block);

// Appends one poll entry per pending send of this thread; returns how many were added.
int comm_pending_poll(pollfd* entries, int max);
int comm_pending_count();
// Goes on with the pending sends whose sockets `entries` report ready.
void comm_pending_progress(const pollfd* entries, int count);
// Runs the completion routines of this thread's finished sends; returns how many ran.
int comm_run_completions();
bool comm_completions_waiting();
// Before a socket is closed: its pending sends end with ECANCELED (completions still to run).
void comm_cancel_socket(int socket);
// The owner is going away: its queued blocks will only be freed.
void comm_forget_owner(void* owner);

// An alertable sleep: runs completions and drives pending sends; returns 192 as soon as
// completions ran, else 0 after `milliseconds`.
int comm_sleep_alertable(int milliseconds);

// Errors that mean the peer went away.
bool comm_error_is_reset(int error);
