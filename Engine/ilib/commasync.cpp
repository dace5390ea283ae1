/*
 * Runs a CommServer on a thread of its own and exchanges event nodes with the owner's thread.
 * Server callbacks fill nodes that travel through m_from_thread and m_signal to on_signal, which
 * updates the player table and runs the owner's callbacks. Writes, disconnects and log settings go
 * the other way through m_to_thread and m_wake to the loop in run_network. Used nodes return to
 * m_free, which both threads draw from. The player table and its index list are touched only on
 * the owner's side, and start needs a dispatcher that already has this object in a slot.
 */
#include "Engine/ilib/commasync.h"

#include "Engine/ilib/Util.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Adds an already linked chain from first to last in one step. When another thread changes the
// head in between, the failed exchange reloads head and last->next is linked again. Release order
// publishes the nodes' contents together with the new head.
void CommNodeStack::push_list(CommEventNode* first, CommEventNode* last) {
  CommEventNode* head = m_head.load(std::memory_order_relaxed);
  do {
    last->next = head;
  } while (!m_head.compare_exchange_weak(head, first, std::memory_order_release, std::memory_order_relaxed));
}

namespace {

// Oldest first, from a stack's newest-first list.
CommEventNode* reverse(CommEventNode* list) {
  CommEventNode* result = nullptr;
  while (list != nullptr) {
    CommEventNode* next = list->next;
    list->next = result;
    result = list;
    list = next;
  }
  return result;
}

void free_list(CommEventNode* list) {
  while (list != nullptr) {
    CommEventNode* next = list->next;
    std::free(list);
    list = next;
  }
}

}  // namespace

// m_players is built from m_record_size, so that member has to be declared before it.
CommAsyncServer::CommAsyncServer(int player_record_size)
    : m_record_size(player_record_size < MIN_RECORD_SIZE ? MIN_RECORD_SIZE : player_record_size),
      m_players(m_record_size) {}

CommAsyncServer::~CommAsyncServer() {
  stop();
  // stop returns at once when the server is not running, so nodes left over in that case are freed
  // here. After a full stop the lists are already empty.
  free_nodes();
}

void CommAsyncServer::log(int threshold, const char* format, ...) {
  va_list args;
  va_start(args, format);
  comm_log(m_log_callback, m_log_level, threshold, format, args);
  va_end(args);
}

// Detaches the whole free list, keeps its first node and pushes the rest back. Unlinking just one
// node would mean reading its next pointer while the other thread might be taking it too. A thread
// that finds the list empty meanwhile simply allocates. The header fields are cleared but data
// keeps its old bytes, so the user must set what it sends.
CommEventNode* CommAsyncServer::take_node() {
  CommEventNode* list = m_free.take_all();
  CommEventNode* node = list;
  if (node != nullptr) {
    CommEventNode* rest = node->next;
    if (rest != nullptr) {
      CommEventNode* last = rest;
      while (last->next != nullptr) last = last->next;
      m_free.push_list(rest, last);
    }
  } else {
    node = static_cast<CommEventNode*>(std::malloc(sizeof(CommEventNode)));
    if (node == nullptr) return nullptr;
  }
  node->kind = 0;
  node->flag = 0;
  node->length = 0;
  node->next = nullptr;
  node->player_id = 0;
  return node;
}

// The push comes before the wake, so the woken thread finds the node. From the push on, the node
// belongs to the other side and must not be touched here.
void CommAsyncServer::to_thread(CommEventNode* node) {
  m_to_thread.push(node);
  m_wake.set();
}

void CommAsyncServer::from_thread(CommEventNode* node) {
  m_from_thread.push(node);
  m_signal.set();
}

void CommAsyncServer::free_nodes() {
  free_list(m_to_thread.take_all());
  free_list(m_from_thread.take_all());
  free_list(m_free.take_all());
  free_list(m_pending);
  m_pending = m_pending_tail = nullptr;
}

