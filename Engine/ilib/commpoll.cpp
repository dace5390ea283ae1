/*
 * Waits on one table of descriptors and hands a ready one to the client, server or signal object
 * it belongs to. The slots lie in fixed order: clients, servers, others, then each server's
 * connections in turn, with extra slots for one wait at the end. wait polls them together with the
 * thread's pending sends, runs completions first when there are some, and otherwise reports a
 * single slot, which dispatch and route turn into a call. CommEvent supplies an eventfd that wakes
 * such a poll.
 */
#include "Engine/ilib/commpoll.h"

#include "Engine/ilib/commcli.h"
#include "Engine/ilib/commio.h"
#include "Engine/ilib/commsrv.h"
#include "Engine/ilib/Util.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// ---- CommEvent ----

bool CommEvent::create() {
  close();
  m_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return m_fd >= 0;
}

void CommEvent::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

// Adds one to the eventfd counter. Several calls before a reset merge into one signal, since a
// read takes the whole count.
void CommEvent::set() {
  if (m_fd < 0) return;
  const uint64_t one = 1;
  while (::write(m_fd, &one, sizeof(one)) < 0 && errno == EINTR) {
  }
}

// True if the event was set; the read clears it in the same step, so just one of several waiting
// threads gets a signal.
bool CommEvent::reset() {
  if (m_fd < 0) return false;
  uint64_t value = 0;
  return ::read(m_fd, &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value));
}

bool CommEvent::wait(int milliseconds) {
  if (m_fd < 0) return false;
  const uint32_t start = Util::get_time();
  for (;;) {
    // Testing before the time check lets a wait of 0 still take a signal already set. A negative
    // time waits without end.
    if (reset()) return true;
    int left = -1;
    if (milliseconds >= 0) {
      const uint32_t elapsed = Util::get_time() - start;
      if (elapsed >= static_cast<uint32_t>(milliseconds)) return false;
      left = milliseconds - static_cast<int>(elapsed);
    }
    pollfd entry{m_fd, POLLIN, 0};
    ::poll(&entry, 1, left);
  }
}

// ---- poll_fd_array ----

bool poll_fd_array::ensure(int capacity) {
  if (capacity <= m_capacity) return true;
  // On failure the old array stays valid and in use. On success it may have moved, so slot
  // pointers taken earlier no longer hold.
  CommSlot* slots = static_cast<CommSlot*>(std::realloc(m_slots, static_cast<size_t>(capacity) * sizeof(CommSlot)));
  if (slots == nullptr) return false;
  for (int i = m_capacity; i < capacity; ++i) slots[i] = CommSlot{-1, 0, 0, false};
  m_slots = slots;
  m_capacity = capacity;
  return true;
}

bool poll_fd_array::init(int clients, CommClient** client_list, int servers, CommServer** server_list, int others,
                         CommSignalObject** other_list) {
  destroy();
  if (clients < 0 || servers < 0 || others < 0) return false;
  const int count = clients + servers + others;
  // The extra element keeps the request above zero bytes, for which calloc may return null and
  // look like a failure.
  m_clients = static_cast<CommClient**>(std::calloc(static_cast<size_t>(clients) + 1, sizeof(CommClient*)));
  m_servers = static_cast<CommServer**>(std::calloc(static_cast<size_t>(servers) + 1, sizeof(CommServer*)));
  m_server_handles = static_cast<int*>(std::calloc(static_cast<size_t>(servers) + 1, sizeof(int)));
  m_others = static_cast<CommSignalObject**>(std::calloc(static_cast<size_t>(others) + 1, sizeof(CommSignalObject*)));
  if (m_clients == nullptr || m_servers == nullptr || m_server_handles == nullptr || m_others == nullptr ||
      !ensure(count + 10)) {
    destroy();
    return false;
  }
  for (int i = 0; i < clients; ++i) m_clients[i] = client_list[i];
  for (int i = 0; i < servers; ++i) m_servers[i] = server_list[i];
  for (int i = 0; i < others; ++i) m_others[i] = other_list[i];
  // One client, two servers and one other object take slots 0, 1 to 2 and 3; connections start at
  // 4. No server has connection slots until resize_server gives it some.
  m_client_base = 0;
  m_client_count = clients;
  m_server_base = clients;
  m_server_count = servers;
  m_other_base = clients + servers;
  m_other_count = others;
  m_connection_base = count;
  m_count = count;
  m_extra = 0;
  return true;
}

