// The client side of the engine's TCP comm layer: one connection to a server, outgoing messages
// framed by the frame mode and queued, incoming frames reassembled and handed to a receive
// callback. It owns no thread: its socket sits in a poll_fd_array slot, and the dispatcher's
// wait on the caller's thread runs on_event and the send completions.
#pragma once

#include "Engine/ilib/commlink.h"
#include "Engine/ilib/commpoll.h"

#include <cstdint>

class CommClient;
typedef void (*CommClientReceive)(CommClient* client, const uint8_t* payload, int length);

enum CommConnectionState : int32_t {
  COMM_NOT_INITIATED = 0,
  COMM_CONNECTING = 1,
  COMM_CONNECTED = 2,
  COMM_DISCONNECTED = -1,
  COMM_CONNECT_FAILED = -2,
};

class CommClient : public CommEndpoint {
public:
  CommClient();
  ~CommClient();

  // Connects to an IPv4 address in dotted text. 0 failure, 1 connecting, 2 connected at once,
  // 3 LZO unusable.
  int connect(poll_fd_array* dispatcher, const char* address, uint16_t port, CommClientReceive receive, int user_value,
              int frame_mode);
  // The connection's state, or -2 when there is no connection.
  int status() const;
  // Frames and queues a payload; false when it cannot go (no usable connection, too long).
  bool write(const void* data, uint16_t length);
  void close();
  // Asks to drop the connection; inside a receive callback it happens when the callback returns.
  void disconnect();

  // The dispatcher saw the socket's slot ready with these poll events. 0, or -1 when the
  // connection was closed.
  int on_event(short revents);
  bool active() const { return m_state != 0 && m_connection_count > 0; }

  int user_value() const { return m_user_value; }
  uint16_t port() const { return m_port; }
  int32_t state() const { return m_state; }

private:
  static void on_send_complete(CommSendBlock* block);
  static void deliver(void* context, const uint8_t* payload, int length);
  void set_connected(const char* message);
  void remove_connection();

  int32_t m_state = 0;
  int32_t m_send_factor = 1;
  int32_t m_recv_factor = 1;
  CommClientReceive m_receive = nullptr;
  int32_t m_user_value = 0;
  int32_t m_connection_count = 0;
  uint32_t m_address = 0;  // network order
  uint16_t m_port = 0;
  int m_socket = -1;
  int32_t m_connection_state = COMM_NOT_INITIATED;
  CommLink* m_link = nullptr;
  poll_fd_array* m_dispatcher = nullptr;
  int m_generation = 1;  // tells a completion whether its block's connection still exists
  bool m_close_requested = false;
};
