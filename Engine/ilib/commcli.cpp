/*
 * Runs one non-blocking TCP connection from connect to teardown on the dispatcher's thread.
 * connect opens the socket and puts it in the client's slot; on_event then finishes the handshake,
 * reads, unframes and hands payloads to the receive callback. write queues a frame on the link and
 * flush sends it, with finished blocks coming back through on_send_complete. Every teardown passes
 * through remove_connection, which raises m_generation so that late completions are told apart,
 * and it waits while a receive callback is running.
 */
#include "Engine/ilib/commcli.h"

#include "Engine/ilib/Util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

// Send blocks kept for reuse: send buffer factor × 16.
constexpr int kClientPoolBlocks = 16;

}  // namespace

CommClient::CommClient() : CommEndpoint(kClientPoolBlocks) {}

CommClient::~CommClient() {
  close();
  // close() returns before its own call of this when nothing was open, so the destructor makes the
  // call itself.
  comm_forget_owner(this);
}

int CommClient::connect(poll_fd_array* dispatcher, const char* address, uint16_t port, CommClientReceive receive,
                        int user_value, int frame_mode) {
  close();
  if (m_link != nullptr) return 0;  // a receive callback below us still holds the connection
  m_receive = receive;
  m_user_value = user_value;
  m_dispatcher = dispatcher;
  m_frame_mode = frame_mode;
  m_messages_sent = 0;
  m_reads_done = 0;

  // The client must already have a slot in the dispatcher; connect only fills in the socket and
  // its poll events.
  const int slot = dispatcher != nullptr ? dispatcher->find_client(this) : -1;
  if (slot < 0) {
    log(1, "This CommClient not registered in poll_fd_array");
    m_dispatcher = nullptr;
    return 0;
  }
  in_addr parsed{};
  // Only dotted IPv4 text parses, so host names fail here. inet_pton leaves errno alone for
  // malformed text, hence the fixed EINVAL in the log.
  if (address == nullptr || ::inet_pton(AF_INET, address, &parsed) != 1) {
    log(3, "connect server error, errno=%d", EINVAL);
    m_dispatcher = nullptr;
    return 0;
  }
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock < 0) {
    log(2, "socket error");
    m_dispatcher = nullptr;
    return 0;
  }
  // Sizes are requested before connecting because TCP settles its window scaling in the handshake.
  // With both factors at 1 they are 4096 and 32768 bytes.
  int send_size = m_send_factor * 4096;
  int recv_size = m_recv_factor * 32768;
  ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &send_size, sizeof(send_size));
  ::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &recv_size, sizeof(recv_size));

  // The link exists before the handshake ends, so write can already queue frames on it while the
  // state is COMM_CONNECTING.
  m_link = new (std::nothrow) CommLink();
  if (m_link == nullptr) {
    ::close(sock);
    m_dispatcher = nullptr;
    return 0;
  }
  m_link->last_send = m_link->last_completion = Util::get_time();
  m_connection_count = 1;
  m_socket = sock;
  m_address = parsed.s_addr;
  m_port = port;
  m_connection_state = COMM_NOT_INITIATED;
  // POLLOUT is what reports the end of a non-blocking connect; set_connected drops it again.
  m_dispatcher->set_handle(slot, sock, POLLIN | POLLOUT);

  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  target.sin_addr = parsed;
  int result = 0;
  if (::connect(sock, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0) {
    set_connected("[server connected immediately]");
    result = 2;
  } else if (errno == EINPROGRESS || errno == EALREADY || errno == EAGAIN) {
    log(302, "[connecting server...]");
    m_connection_state = COMM_CONNECTING;
    result = 1;
  } else {
    log(3, "connect server error, errno=%d", errno);
    remove_connection();
    m_dispatcher = nullptr;
    return 0;
  }
  // Tested in every frame mode and after the connection attempt, so a failure has to tear the new
  // connection down. m_state stays 0 then, and active() is false.
  if (!comm_lzo_init()) {
    remove_connection();
    m_dispatcher = nullptr;
    return 3;
  }
  // Keeps the result 1 or 2 until close(): it does not follow the handshake, which
  // m_connection_state does. It also outlives a lost connection, so a later close() still frees
  // the pool.
  m_state = result;
  return result;
}