// Returns only once the network thread has reported whether it listens. m_running is set on
// success alone, so after a failed start stop has nothing to do.
bool CommAsyncServer::start(poll_fd_array* dispatcher, uint16_t port, CommAsyncConnect on_connect,
                            CommAsyncReceive on_receive, CommAsyncDisconnect on_disconnect, void* spare,
                            int frame_mode) {
  stop();
  const int slot = dispatcher != nullptr ? dispatcher->find_other(this) : -1;
  if (slot < 0) return false;
  m_dispatcher = dispatcher;
  m_port = port;
  m_on_connect = on_connect;
  m_on_receive = on_receive;
  m_on_disconnect = on_disconnect;
  m_spare = spare;
  m_frame_mode = frame_mode;
  m_stop = false;
  m_listen_failed = false;
  if (!m_wake.create() || !m_signal.create() || !m_done.create()) {
    m_wake.close();
    m_signal.close();
    m_done.close();
    return false;
  }
  if (pthread_create(&m_thread, nullptr, thread_main, this) != 0) {
    m_wake.close();
    m_signal.close();
    m_done.close();
    return false;
  }
  m_thread_started = true;
  dispatcher->set_handle(slot, m_signal.fd(), POLLIN, true);
  // The thread sets m_signal after it has stored m_listen_failed and the bound port, which makes
  // both ready to read after this wait.
  m_signal.wait(-1);
  if (m_listen_failed) {
    m_stop = true;
    pthread_join(m_thread, nullptr);
    m_thread_started = false;
    // The slot was given m_signal's descriptor, so it is dealt with before that descriptor is
    // closed.
    dispatcher->new_event(slot);
    m_wake.close();
    m_signal.close();
    m_done.close();
    return false;
  }
  m_running = true;
  return true;
}

void* CommAsyncServer::thread_main(void* self) {
  static_cast<CommAsyncServer*>(self)->run_network();
  return nullptr;
}

void CommAsyncServer::run_network() {
  // Declared first, so that it outlives the server: the server's destructor closes it again and
  // tells its dispatcher that it is gone.
  poll_fd_array dispatcher;
  // The server's own table asks for no more than the header per player; the larger records are
  // kept in m_players on the owner's side.
  CommServer server(CommPlayerTable::HEADER_BYTES);
  server.set_backlog(m_backlog);
  server.set_log_callback(m_log_callback);
  server.set_log_level(m_log_level);
  server.set_bind_address(m_bind_address);
  CommServer* servers[1] = {&server};
  if (!dispatcher.init(0, nullptr, 1, servers, 0, nullptr) ||
      server.listen(&dispatcher, m_port, server_connect, server_receive, server_disconnect, this, m_frame_mode) != 1) {
    server.close();
    dispatcher.destroy();
    m_listen_failed = true;
    m_signal.set();
    m_done.set();
    return;
  }
  m_bound_port = server.bound_port();
  m_listen_failed = false;
  m_signal.set();
  int counted_sent = 0;
  int counted_received = 0;
  while (!m_stop) {
    // The wake descriptor is entered again for each round. The short wait also bounds how long a
    // set m_stop can go unnoticed.
    CommSlot* extra = dispatcher.reserve_extra(1);
    if (extra != nullptr) extra[0] = CommSlot{m_wake.fd(), POLLIN, 0, false};
    dispatcher.wait(10);
    // The event is reset before the list is taken: a node pushed after the take sets it again and
    // is handled in the next round. Reversing restores the order of the requests, so a write
    // queued before a disconnect is carried out first.
    if (m_wake.reset()) {
      CommEventNode* node = reverse(m_to_thread.take_all());
      while (node != nullptr) {
        CommEventNode* next = node->next;
        switch (node->kind) {
          case COMM_EVENT_DISCONNECTED: server.disconnect(node->player_id); break;
          case COMM_EVENT_WRITE: server.write(node->player_id, node->data, node->length); break;
          case COMM_EVENT_LOG_LEVEL: {
            int32_t level = 0;
            // The value travels as plain bytes in data, so memcpy reads it without relying on
            // alignment.
            std::memcpy(&level, node->data, sizeof(level));
            server.set_log_level(level);
            break;
          }
          case COMM_EVENT_LOG_CALLBACK: {
            CommLogCallback callback = nullptr;
            std::memcpy(&callback, node->data, sizeof(callback));
            server.set_log_callback(callback);
            break;
          }
          default: break;
        }
        m_free.push(node);
        node = next;
      }
    }
    // The server's counters are running totals, so only the increase is added: after 5 and then 8
    // messages, the second round adds 3. The m_total values thus carry on when a later start
    // creates a new server.
    m_total_sent += server.messages_sent() - counted_sent;
    m_total_received += server.receives_done() - counted_received;
    counted_sent = server.messages_sent();
    counted_received = server.receives_done();
  }
  server.close();
  dispatcher.destroy();
  m_done.set();
}

