/*
 * Keeps a table of player records and, on top of it, a TCP server that accepts, reads, writes and
 * drops player connections. A ready listening socket leads through on_accept to add_connection,
 * which ties an id, a socket and a link together; a ready connection is read in
 * on_connection_event, and its payloads go to the receive callback. Connections sit in three
 * parallel arrays without gaps, so an index can change when another connection leaves, while the
 * id stays and its record holds the current index.
 */
#include "Engine/ilib/commsrv.h"

#include "Engine/ilib/Util.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Send blocks kept for reuse: send buffer factor × 32.
constexpr int kServerPoolBlocks = 32;

}  // namespace

// ---- CommPlayerTable ----

CommPlayerTable::CommPlayerTable(int record_size)
    : m_stride(sizeof(Record) + static_cast<size_t>(record_size > HEADER_BYTES ? record_size - HEADER_BYTES : 0)) {
  // Records stay aligned for the header's fields.
  m_stride = (m_stride + alignof(Record) - 1) / alignof(Record) * alignof(Record);
}

CommPlayerTable::~CommPlayerTable() { std::free(m_data); }

// New records are zeroed, which makes them unused and on no list. On failure the old table stays
// as it was.
bool CommPlayerTable::grow(int capacity) {
  if (capacity <= m_capacity) return true;
  uint8_t* data = static_cast<uint8_t*>(std::realloc(m_data, static_cast<size_t>(capacity) * m_stride));
  if (data == nullptr) return false;
  std::memset(data + static_cast<size_t>(m_capacity) * m_stride, 0,
              static_cast<size_t>(capacity - m_capacity) * m_stride);
  m_data = data;
  m_capacity = capacity;
  return true;
}

// Ids start at 1, so 0 marks the end of a list. Head and tail change only when they name this id,
// so the caller must pass the list the record is really on.
void CommPlayerTable::unlink(int id, int* head, int* tail) {
  Record* r = record(id);
  if (r->prev != 0) {
    record(r->prev)->next = r->next;
  } else if (*head == id) {
    *head = r->next;
  }
  if (r->next != 0) {
    record(r->next)->prev = r->prev;
  } else if (*tail == id) {
    *tail = r->prev;
  }
  r->prev = r->next = 0;
}

void CommPlayerTable::append(int id, int* head, int* tail) {
  Record* r = record(id);
  r->prev = *tail;
  r->next = 0;
  if (*tail != 0) {
    record(*tail)->next = id;
  } else {
    *head = id;
  }
  *tail = id;
}

// Gives record `id`, already off every list, to a new connection: zeroed, in use, on the used list.
void CommPlayerTable::occupy(int id, int connection, time_t now) {
  std::memset(record(id), 0, m_stride);
  Record* r = record(id);
  r->in_use = 1;
  r->connection = connection;
  r->time = now;
  append(id, &m_used_head, &m_used_tail);
}

// release appends at the tail, so the free head has waited longest; if it is too recent, so are
// the rest. An id released at second 1000 is passed over at 1600, since 600 is not more than 600,
// and reused at 1601.
int CommPlayerTable::allocate(int connection, time_t now) {
  int id = 0;
  if (m_free_head != 0 && std::difftime(now, record(m_free_head)->time) > REUSE_SECONDS) {
    id = m_free_head;
    unlink(id, &m_free_head, &m_free_tail);
  } else {
    if (m_count == m_capacity && !grow(m_capacity + 10)) return 0;
    id = ++m_count;
  }
  occupy(id, connection, now);
  return id;
}

// With 3 ids handed out, placing 25 raises the count to 25: ids 4 to 24 stay zeroed and on no
// list, so allocate goes on at 26 and only a later place can use them.
bool CommPlayerTable::place(int id, int connection, time_t now) {
  if (id < 1) return false;
  if (id > m_capacity && !grow(id + 10)) return false;
  if (id <= m_count && record(id)->in_use) {
    unlink(id, &m_used_head, &m_used_tail);
  } else if (id <= m_count) {
    // Released before: take it off the free list (a never-used record is on no list).
    Record* r = record(id);
    // A sole free record has both links 0, just like a record on no list; the comparison with the
    // head tells them apart.
    if (r->prev != 0 || r->next != 0 || m_free_head == id) unlink(id, &m_free_head, &m_free_tail);
  }
  if (id > m_count) m_count = id;
  occupy(id, connection, now);
  return true;
}

void CommPlayerTable::release(int id, time_t now) {
  if (!valid(id)) return;
  // Both lists use the same prev and next fields, so the record must leave one before it joins the
  // other.
  unlink(id, &m_used_head, &m_used_tail);
  Record* r = record(id);
  r->in_use = 0;
  r->time = now;
  append(id, &m_free_head, &m_free_tail);
}

