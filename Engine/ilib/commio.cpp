/*
 * Sends blocks without blocking and reports how they ended through completion routines. comm_send
 * gives the socket what it takes at once; a rest joins the calling thread's pending list, which
 * comm_pending_progress drives after a poll. Blocks sent whole, failed while pending or cancelled
 * move to the finished list, which comm_run_completions empties. Both lists are thread-local, so a
 * block must be sent, driven, cancelled and completed on one thread.
 */
#include "Engine/ilib/commio.h"

#include "Engine/ilib/LinkedChain.h"
#include "Engine/ilib/Util.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

namespace {

// Both lists belong to the thread that sent, as completion routines run on that thread.
struct IoLists {
  CommSendBlock* pending = nullptr;  // in the order of the sends
  CommSendBlock* pending_tail = nullptr;
  CommSendBlock* finished_head = nullptr;
  CommSendBlock* finished_tail = nullptr;

  ~IoLists() {
    // A thread that ends with blocks left frees them; their owners are gone with it.
    for (CommSendBlock* list : {pending, finished_head}) {
      while (list != nullptr) {
        CommSendBlock* next = list->next;
        comm_block_free(list);
        list = next;
      }
    }
  }
};
thread_local IoLists t_io;

void finish(CommSendBlock* block, int status) {
  block->status = status;
  linked_chain::append(t_io.finished_head, t_io.finished_tail, block, &CommSendBlock::next);
}

// Sends what the socket takes; false with the errno when it fails.
bool push_bytes(CommSendBlock* block, int* error) {
  // True means all sent or the socket is full, so callers compare done with length. If a socket
  // takes 1500 of 2092 bytes, the next turn meets EAGAIN and leaves done at 1500; a later call
  // sends the last 592.
  while (block->done < block->length) {
    // MSG_NOSIGNAL gives EPIPE for a closed peer instead of a SIGPIPE that could end the process;
    // MSG_DONTWAIT prevents blocking whatever the socket's own mode.
    const ssize_t sent = ::send(block->socket, block->data() + block->done,
                                static_cast<size_t>(block->length - block->done), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      block->done += static_cast<int>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    *error = sent < 0 ? errno : EPIPE;
    return false;
  }
  *error = 0;
  return true;
}

void add_pending(CommSendBlock* block) {
  linked_chain::append(t_io.pending, t_io.pending_tail, block, &CommSendBlock::next);
}

bool socket_pending(int socket) {
  for (CommSendBlock* block = t_io.pending; block != nullptr; block = block->next) {
    if (block->socket == socket) return true;
  }
  return false;
}

// Unlinking through a link pointer does not update the tail, so the walk finds it again; an empty
// list gives null.
void fix_pending_tail() {
  t_io.pending_tail = nullptr;
  for (CommSendBlock* block = t_io.pending; block != nullptr; block = block->next) t_io.pending_tail = block;
}

}  // namespace

CommSendBlock* comm_block_new() {
  CommSendBlock* block = static_cast<CommSendBlock*>(std::malloc(sizeof(CommSendBlock) + COMM_BLOCK_SIZE));
  if (block == nullptr) return nullptr;
  *block = CommSendBlock{};
  block->guard_head = COMM_SEND_GUARD_HEAD;
  block->guard_tail = COMM_SEND_GUARD_TAIL;
  block->capacity = COMM_BLOCK_SIZE;
  block->socket = -1;
  return block;
}

void comm_block_free(CommSendBlock* block) {
  if (block == nullptr) return;
  block->guard_head = block->guard_tail = 0;
  std::free(block);
}

CommSendResult comm_send(CommSendBlock* block) {
  block->done = 0;
  block->status = COMM_STATUS_PENDING;
  block->pended = 0;
  // Bytes of one socket leave in the order of the sends: behind a pending block, wait.
  if (socket_pending(block->socket)) {
    block->pended = 1;
    add_pending(block);
    return COMM_SEND_PENDING;
  }
  int error = 0;
  if (!push_bytes(block, &error)) {
    block->status = error;
    return COMM_SEND_FAILED;
  }
  if (block->done == block->length) {
    // Even a send done at once only queues its completion, so the caller can finish its
    // bookkeeping before the routine runs.
    finish(block, 0);
    return COMM_SEND_COMPLETE;
  }
  block->pended = 1;
  add_pending(block);
  return COMM_SEND_PENDING;
}

int comm_pending_poll(pollfd* entries, int max) {
  int count = 0;
  for (CommSendBlock* block = t_io.pending; block != nullptr && count < max; block = block->next) {
    entries[count].fd = block->socket;
    entries[count].events = POLLOUT;
    entries[count].revents = 0;
    ++count;
  }
  return count;
}

int comm_pending_count() {
  int count = 0;
  for (CommSendBlock* block = t_io.pending; block != nullptr; block = block->next) ++count;
  return count;
}

void comm_pending_progress(const pollfd* entries, int count) {
  // Sockets whose earlier block is still pending: their later blocks wait behind it.
  int held[64];
  int held_count = 0;
  CommSendBlock** link = &t_io.pending;
  while (*link != nullptr) {
    CommSendBlock* block = *link;
    bool ready = false;
    for (int i = 0; i < count; ++i) {
      // Matching is by descriptor, not by position. Error and hang-up bits count as ready too, so
      // that the send attempt brings out the errno.
      if (entries[i].fd == block->socket && entries[i].revents != 0) ready = true;
    }
    // With blocks A and B on socket 5 and C on socket 7, a partly sent A holds 5: B is skipped
    // while C goes on. If A finishes, 5 is not held and B may follow in the same pass.
    for (int i = 0; i < held_count; ++i) {
      if (held[i] == block->socket) ready = false;
    }
    int error = 0;
    if (ready && (!push_bytes(block, &error) || block->done == block->length)) {
      *link = block->next;
      // Comes after the unlinking because the finished list uses the same next field.
      finish(block, error);
      continue;
    }
    if (held_count < 64) held[held_count++] = block->socket;
    link = &block->next;
  }
  fix_pending_tail();
}

bool comm_completions_waiting() { return t_io.finished_head != nullptr; }

int comm_run_completions() {
  // Routines may send again; what they queue runs in a later wait, as with the system's APCs.
  CommSendBlock* list = t_io.finished_head;
  t_io.finished_head = t_io.finished_tail = nullptr;
  int count = 0;
  while (list != nullptr) {
    CommSendBlock* block = list;
    // Read before the routine runs, as it may free the block or send it again.
    list = block->next;
    block->next = nullptr;
    ++count;
    if (block->owner == nullptr || block->completion == nullptr) {
      comm_block_free(block);
    } else {
      block->completion(block);
    }
  }
  return count;
}

// Must run before the descriptor is closed: the system can give its number to a new connection,
// which would then receive the blocks left here.
void comm_cancel_socket(int socket) {
  CommSendBlock** link = &t_io.pending;
  while (*link != nullptr) {
    CommSendBlock* block = *link;
    if (block->socket == socket) {
      *link = block->next;
      finish(block, ECANCELED);
      continue;
    }
    link = &block->next;
  }
  fix_pending_tail();
}

// The blocks stay listed and pending ones are still sent; comm_run_completions later sees the null
// owner and frees them without calling the routine.
void comm_forget_owner(void* owner) {
  for (CommSendBlock* list : {t_io.pending, t_io.finished_head}) {
    for (CommSendBlock* block = list; block != nullptr; block = block->next) {
      if (block->owner == owner) block->owner = nullptr;
    }
  }
}

int comm_sleep_alertable(int milliseconds) {
  const uint32_t start = Util::get_time();
  for (;;) {
    if (comm_run_completions() > 0) return 192;
    const uint32_t elapsed = Util::get_time() - start;
    if (elapsed >= static_cast<uint32_t>(milliseconds)) return 0;
    const int left = milliseconds - static_cast<int>(elapsed);
    pollfd entries[64];
    const int count = comm_pending_poll(entries, 64);
    // Without pending sends this is a plain sleep. Sends that finish here are completed at the top
    // of the next turn, which also recomputes the time left after a signal.
    const int ready = ::poll(entries, static_cast<nfds_t>(count), left);
    if (ready > 0) comm_pending_progress(entries, count);
  }
}

bool comm_error_is_reset(int error) {
  return error == ECONNRESET || error == ECONNABORTED || error == EPIPE || error == ENOTCONN;
}