// Runs on the network thread, where owner() gives the object passed to listen. The node carries 4
// address bytes, 2 port bytes and 2 zeros. If the peer address cannot be read, the event is still
// sent, with flag 0 and zeros.
void CommAsyncServer::server_connect(CommServer* server, int player_id, int) {
  CommAsyncServer* self = static_cast<CommAsyncServer*>(server->owner());
  CommEventNode* node = self->take_node();
  if (node == nullptr) return;
  node->kind = COMM_EVENT_CONNECTED;
  node->player_id = player_id;
  std::memset(node->data, 0, 8);
  int sock = -1;
  sockaddr_in peer{};
  socklen_t size = sizeof(peer);
  if (server->player_socket(player_id, &sock) && ::getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
      peer.sin_family == AF_INET) {
    // Address then port, both as the socket address holds them (network order).
    std::memcpy(node->data, &peer.sin_addr.s_addr, 4);
    std::memcpy(node->data + 4, &peer.sin_port, 2);
    node->flag = 1;
  }
  node->length = 8;
  self->from_thread(node);
}

// Copies the payload into the node, so the owner's thread does not depend on the server's buffer.
// Without a node the message is dropped.
void CommAsyncServer::server_receive(CommServer* server, int player_id, const uint8_t* payload, int length) {
  CommAsyncServer* self = static_cast<CommAsyncServer*>(server->owner());
  if (length < 0 || length > COMM_BLOCK_SIZE) return;  // no read or frame of the server is longer
  CommEventNode* node = self->take_node();
  if (node == nullptr) return;
  node->kind = COMM_EVENT_RECEIVED;
  node->player_id = player_id;
  node->length = static_cast<uint16_t>(length);
  if (length > 0) std::memcpy(node->data, payload, static_cast<size_t>(length));
  self->from_thread(node);
}

void CommAsyncServer::server_disconnect(CommServer* server, int player_id, int, int closing) {
  // While the server closes, no event is needed: stop has already run on_disconnect for the
  // remaining players.
  if (closing) return;
  CommAsyncServer* self = static_cast<CommAsyncServer*>(server->owner());
  CommEventNode* node = self->take_node();
  if (node == nullptr) return;
  node->kind = COMM_EVENT_DISCONNECTED;
  node->player_id = player_id;
  self->from_thread(node);
}

