// The comm layer's event dispatcher: a table of pollable descriptors owned by comm clients, comm
// servers (their listening socket and their connections) and other waitable objects, one
// alertable wait over all of them, and the routing of a ready slot to its owner.
//
// Slot layout: clients from 0, then servers, then others, then the connection slots of server 0,
// server 1 and so on. A slot holds a descriptor it does not own (-1: a fresh slot that never
// becomes ready); whoever puts a descriptor in a slot closes it. A slot marked as an event holds
// an auto-reset event (CommEvent): the wait that reports it resets it.
#pragma once

#include <poll.h>

#include <cstdint>

class CommClient;
class CommServer;

// The wait's results, as the system's waits give them.
constexpr int COMM_WAIT_IO_COMPLETION = 192;
constexpr int COMM_WAIT_TIMEOUT = 258;
constexpr int COMM_WAIT_INFINITE = -1;

// Objects in the dispatcher's third group: their signal handler runs when their slot is ready.
class CommSignalObject {
public:
  virtual void on_signal(int budget_ms) = 0;

protected:
  ~CommSignalObject() = default;
  bool m_running = false;
  friend class poll_fd_array;
};

// An auto-reset event over an eventfd.
class CommEvent {
public:
  CommEvent() = default;
  ~CommEvent() { close(); }
  CommEvent(const CommEvent&) = delete;
  CommEvent& operator=(const CommEvent&) = delete;

  bool create();
  void close();
  void set();
  // Resets; true when it was set.
  bool reset();
  // Waits for the event and resets it; false on time-out (-1: no limit).
  bool wait(int milliseconds);
  int fd() const { return m_fd; }

private:
  int m_fd = -1;
};

struct CommSlot {
  int fd;
  short events;
  short revents;  // what the last wait saw
  bool is_event;
};

class poll_fd_array {
public:
  poll_fd_array() = default;
  ~poll_fd_array() { destroy(); }
  poll_fd_array(const poll_fd_array&) = delete;
  poll_fd_array& operator=(const poll_fd_array&) = delete;

  bool init(int clients, CommClient** client_list, int servers, CommServer** server_list, int others,
            CommSignalObject** other_list);
  void destroy();

  // Waits up to `timeout_ms` (COMM_WAIT_INFINITE: no limit) for a ready slot or finished sends,
  // runs completion routines, and routes a ready slot to its owner. 1 when something was
  // handled (a slot or completion routines), 0 on time-out, negative when the wait failed.
  int wait(int timeout_ms);
  // Routes the result of a wait; see wait. Public for a caller that waits by itself.
  int dispatch(int result, int remaining_ms);

  int find_client(const CommClient* client) const;
  int find_server(const CommServer* server) const;
  int find_other(const CommSignalObject* object) const;
  // First connection slot of the server, or -1.
  int server_connection_base(const CommServer* server) const;
  int server_connection_count(const CommServer* server) const;
  // The server now has `count` connection slots; slots beyond it are dropped, new ones fresh.
  int resize_server(const CommServer* server, int count);

  int set_handle(int slot, int fd, short events, bool is_event = false);
  int get_handle(int slot) const;
  short get_events(int slot) const;
  void new_event(int slot) { set_handle(slot, -1, 0); }
  void swap(int a, int b);
  // Slots for the caller's own descriptors, for the next wait only: filled by the caller after
  // this call. A ready extra slot ends the wait with count + its index. Null when out of memory.
  CommSlot* reserve_extra(int count);

  int count() const { return m_count; }
  int extra() const { return m_extra; }

private:
  bool ensure(int capacity);
  void route(int slot, int remaining_ms);

  int m_capacity = 0;
  int m_count = 0;
  int m_extra = 0;
  int m_client_base = 0, m_client_count = 0;
  CommClient** m_clients = nullptr;
  int m_server_base = 0, m_server_count = 0;
  CommServer** m_servers = nullptr;
  int* m_server_handles = nullptr;
  int m_other_base = 0, m_other_count = 0;
  CommSignalObject** m_others = nullptr;
  int m_connection_base = 0;
  CommSlot* m_slots = nullptr;
};