// After remove_connection the count is 0, so callers get -2 here and not the COMM_DISCONNECTED
// stored there.
int CommClient::status() const { return m_connection_count > 0 ? m_connection_state : COMM_CONNECT_FAILED; }

bool CommClient::write(const void* data, uint16_t length) {
  if (m_connection_count == 0 || m_link == nullptr) {
    log(106, "[cannot write, invalid server]");
    return false;
  }
  switch (m_connection_state) {
    case COMM_CONNECT_FAILED: log(201, "[cannot write, connection failed]"); return false;
    case COMM_DISCONNECTED: log(201, "[cannot write, connection disconnected]"); return false;
    case COMM_NOT_INITIATED: log(201, "[cannot write, connection not initiated]"); return false;
    case COMM_CONNECTING: log(201, "[socket not connected, queueing out whole message]"); break;
    default:
      if (m_link->broken) return false;
      break;
  }
  if (!queue_frame(m_link, data, length)) return false;
  // While still connecting the frame just stays queued; the flush in set_connected sends it.
  if (m_connection_state == COMM_CONNECTED) {
    flush(m_link, m_socket, m_generation, on_send_complete, "sending message");
  }
  return true;
}

// Reached from connect or from on_event. The slot goes back to POLLIN alone, since an idle
// connected socket is nearly always writable and would keep ending the wait.
void CommClient::set_connected(const char* message) {
  log(302, "%s", message);
  m_connection_state = COMM_CONNECTED;
  const int slot = m_dispatcher != nullptr ? m_dispatcher->find_client(this) : -1;
  if (slot >= 0) m_dispatcher->set_handle(slot, m_socket, POLLIN);
  flush(m_link, m_socket, m_generation, on_send_complete, "send message after connect");
}

void CommClient::remove_connection() {
  if (m_connection_count == 0) return;
  m_connection_state = COMM_DISCONNECTED;
  if (m_socket >= 0) {
    // Done while the descriptor is still ours: after ::close the system may give the same number
    // to another socket.
    comm_cancel_socket(m_socket);
    ::close(m_socket);
  }
  m_socket = -1;
  if (m_dispatcher != nullptr) {
    const int slot = m_dispatcher->find_client(this);
    if (slot >= 0) m_dispatcher->new_event(slot);
  }
  delete m_link;
  m_link = nullptr;
  m_connection_count = 0;
  ++m_generation;  // completions of the old socket's blocks no longer find a connection
}

// Unlike disconnect, this also lets go of the pool, the dispatcher and m_state. The connection is
// removed before the sleep, so completions that run in it find no link and merely release their
// blocks; the pool is freed only after that.
void CommClient::close() {
  if (m_link != nullptr && (m_link->recv_flags & COMM_RECV_RUNNING)) {
    // Inside our own receive callback: the connection goes when the callback returns.
    m_link->recv_flags |= COMM_RECV_DISCONNECT;
    m_close_requested = true;
    return;
  }
  if (m_state == 0 && m_connection_count == 0) return;
  remove_connection();
  comm_sleep_alertable(2);  // lets pending completions run
  comm_forget_owner(this);
  free_pool();
  m_dispatcher = nullptr;
  m_state = 0;
}

// Drops the connection but keeps m_state, the dispatcher and the pool for close() to clean up.
void CommClient::disconnect() {
  if (m_link == nullptr) return;
  if (m_link->recv_flags & COMM_RECV_RUNNING) {
    m_link->recv_flags |= COMM_RECV_DISCONNECT;
    return;
  }
  log(302, "[disconnecting from server]");
  remove_connection();
}