// Keeps the list dense: m_index_ids[index] is the player id, and the table's connection value for
// that id is the index. An id still present from an earlier connection is removed first, which
// runs on_disconnect for it. If the list cannot grow or the table refuses the id, the player stays
// unknown here and on_connect does not run.
void CommAsyncServer::add_player(int player_id, const CommEventNode* node) {
  if (m_players.valid(player_id)) remove_player(player_id, 0);
  if (m_player_count == m_index_capacity) {
    int* ids = static_cast<int*>(std::realloc(m_index_ids, static_cast<size_t>(m_index_capacity + 10) * sizeof(int)));
    if (ids == nullptr) return;
    m_index_ids = ids;
    m_index_capacity += 10;
  }
  const int index = m_player_count;
  if (!m_players.place(player_id, index, std::time(nullptr))) return;
  m_index_ids[index] = player_id;
  m_player_count = index + 1;
  if (m_on_connect != nullptr) m_on_connect(this, player_id, index);
  log(302, "[a connection start, player id : %d]", player_id);
  // Behind the server's 20 bytes: 2 spare bytes, the port, the address.
  uint8_t* record = m_players.user_data(player_id);
  // The record is fetched after on_connect, which may have disconnected the player, so it can be
  // null.
  if (record != nullptr) {
    std::memset(record, 0, 8);
    if (node->flag == 1) {
      std::memcpy(record + 2, node->data + 4, 2);
      std::memcpy(record + 4, node->data, 4);
    }
  }
}

// Fills the gap with the last player to keep indices dense: with ids 7, 8, 9 at 0, 1, 2, removing
// 7 puts 9 at index 0 and leaves two. A player's index can therefore change whenever another one
// leaves.
void CommAsyncServer::remove_player(int player_id, int closing) {
  const int index = m_players.connection(player_id);
  if (index < 0 || index >= m_player_count) return;
  if (m_on_disconnect != nullptr) m_on_disconnect(this, player_id, index, closing);
  // Looked up again because the callback may have removed other players and so moved this one to
  // another index.
  const int now_index = m_players.connection(player_id);
  if (now_index < 0) return;  // the callback removed it already
  m_players.release(player_id, std::time(nullptr));
  const int last = m_player_count - 1;
  if (now_index != last) {
    m_index_ids[now_index] = m_index_ids[last];
    m_players.set_connection(m_index_ids[now_index], now_index);
  }
  m_player_count = last;
}

// Joins new arrivals, oldest first, to the nodes left from earlier calls, then handles them until
// none remain or the budget is spent.
void CommAsyncServer::on_signal(int budget_ms) {
  CommEventNode* arrived = reverse(m_from_thread.take_all());
  if (arrived != nullptr) {
    if (m_pending_tail != nullptr) {
      m_pending_tail->next = arrived;
    } else {
      m_pending = arrived;
    }
    m_pending_tail = arrived;
    while (m_pending_tail->next != nullptr) m_pending_tail = m_pending_tail->next;
  }
  const uint32_t start = Util::get_time();
  int handled = 0;
  while (m_pending != nullptr) {
    // Unlinked before it is handled, so a callback that calls stop, which frees the pending list,
    // does not free the node in use.
    CommEventNode* node = m_pending;
    m_pending = node->next;
    if (m_pending == nullptr) m_pending_tail = nullptr;
    switch (node->kind) {
      case COMM_EVENT_CONNECTED:
        log(302, "[accept connection success]");
        add_player(node->player_id, node);
        break;
      case COMM_EVENT_DISCONNECTED:
        log(302, "[client disconnect]");
        remove_player(node->player_id, 0);
        break;
      case COMM_EVENT_RECEIVED:
        // Messages still queued for a player that this side has already disconnected are dropped
        // here.
        if (m_players.valid(node->player_id) && m_on_receive != nullptr) {
          m_on_receive(this, node->player_id, node->data, node->length);
        }
        break;
      default: break;
    }
    m_free.push(node);
    // The clock is read once every 32 nodes, so even a budget of 0 handles 32 when that many wait.
    // The unsigned subtraction stays right when the millisecond counter wraps.
    if (++handled % 32 == 0 && static_cast<int>(Util::get_time() - start) > budget_ms) break;
  }
  // What is left must not wait for the network's next news: come back at the next wait.
  if (m_pending != nullptr) m_signal.set();
}