// Frees only the tables: descriptors stay open and the listed objects are untouched. Everything is
// reset, so a second call does no harm.
void poll_fd_array::destroy() {
  std::free(m_clients);
  std::free(m_servers);
  std::free(m_server_handles);
  std::free(m_others);
  std::free(m_slots);
  m_clients = nullptr;
  m_servers = nullptr;
  m_server_handles = nullptr;
  m_others = nullptr;
  m_slots = nullptr;
  m_capacity = m_count = m_extra = 0;
  m_client_count = m_server_count = m_other_count = 0;
  m_client_base = m_server_base = m_other_base = m_connection_base = 0;
}

int poll_fd_array::find_client(const CommClient* client) const {
  for (int i = 0; i < m_client_count; ++i) {
    if (m_clients[i] == client) return m_client_base + i;
  }
  return -1;
}

int poll_fd_array::find_server(const CommServer* server) const {
  for (int i = 0; i < m_server_count; ++i) {
    if (m_servers[i] == server) return m_server_base + i;
  }
  return -1;
}

int poll_fd_array::find_other(const CommSignalObject* object) const {
  for (int i = 0; i < m_other_count; ++i) {
    if (m_others[i] == object) return m_other_base + i;
  }
  return -1;
}

// Sums the counts of the servers before this one: with connections from slot 4 and 3 held by the
// first server, the second starts at 7.
int poll_fd_array::server_connection_base(const CommServer* server) const {
  int base = m_connection_base;
  for (int i = 0; i < m_server_count; ++i) {
    if (m_servers[i] == server) return base;
    base += m_server_handles[i];
  }
  return -1;
}

int poll_fd_array::server_connection_count(const CommServer* server) const {
  for (int i = 0; i < m_server_count; ++i) {
    if (m_servers[i] == server) return m_server_handles[i];
  }
  return 0;
}

int poll_fd_array::resize_server(const CommServer* server, int count) {
  int index = -1;
  for (int i = 0; i < m_server_count; ++i) {
    if (m_servers[i] == server) index = i;
  }
  if (index < 0 || count < 0) return -1;
  const int base = server_connection_base(server);
  const int old = m_server_handles[index];
  const int delta = count - old;
  if (delta > 0 && !ensure(m_count + delta + 10)) return -1;
  // The slots of later servers must move. With base 4, growing the first server from 3 to 5 while
  // the second has 5 shifts slots 7 to 11 up to 9 to 13, and slots 7 and 8 are then emptied.
  const int tail_start = base + old;
  const int tail = m_count - tail_start;
  if (delta != 0 && tail > 0) {
    std::memmove(m_slots + tail_start + delta, m_slots + tail_start, static_cast<size_t>(tail) * sizeof(CommSlot));
  }
  for (int i = old; i < count; ++i) m_slots[base + i] = CommSlot{-1, 0, 0, false};
  m_count += delta;
  // Runs only when shrinking: it empties the slots left behind the new end, so no old descriptor
  // remains there.
  for (int i = m_count; i < m_count - delta && i < m_capacity; ++i) m_slots[i] = CommSlot{-1, 0, 0, false};
  m_server_handles[index] = count;
  m_extra = 0;
  return -1;
}

int poll_fd_array::set_handle(int slot, int fd, short events, bool is_event) {
  if (slot < 0 || slot >= m_count) return -1;
  m_slots[slot] = CommSlot{fd, events, 0, is_event};
  return slot;
}

int poll_fd_array::get_handle(int slot) const { return slot >= 0 && slot < m_count ? m_slots[slot].fd : -1; }

short poll_fd_array::get_events(int slot) const { return slot >= 0 && slot < m_count ? m_slots[slot].events : 0; }

void poll_fd_array::swap(int a, int b) {
  if (a < 0 || b < 0 || a >= m_count || b >= m_count) return;
  const CommSlot keep = m_slots[a];
  m_slots[a] = m_slots[b];
  m_slots[b] = keep;
}

// The extra slots lie behind the counted ones and last for one wait. The caller fills them through
// the returned pointer and can read revents there afterwards, as long as the table has not grown.
CommSlot* poll_fd_array::reserve_extra(int count) {
  if (count < 0 || !ensure(m_count + count + 10)) return nullptr;
  for (int i = 0; i < count; ++i) m_slots[m_count + i] = CommSlot{-1, 0, 0, false};
  m_extra = count;
  return m_slots + m_count;
}

