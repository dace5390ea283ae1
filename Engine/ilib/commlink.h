// What the comm client and the comm server share: the record of one connection, the log, the
// pool of send blocks, framing into a connection's queue and the flushing of that queue.
#pragma once

#include "Engine/ilib/commframe.h"
#include "Engine/ilib/commio.h"

#include <cstdarg>
#include <cstdint>

typedef void (*CommLogCallback)(const char* text);

// Formats a log line and hands it to `callback`, unless there is none or `level` is at or below the
// line's `threshold`.
void comm_log(CommLogCallback callback, int level, int threshold, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// One connection: its outgoing queue, its incoming frames and its send state.
struct CommLink {
  CommMessageQueue queue;
  CommRecvBuffer recv;  // modes 1 and 2
  uint8_t send_in_flight = 0;
  uint8_t broken = 0;
  uint8_t recv_flags = 0;  // bit 0: a receive callback runs; bit 1: disconnect asked meanwhile
  uint8_t spare = 0;
  uint32_t last_send = 0;
  uint32_t last_completion = 0;
  int bytes_in_flight = 0;
  int sends_in_flight = 0;
};

constexpr uint8_t COMM_RECV_RUNNING = 1;
constexpr uint8_t COMM_RECV_DISCONNECT = 2;

class CommEndpoint {
public:
  void set_log_callback(CommLogCallback callback) { m_log_callback = callback; }
  void set_log_level(int level) { m_log_level = level; }
  int log_level() const { return m_log_level; }
  CommLogCallback log_callback() const { return m_log_callback; }
  int frame_mode() const { return m_frame_mode; }
  int messages_sent() const { return m_messages_sent; }
  int reads_done() const { return m_reads_done; }
  // Send blocks in use, their bytes (capacity + header each), and two counters that stay 0.
  void statistics(int* blocks, int* bytes, int* zero1, int* zero2) const;

protected:
  explicit CommEndpoint(int pool_limit) : m_pool_limit(pool_limit) {}
  ~CommEndpoint();
  CommEndpoint(const CommEndpoint&) = delete;
  CommEndpoint& operator=(const CommEndpoint&) = delete;

  // Passed to the log callback when the level exceeds `threshold`.
  void log(int threshold, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // Frames the payload by the mode into the link's queue; false when it is too long for one
  // frame (logged) or memory is exhausted.
  bool queue_frame(CommLink* link, const void* data, int length);
  // Sends queued messages while no send is in flight.
  void flush(CommLink* link, int socket, int player_id, CommCompletion completion, const char* reason);
  // The shared part of a send completion for a link that still exists.
  void complete(CommLink* link, CommSendBlock* block, int socket, int player_id, CommCompletion completion);

  CommSendBlock* take_block();
  void release_block(CommSendBlock* block);
  void free_pool();

  int32_t m_frame_mode = 0;
  CommLogCallback m_log_callback = nullptr;
  int32_t m_log_level = 300;
  int32_t m_messages_sent = 0;
  int32_t m_reads_done = 0;

private:
  int m_pool_limit;
  CommSendBlock** m_pool = nullptr;
  int m_pool_count = 0;
  int m_blocks_in_use = 0;
};