bool CommPlayerTable::valid(int id) const { return id >= 1 && id <= m_count && record(id)->in_use != 0; }

int CommPlayerTable::connection(int id) const { return valid(id) ? record(id)->connection : -1; }

void CommPlayerTable::set_connection(int id, int connection) {
  if (valid(id)) record(id)->connection = connection;
}

// The pointer holds only until the table grows or is cleared, as realloc may move the records:
// fetch it again after an allocate or place.
uint8_t* CommPlayerTable::user_data(int id) {
  return valid(id) ? reinterpret_cast<uint8_t*>(record(id)) + sizeof(Record) : nullptr;
}

// Gives 0 for an id no longer in use, so a walk that releases ids must fetch the next one first.
int CommPlayerTable::next_in_use(int id) const { return valid(id) ? record(id)->next : 0; }

void CommPlayerTable::clear() {
  std::free(m_data);
  m_data = nullptr;
  m_count = m_capacity = 0;
  m_used_head = m_used_tail = m_free_head = m_free_tail = 0;
}

// ---- CommServer ----

CommServer::CommServer(int player_record_size)
    : CommEndpoint(kServerPoolBlocks),
      m_players(player_record_size < CommPlayerTable::HEADER_BYTES ? CommPlayerTable::HEADER_BYTES
                                                                   : player_record_size) {}

// close still uses the dispatcher given to listen, which must therefore outlive the server.
CommServer::~CommServer() {
  close();
  comm_forget_owner(this);
}