int poll_fd_array::wait(int timeout_ms) {
  const uint32_t start = Util::get_time();
  int result = COMM_WAIT_TIMEOUT;
  const int total = m_count + m_extra;
  // Finished sends go first, and the sockets are not polled in this call.
  if (comm_completions_waiting()) {
    comm_run_completions();
    result = COMM_WAIT_IO_COMPLETION;
  } else {
    const int pending = comm_pending_count();
    pollfd* entries = static_cast<pollfd*>(std::malloc(static_cast<size_t>(total + pending + 1) * sizeof(pollfd)));
    int* slot_of = static_cast<int*>(std::malloc(static_cast<size_t>(total + 1) * sizeof(int)));
    if (entries == nullptr || slot_of == nullptr) {
      std::free(entries);
      std::free(slot_of);
      return -1;
    }
    int used = 0;
    for (int i = 0; i < total; ++i) {
      m_slots[i].revents = 0;
      // Empty slots are left out of the poll, so slot_of maps each entry back to its slot.
      if (m_slots[i].fd < 0 || m_slots[i].events == 0) continue;
      entries[used] = pollfd{m_slots[i].fd, m_slots[i].events, 0};
      slot_of[used++] = i;
    }
    const int sends = comm_pending_poll(entries + used, pending);
    const int ready = ::poll(entries, static_cast<nfds_t>(used + sends), timeout_ms < 0 ? -1 : timeout_ms);
    if (ready < 0 && errno != EINTR) {
      result = -1;
    } else if (ready > 0) {
      // Done before the completion check below, because it can finish sends whose routines should
      // run in this same wait.
      if (sends > 0) comm_pending_progress(entries + used, sends);
      int first = -1;
      for (int e = 0; e < used; ++e) {
        if (entries[e].revents == 0) continue;
        m_slots[slot_of[e]].revents = entries[e].revents;
        // The lowest ready slot wins. Other descriptors that stay ready are reported by a later
        // wait, as poll tests their state anew.
        if (first < 0 || slot_of[e] < first) first = slot_of[e];
      }
      if (comm_completions_waiting()) {
        comm_run_completions();
        result = COMM_WAIT_IO_COMPLETION;
      } else if (first >= 0) {
        // Reading clears the event, as CommEvent::reset does; only the reported one is read, so
        // other events stay set.
        if (m_slots[first].is_event) {
          uint64_t value = 0;
          if (::read(m_slots[first].fd, &value, sizeof(value)) < 0) {
            // Someone else reset it meanwhile: nothing to report after all.
            first = -1;
          }
        }
        if (first >= 0) result = first;
      }
    }
    std::free(entries);
    std::free(slot_of);
  }
  int remaining = timeout_ms;
  if (timeout_ms >= 0) {
    // A used-up wait still leaves 1 ms: 100 ms with 130 elapsed gives -30, then 1. A timeout of 0
    // is raised to 1 and cut back to 0.
    remaining = timeout_ms - static_cast<int>(Util::get_time() - start);
    if (remaining < 1) remaining = 1;
    if (remaining > timeout_ms) remaining = timeout_ms;
  }
  return dispatch(result, remaining);
}

void poll_fd_array::route(int slot, int remaining_ms) {
  if (slot < 0 || slot >= m_count) return;
  const short revents = m_slots[slot].revents;
  if (slot >= m_client_base && slot < m_client_base + m_client_count) {
    CommClient* client = m_clients[slot - m_client_base];
    if (client != nullptr && client->active()) client->on_event(revents);
  } else if (slot >= m_server_base && slot < m_server_base + m_server_count) {
    CommServer* server = m_servers[slot - m_server_base];
    if (server != nullptr && server->listening()) server->on_accept(revents);
  } else if (slot >= m_other_base && slot < m_other_base + m_other_count) {
    CommSignalObject* object = m_others[slot - m_other_base];
    if (object != nullptr && object->m_running) object->on_signal(remaining_ms);
  } else {
    int base = m_connection_base;
    for (int i = 0; i < m_server_count; ++i) {
      // With bases 4 and 7 for servers of 3 and 5 connections, slot 8 is not below 7 but is below
      // 12, so the second server gets its connection 1.
      if (slot < base + m_server_handles[i]) {
        m_servers[i]->on_connection_event(slot - base, revents);
        return;
      }
      base += m_server_handles[i];
    }
  }
}

int poll_fd_array::dispatch(int result, int remaining_ms) {
  const int extra = m_extra;
  // Cleared before any handler runs, so the extra slots do not carry over into the next wait.
  m_extra = 0;
  if (result >= 0 && result < m_count) {
    route(result, remaining_ms);
    return 1;
  }
  if (result == m_count + extra) return 0;  // window input waiting
  if (result >= 128 && result < m_count + 128) {
    route(result - 128, remaining_ms);
    return 1;
  }
  // An extra slot has no handler here; the result 1 tells the caller to look at its revents.
  if (result >= m_count && result < m_count + extra) return 1;
  if (result == COMM_WAIT_IO_COMPLETION) return 1;
  if (result == COMM_WAIT_TIMEOUT) return 0;
  return result;
}
