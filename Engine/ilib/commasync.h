// A comm server on a network thread of its own. The game thread sees connections, messages and
// departures as event nodes handed over through lock-free stacks, in its own dispatcher's wait;
// its writes and disconnects travel to the network thread the same way.
#pragma once

#include "Engine/ilib/commlink.h"
#include "Engine/ilib/commpoll.h"
#include "Engine/ilib/commsrv.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

enum CommEventKind : uint8_t {
  COMM_EVENT_CONNECTED = 1,
  COMM_EVENT_DISCONNECTED = 2,  // also a request to disconnect, towards the network thread
  COMM_EVENT_WRITE = 3,
  COMM_EVENT_RECEIVED = 4,
  COMM_EVENT_LOG_LEVEL = 5,
  COMM_EVENT_LOG_CALLBACK = 6,
};

struct CommEventNode {
  uint8_t kind;
  uint8_t flag;
  uint16_t length;
  CommEventNode* next;
  int32_t player_id;
  uint8_t data[COMM_BLOCK_SIZE];  // any one read or frame of the server fits
};

// A stack that threads share: pushes and the taking of the whole stack are atomic, so no node is
// ever lost (a single node is never popped by compare-and-swap, which keeps it free of ABA).
class CommNodeStack {
public:
  void push(CommEventNode* node) { push_list(node, node); }
  void push_list(CommEventNode* first, CommEventNode* last);
  // The whole stack, newest first.
  CommEventNode* take_all() { return m_head.exchange(nullptr, std::memory_order_acquire); }

private:
  std::atomic<CommEventNode*> m_head{nullptr};
};

class CommAsyncServer;
typedef void (*CommAsyncConnect)(CommAsyncServer* server, int player_id, int connection);
typedef void (*CommAsyncReceive)(CommAsyncServer* server, int player_id, const uint8_t* payload, int length);
typedef void (*CommAsyncDisconnect)(CommAsyncServer* server, int player_id, int connection, int closing);

class CommAsyncServer : public CommSignalObject {
public:
  // Player records hold at least the server's part, 2 spare bytes, the peer's port and address.
  static constexpr int MIN_RECORD_SIZE = 28;

  explicit CommAsyncServer(int player_record_size = MIN_RECORD_SIZE);
  virtual ~CommAsyncServer();

  // The object must already be among the dispatcher's others. Returns when the network thread
  // listens (true) or failed to (false).
  bool start(poll_fd_array* dispatcher, uint16_t port, CommAsyncConnect on_connect, CommAsyncReceive on_receive,
             CommAsyncDisconnect on_disconnect, void* spare, int frame_mode);
  void stop();
  // False for an unknown player or a payload longer than one event node holds.
  bool write(int player_id, const void* data, int length);
  bool disconnect(int player_id);
  // The peer's IPv4 address and port, both in network order.
  bool get_player_address(int player_id, uint32_t* address, uint16_t* port);
  void set_log_callback(CommLogCallback callback);
  void set_log_level(int level);
  // Handles the nodes the network thread sent, within about `budget_ms`.
  void on_signal(int budget_ms) override;

  void set_bind_address(uint32_t address_network_order) { m_bind_address = address_network_order; }
  uint16_t bound_port() const { return m_bound_port; }
  bool running() const { return m_running; }
  int messages_sent() const { return m_total_sent.load(); }
  int messages_received() const { return m_total_received.load(); }

private:
  static void* thread_main(void* self);
  static void server_connect(CommServer* server, int player_id, int connection);
  static void server_receive(CommServer* server, int player_id, const uint8_t* payload, int length);
  static void server_disconnect(CommServer* server, int player_id, int connection, int closing);
  void run_network();
  CommEventNode* take_node();
  void to_thread(CommEventNode* node);
  void from_thread(CommEventNode* node);
  void add_player(int player_id, const CommEventNode* node);
  void remove_player(int player_id, int closing);
  void log(int threshold, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void free_nodes();

  int32_t m_frame_mode = 0;
  int32_t m_backlog = 128;
  int m_record_size;
  CommAsyncConnect m_on_connect = nullptr;
  CommAsyncReceive m_on_receive = nullptr;
  CommAsyncDisconnect m_on_disconnect = nullptr;
  void* m_spare = nullptr;
  uint16_t m_port = 0;
  std::atomic<uint16_t> m_bound_port{0};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_listen_failed{false};
  poll_fd_array* m_dispatcher = nullptr;
  CommPlayerTable m_players;
  int* m_index_ids = nullptr;  // player id by connection index
  int m_player_count = 0;
  int m_index_capacity = 0;
  CommLogCallback m_log_callback = nullptr;
  int32_t m_log_level = 300;
  uint32_t m_bind_address = 0;
  CommNodeStack m_to_thread;
  CommNodeStack m_from_thread;
  CommNodeStack m_free;
  CommEventNode* m_pending = nullptr;  // game thread, oldest first
  CommEventNode* m_pending_tail = nullptr;
  std::atomic<int> m_total_sent{0};
  std::atomic<int> m_total_received{0};
  CommEvent m_wake;
  CommEvent m_signal;
  CommEvent m_done;
  pthread_t m_thread{};
  bool m_thread_started = false;
};