int CommServer::listen(poll_fd_array* dispatcher, uint16_t port, CommServerConnect on_connect,
                       CommServerReceive on_receive, CommServerDisconnect on_disconnect, void* owner, int frame_mode) {
  // Comes before the fields below change, so that old connections are reported to the old
  // callbacks and leave the old dispatcher.
  close();
  m_on_connect = on_connect;
  m_on_receive = on_receive;
  m_on_disconnect = on_disconnect;
  m_owner = owner;
  m_dispatcher = dispatcher;
  m_frame_mode = frame_mode;
  m_messages_sent = 0;
  m_reads_done = 0;

  m_listen_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (m_listen_socket < 0) {
    log(2, "socket error");
    return 0;
  }
  // The buffer sizes are set before listening so that accepted sockets inherit them: with factors
  // of 1, 8192 bytes to send and 16384 to receive.
  linger off{};
  int reuse = 1;
  int send_size = m_send_factor * 8192;
  int recv_size = m_recv_factor * 16384;
  ::setsockopt(m_listen_socket, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
  ::setsockopt(m_listen_socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  ::setsockopt(m_listen_socket, SOL_SOCKET, SO_SNDBUF, &send_size, sizeof(send_size));
  ::setsockopt(m_listen_socket, SOL_SOCKET, SO_RCVBUF, &recv_size, sizeof(recv_size));

  log(301, "[attempt binding TCP port %d]", port);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = m_bind_address;
  if (::bind(m_listen_socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
    log(3, "bind error");
    close_listener();
    return 0;
  }
  socklen_t size = sizeof(local);
  if (::getsockname(m_listen_socket, reinterpret_cast<sockaddr*>(&local), &size) == 0) m_port = ntohs(local.sin_port);
  log(302, "[success binding TCP port %d]", m_port);
  if (::listen(m_listen_socket, m_backlog) != 0) {
    log(4, "fail listen");
    close_listener();
    return 0;
  }
  log(303, "[success listen TCP port %d]", m_port);

  // The dispatcher must already have been initialised with this server in its list; listen fills
  // the slot but does not create it.
  const int slot = dispatcher != nullptr ? dispatcher->find_server(this) : -1;
  if (slot < 0) {
    log(1, "This CommServer not registered in poll_fd_array");
    close_listener();
    return 0;
  }
  dispatcher->set_handle(slot, m_listen_socket, POLLIN);
  if (!comm_lzo_init()) {
    close_listener();
    return 3;
  }
  m_listening = true;
  return 1;
}

// Also cleans up after a listen that failed half-way, when the slot may be missing. The slot is
// emptied before the close because the system may soon give the descriptor's number to something
// else.
void CommServer::close_listener() {
  if (m_dispatcher != nullptr) {
    const int slot = m_dispatcher->find_server(this);
    if (slot >= 0) m_dispatcher->new_event(slot);
  }
  if (m_listen_socket >= 0) ::close(m_listen_socket);
  m_listen_socket = -1;
  m_listening = false;
}

void CommServer::on_accept(short revents) {
  if (revents & POLLERR) {
    int error = 0;
    socklen_t size = sizeof(error);
    ::getsockopt(m_listen_socket, SOL_SOCKET, SO_ERROR, &error, &size);
    log(102, "[accept error %d]", error);
    return;
  }
  // Takes one connection per call; others still pending keep the socket readable, so the next wait
  // reports it again.
  const int sock = ::accept4(m_listen_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (sock < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) log(102, "[accept error %d]", errno);
    return;
  }
  log(302, "[accept connection success]");
  if (!add_connection(sock)) ::close(sock);
}

bool CommServer::add_connection(int sock) {
  // Each realloc result is stored at once because the old block may be gone. The capacity rises
  // only when all three arrays have grown, so after a partial failure the next attempt resizes
  // them again.
  if (m_connection_count == m_connection_capacity) {
    const int capacity = m_connection_capacity + 10;
    int* sockets = static_cast<int*>(std::realloc(m_sockets, static_cast<size_t>(capacity) * sizeof(int)));
    if (sockets == nullptr) return false;
    m_sockets = sockets;
    int* ids = static_cast<int*>(std::realloc(m_ids, static_cast<size_t>(capacity) * sizeof(int)));
    if (ids == nullptr) return false;
    m_ids = ids;
    CommLink** links =
        static_cast<CommLink**>(std::realloc(m_links, static_cast<size_t>(capacity) * sizeof(CommLink*)));
    if (links == nullptr) return false;
    m_links = links;
    m_connection_capacity = capacity;
  }
  CommLink* link = new (std::nothrow) CommLink();
  if (link == nullptr) return false;
  const int index = m_connection_count;
  const int id = m_players.allocate(index, std::time(nullptr));
  if (id == 0) {
    delete link;
    return false;
  }
  link->last_send = link->last_completion = Util::get_time();
  m_sockets[index] = sock;
  m_ids[index] = id;
  m_links[index] = link;
  m_connection_count = index + 1;
  if (m_dispatcher != nullptr) {
    m_dispatcher->resize_server(this, m_connection_count);
    m_dispatcher->set_handle(m_dispatcher->server_connection_base(this) + index, sock, POLLIN);
  }
  // Called once the id, the arrays and the slot agree, so that the callback can already look the
  // player up.
  if (m_on_connect != nullptr) m_on_connect(this, id, index);
  log(302, "[a connection start, player id : %d]", id);
  return true;
}

void CommServer::remove_connection(int index, int closing) {
  if (index < 0 || index >= m_connection_count) return;
  const int id = m_ids[index];
  if (m_on_disconnect != nullptr) m_on_disconnect(this, id, index, closing);
  // The callback may have removed connections itself: find ours again.
  index = m_players.connection(id);
  if (index < 0 || index >= m_connection_count || m_ids[index] != id) return;
  // Pending sends are cancelled before the close, since the descriptor's number may come back for
  // a new connection.
  comm_cancel_socket(m_sockets[index]);
  ::close(m_sockets[index]);
  delete m_links[index];
  m_players.release(id, std::time(nullptr));
  // The last connection fills the gap. With 4 connections, removing index 1 moves index 3 there,
  // sets its player's record to 1 and swaps the two dispatcher slots, so that the slot to drop is
  // the last one and resize_server cuts it off.
  const int last = m_connection_count - 1;
  if (index != last) {
    m_sockets[index] = m_sockets[last];
    m_ids[index] = m_ids[last];
    m_links[index] = m_links[last];
    m_players.set_connection(m_ids[index], index);
  }
  m_connection_count = last;
  if (m_dispatcher != nullptr) {
    const int base = m_dispatcher->server_connection_base(this);
    if (base >= 0 && index != last) m_dispatcher->swap(base + index, base + last);
    m_dispatcher->resize_server(this, m_connection_count);
  }
}

void CommServer::deliver(void* context, const uint8_t* payload, int length) {
  DeliverContext* target = static_cast<DeliverContext*>(context);
  if (target->server->m_on_receive != nullptr) {
    target->server->m_on_receive(target->server, target->player_id, payload, length);
  }
}

void CommServer::on_connection_event(int index, short revents) {
  if (index < 0 || index >= m_connection_count) return;
  if ((revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  const int id = m_ids[index];
  CommLink* link = m_links[index];
  uint8_t buffer[COMM_BLOCK_SIZE];
  // One read per event; bytes left in the socket make it ready again at the next wait.
  const ssize_t got = ::recv(m_sockets[index], buffer, sizeof(buffer), MSG_DONTWAIT);
  if (got > 0) {
    log(501, "[async receive message finish]");
    ++m_reads_done;
    // While this flag is set, disconnect only notes the request, so that the link outlives the
    // callbacks; the request is carried out after them.
    link->recv_flags |= COMM_RECV_RUNNING;
    if (m_frame_mode == COMM_MODE_CHECKED || m_frame_mode == COMM_MODE_COMPRESSED) {
      DeliverContext context{this, id};
      if (link->recv.append(buffer, static_cast<int>(got))) {
        comm_unframe(m_frame_mode, &link->recv, m_on_receive != nullptr ? deliver : nullptr, &context);
      }
    } else if (m_on_receive != nullptr) {
      m_on_receive(this, id, buffer, static_cast<int>(got));
    }
    if (!m_players.valid(id)) return;  // the server was closed from the callback
    link->recv_flags &= static_cast<uint8_t>(~COMM_RECV_RUNNING);
    if (link->recv_flags & COMM_RECV_DISCONNECT) disconnect(id);
    return;
  }
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (got < 0 && !comm_error_is_reset(errno)) {
    log(201, "[async send message fails, %d]", errno);
    return;
  }
  // recv returns 0 when the peer has shut down its side and does not set errno then, hence the
  // fixed code for the log.
  const int error = got == 0 ? ECONNRESET : errno;
  log(302, "[async receive disconnect message]");
  // remove_connection runs the disconnect callback while the player is still in the table; this
  // mark makes a write from there return false.
  link->broken = 1;
  log(302, "[client disconnect, %d]", error);
  remove_connection(index, 0);
}

// True means that the frame was queued, not that it was sent.
bool CommServer::write(int player_id, const void* data, uint16_t length) {
  const int index = m_players.connection(player_id);
  if (index < 0 || index >= m_connection_count) {
    log(106, "[cannot write, unknown player id %d]", player_id);
    return false;
  }
  CommLink* link = m_links[index];
  if (link->broken) return false;
  if (!queue_frame(link, data, length)) return false;
  flush(link, m_sockets[index], player_id, on_send_complete, "sending message");
  return true;
}

// The connection may have left or moved to another index since the send began, so it is found by
// id. The socket is compared too: close clears the table and ids begin again at 1, so the same id
// may belong to a newer connection.
void CommServer::on_send_complete(CommSendBlock* block) {
  CommServer* server = static_cast<CommServer*>(block->owner);
  const int index = server->m_players.connection(block->player_id);
  if (index < 0 || index >= server->m_connection_count || server->m_sockets[index] != block->socket) {
    server->release_block(block);  // its player left
    return;
  }
  server->complete(server->m_links[index], block, block->socket, block->player_id, on_send_complete);
}

// Also returns true when the removal is only postponed until the running receive ends.
bool CommServer::disconnect(int player_id) {
  const int index = m_players.connection(player_id);
  if (index < 0 || index >= m_connection_count) return false;
  if (m_links[index]->recv_flags & COMM_RECV_RUNNING) {
    m_links[index]->recv_flags |= COMM_RECV_DISCONNECT;
    return true;
  }
  log(302, "[disconnecting player %d]", player_id);
  remove_connection(index, 0);
  return true;
}

int CommServer::disconnect_all() {
  log(302, "[disconnecting all players]");
  // Going down, a connection moved into a gap has already been visited. The callbacks may remove
  // further ones, hence the test inside the loop.
  for (int i = m_connection_count - 1; i >= 0; --i) {
    if (i < m_connection_count) disconnect(m_ids[i]);
  }
  return 1;
}

bool CommServer::player_socket(int player_id, int* socket) const {
  const int index = m_players.connection(player_id);
  if (index < 0 || index >= m_connection_count) return false;
  *socket = m_sockets[index];
  return true;
}

void CommServer::close() {
  for (int i = m_connection_count - 1; i >= 0; --i) {
    if (m_on_disconnect != nullptr) m_on_disconnect(this, m_ids[i], i, 1);
  }
  for (int i = 0; i < m_connection_count; ++i) {
    comm_cancel_socket(m_sockets[i]);
    ::close(m_sockets[i]);
    delete m_links[i];
  }
  // From here no id is valid, so a send completion that still runs finds no player and just
  // releases its block. The pool is freed last, after those blocks have come back.
  m_connection_count = 0;
  m_players.clear();
  comm_sleep_alertable(2);
  comm_forget_owner(this);
  std::free(m_sockets);
  std::free(m_ids);
  std::free(m_links);
  m_sockets = nullptr;
  m_ids = nullptr;
  m_links = nullptr;
  m_connection_capacity = 0;
  if (m_dispatcher != nullptr) m_dispatcher->resize_server(this, 0);
  close_listener();
  free_pool();
}