void CommClient::on_send_complete(CommSendBlock* block) {
  CommClient* client = static_cast<CommClient*>(block->owner);
  // The generation travels in the block's player_id. A block sent under generation 1 that
  // completes after a removal, when m_generation is 2, must not touch the newer link.
  if (client->m_link == nullptr || block->player_id != client->m_generation) {
    client->release_block(block);  // its connection is gone
    return;
  }
  client->complete(client->m_link, block, client->m_socket, client->m_generation, on_send_complete);
}

void CommClient::deliver(void* context, const uint8_t* payload, int length) {
  CommClient* client = static_cast<CommClient*>(context);
  if (client->m_receive != nullptr) client->m_receive(client, payload, length);
}

int CommClient::on_event(short revents) {
  if (m_link == nullptr || m_socket < 0) return 0;
  bool closing = false;
  int close_error = 0;

  // Any of these events can mean that the connect attempt has ended; SO_ERROR tells whether it
  // succeeded.
  if (m_connection_state == COMM_CONNECTING && (revents & (POLLOUT | POLLERR | POLLHUP))) {
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error == 0) {
      set_connected("[server connected]");
    } else if (error != EINPROGRESS && error != EALREADY) {
      m_connection_state = COMM_CONNECT_FAILED;
      log(102, "connect server error, errno=%d", error);
      closing = true;
      close_error = ECONNABORTED;
    }
  }

  // Also entered right after set_connected above, so data that came with the handshake is read in
  // the same call. Hang-ups and errors are read too, because recv reports what happened.
  if (!closing && (revents & (POLLIN | POLLHUP | POLLERR)) && m_connection_state == COMM_CONNECTED) {
    uint8_t buffer[COMM_BLOCK_SIZE];
    const ssize_t got = ::recv(m_socket, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (got > 0) {
      ++m_reads_done;
      // While this is set, close() and disconnect() only leave a mark. Deleting the link at once
      // would free the receive buffer that comm_unframe is still walking.
      m_link->recv_flags |= COMM_RECV_RUNNING;
      if (m_frame_mode == COMM_MODE_CHECKED || m_frame_mode == COMM_MODE_COMPRESSED) {
        if (m_link->recv.append(buffer, static_cast<int>(got))) {
          comm_unframe(m_frame_mode, &m_link->recv, m_receive != nullptr ? deliver : nullptr, this);
        }
      } else if (m_receive != nullptr) {
        // Without framing the callback gets whatever one recv returned, which may be part of a
        // message or several joined.
        m_receive(this, buffer, static_cast<int>(got));
      }
      m_link->recv_flags &= static_cast<uint8_t>(~COMM_RECV_RUNNING);
      if (m_link->recv_flags & COMM_RECV_DISCONNECT) {
        m_link->recv_flags &= static_cast<uint8_t>(~COMM_RECV_DISCONNECT);
        // If the callback asked for both, the full close wins over the plain disconnect.
        if (m_close_requested) {
          m_close_requested = false;
          close();
        } else {
          disconnect();
        }
        return -1;
      }
    } else if (got == 0) {
      // Zero bytes means the peer ended its side in order; ECONNRESET is set only for the log line
      // below.
      closing = true;
      close_error = ECONNRESET;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      // nothing to read after all
    } else if (errno == ENOTCONN) {
      log(203, "[read before connection established]");
      closing = true;
      close_error = ECONNABORTED;
    } else if (errno == ECONNRESET) {
      log(103, "[read return errno is %d, disconnect now]", errno);
      closing = true;
      close_error = ECONNRESET;
    } else {
      log(103, "[read returns fail, errno is %d]", errno);
    }
  }

  if (!closing && m_connection_state == COMM_CONNECTED) {
    flush(m_link, m_socket, m_generation, on_send_complete, "send during event");
    return 0;
  }
  if (!closing) return 0;
  log(302, "[server disconnect, %d]", close_error);
  remove_connection();
  return -1;
}
