// The server side of the engine's TCP comm layer: a listening socket with many player
// connections, the frame modes of the client, and player ids that come back into use only
// ten minutes after their player left. Like the client it owns no thread: its listening socket
// and its connections sit in a poll_fd_array, whose wait on the caller's thread drives it.
#pragma once

#include "Engine/ilib/commlink.h"
#include "Engine/ilib/commpoll.h"

#include <netinet/in.h>

#include <cstdint>
#include <ctime>

// Player ids from 1, each with a record of the caller's size. A released id is reused, oldest
// first, only when it was released more than 600 seconds ago.
class CommPlayerTable {
public:
  // Bytes of the server's own part of a record, which the record size includes.
  static constexpr int HEADER_BYTES = 20;
  static constexpr double REUSE_SECONDS = 600.0;

  explicit CommPlayerTable(int record_size);
  ~CommPlayerTable();
  CommPlayerTable(const CommPlayerTable&) = delete;
  CommPlayerTable& operator=(const CommPlayerTable&) = delete;

  // A player id in use for the connection, its record zeroed; 0 when memory is exhausted.
  int allocate(int connection, time_t now);
  // Puts exactly this id in use (the table grows to it); false when memory is exhausted.
  bool place(int id, int connection, time_t now);
  void release(int id, time_t now);
  bool valid(int id) const;
  int connection(int id) const;
  void set_connection(int id, int connection);
  // The caller's bytes of the record (record size − HEADER_BYTES), null for an invalid id.
  uint8_t* user_data(int id);
  int count() const { return m_count; }
  // Ids in use, oldest first.
  int first_in_use() const { return m_used_head; }
  int next_in_use(int id) const;
  void clear();

private:
  struct Record {
    int prev;
    int next;
    int in_use;
    int connection;
    time_t time;  // of the allocation or the release
  };
  Record* record(int id) const { return reinterpret_cast<Record*>(m_data + static_cast<size_t>(id - 1) * m_stride); }
  bool grow(int capacity);
  void unlink(int id, int* head, int* tail);
  void append(int id, int* head, int* tail);
  void occupy(int id, int connection, time_t now);

  size_t m_stride;
  int m_count = 0;
  int m_capacity = 0;
  uint8_t* m_data = nullptr;
  int m_used_head = 0, m_used_tail = 0;
  int m_free_head = 0, m_free_tail = 0;
};

class CommServer;
typedef void (*CommServerConnect)(CommServer* server, int player_id, int connection);
typedef void (*CommServerReceive)(CommServer* server, int player_id, const uint8_t* payload, int length);
typedef void (*CommServerDisconnect)(CommServer* server, int player_id, int connection, int closing);

class CommServer : public CommEndpoint {
public:
  explicit CommServer(int player_record_size = CommPlayerTable::HEADER_BYTES);
  ~CommServer();

  // 0 failure, 1 listening, 3 LZO unusable. Port 0 takes one from the system (see bound_port).
  int listen(poll_fd_array* dispatcher, uint16_t port, CommServerConnect on_connect, CommServerReceive on_receive,
             CommServerDisconnect on_disconnect, void* owner, int frame_mode);
  bool write(int player_id, const void* data, uint16_t length);
  bool disconnect(int player_id);
  int disconnect_all();
  bool player_socket(int player_id, int* socket) const;
  uint8_t* player_record(int player_id) { return m_players.user_data(player_id); }
  void close();

  // Where listen binds: any address unless set (tests keep to the loopback address).
  void set_bind_address(uint32_t address_network_order) { m_bind_address = address_network_order; }
  uint16_t bound_port() const { return m_port; }
  bool listening() const { return m_listening; }
  void* owner() const { return m_owner; }
  int connection_count() const { return m_connection_count; }
  int receives_done() const { return m_reads_done; }
  void set_backlog(int backlog) { m_backlog = backlog; }

  // Dispatcher entries: the listening socket is ready; a connection's socket is ready.
  void on_accept(short revents);
  void on_connection_event(int connection, short revents);

private:
  struct DeliverContext {
    CommServer* server;
    int player_id;
  };
  static void on_send_complete(CommSendBlock* block);
  static void deliver(void* context, const uint8_t* payload, int length);
  bool add_connection(int socket);
  void remove_connection(int connection, int closing);
  void close_listener();

  bool m_listening = false;
  int32_t m_send_factor = 1;
  int32_t m_recv_factor = 1;
  int32_t m_backlog = 128;
  CommServerConnect m_on_connect = nullptr;
  CommServerReceive m_on_receive = nullptr;
  CommServerDisconnect m_on_disconnect = nullptr;
  void* m_owner = nullptr;
  poll_fd_array* m_dispatcher = nullptr;
  int m_listen_socket = -1;
  uint32_t m_bind_address = htonl(INADDR_ANY);
  uint16_t m_port = 0;
  int m_connection_count = 0;
  int m_connection_capacity = 0;
  int* m_sockets = nullptr;
  int* m_ids = nullptr;
  CommLink** m_links = nullptr;
  CommPlayerTable m_players;
};