// True means that the data was copied and queued, not that it was sent. One call takes at most
// COMM_BLOCK_SIZE bytes.
bool CommAsyncServer::write(int player_id, const void* data, int length) {
  if (!m_players.valid(player_id)) {
    log(106, "[cannot write, unknown player id %d]", player_id);
    return false;
  }
  if (!m_running || length < 0 || length > COMM_BLOCK_SIZE) return false;
  CommEventNode* node = take_node();
  if (node == nullptr) return false;
  node->kind = COMM_EVENT_WRITE;
  node->player_id = player_id;
  node->length = static_cast<uint16_t>(length);
  if (length > 0) std::memcpy(node->data, data, static_cast<size_t>(length));
  to_thread(node);
  return true;
}

// The player leaves this side at once, with on_disconnect run before the return.
// COMM_EVENT_DISCONNECTED is a request in this direction and a report in the other; a later report
// for the same connection finds no player and changes nothing.
bool CommAsyncServer::disconnect(int player_id) {
  if (!m_players.valid(player_id)) return false;
  log(302, "[disconnecting player %d]", player_id);
  remove_player(player_id, 0);
  CommEventNode* node = take_node();
  if (node == nullptr) return true;
  node->kind = COMM_EVENT_DISCONNECTED;
  node->player_id = player_id;
  to_thread(node);
  return true;
}

// Both values are in network order, as add_player stored them, and are zero when the peer address
// could not be read.
bool CommAsyncServer::get_player_address(int player_id, uint32_t* address, uint16_t* port) {
  const uint8_t* record = m_players.user_data(player_id);
  if (record == nullptr) return false;
  std::memcpy(port, record + 2, 2);
  std::memcpy(address, record + 4, 4);
  return true;
}

// The callback is held twice, here and in the server on the network thread. A running server gets
// its copy by event; otherwise run_network hands over the member at the next start.
void CommAsyncServer::set_log_callback(CommLogCallback callback) {
  m_log_callback = callback;
  if (!m_running) return;
  CommEventNode* node = take_node();
  if (node == nullptr) return;
  node->kind = COMM_EVENT_LOG_CALLBACK;
  std::memcpy(node->data, &callback, sizeof(callback));
  node->length = sizeof(callback);
  to_thread(node);
}

void CommAsyncServer::set_log_level(int level) {
  m_log_level = level;
  if (!m_running) return;
  CommEventNode* node = take_node();
  if (node == nullptr) return;
  node->kind = COMM_EVENT_LOG_LEVEL;
  const int32_t value = level;
  std::memcpy(node->data, &value, sizeof(value));
  node->length = sizeof(value);
  to_thread(node);
}

void CommAsyncServer::stop() {
  if (!m_running) return;
  // Every player gets on_disconnect with closing set to 1. Each is released in place, since the
  // whole list is dropped afterwards and needs no compacting.
  for (int i = m_player_count - 1; i >= 0; --i) {
    const int id = m_index_ids[i];
    if (m_on_disconnect != nullptr) m_on_disconnect(this, id, i, 1);
    m_players.release(id, std::time(nullptr));
  }
  m_player_count = 0;
  // Set before the wake, so the loop sees it as soon as its wait ends.
  m_stop = true;
  m_wake.set();
  if (m_thread_started) {
    // m_done is the last thing the thread sets, so the join after it is short.
    if (m_done.wait(5000)) {
      pthread_join(m_thread, nullptr);
    } else {
      pthread_detach(m_thread);  // the thread is stuck; it must not be waited for forever
    }
    m_thread_started = false;
  }
  if (m_dispatcher != nullptr) {
    // The slot is looked up afresh rather than remembered from start, and handled before m_signal
    // closes.
    const int slot = m_dispatcher->find_other(this);
    if (slot >= 0) m_dispatcher->new_event(slot);
  }
  m_wake.close();
  m_signal.close();
  m_done.close();
  free_nodes();
  m_players.clear();
  std::free(m_index_ids);
  m_index_ids = nullptr;
  m_index_capacity = 0;
  m_running = false;
}
