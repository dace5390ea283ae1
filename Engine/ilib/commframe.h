// The comm layer's frame format, message queue and receive buffer, shared by the client and the
// server side.
//
// Frames, all integers little-endian, one per message:
//   mode 1: length L (u16), L payload bytes scrambled, check word (u16) of the plain payload
//   mode 2: stored length S (u16), original length N (u16), S bytes scrambled, check word (u16)
//           of the plain stored bytes; S == N stored as is, S < N compressed with LZO1X-1
//   modes 0 and 3: the payload as it is, no header.
//
// Buffers of the comm layer come from the C heap, not from Mem: the asynchronous server's
// network thread allocates too, and Mem is not guarded.
#pragma once

#include <cstddef>
#include <cstdint>

enum CommFrameMode : int32_t {
  COMM_MODE_RAW = 0,
  COMM_MODE_CHECKED = 1,
  COMM_MODE_COMPRESSED = 2,
  COMM_MODE_RAW_BUFFERED = 3,
};

// Every frame travels in one send block of this many bytes, and every read takes at most this.
constexpr int COMM_BLOCK_SIZE = 2092;
// The largest payloads whose frame fits one send block.
constexpr int COMM_MAX_CHECKED_PAYLOAD = COMM_BLOCK_SIZE - 4;
constexpr int COMM_MAX_COMPRESSED_PAYLOAD = COMM_BLOCK_SIZE - 6;

// 16-bit check word of `length` bytes. Its low byte depends on the length alone, so a receiver
// can test a length field against it before looking at the bytes.
uint16_t comm_check(const uint8_t* bytes, int length);
// Scrambles `length` bytes in place, keyed by their check word.
void comm_scramble(uint8_t* bytes, int length, uint16_t check);
// Restores scrambled bytes in place and tells whether their check word equals `check`.
bool comm_unscramble(uint8_t* bytes, int length, uint16_t check);

// LZO's start-up test; true when the library is usable. Printed failure text as the layer has it.
bool comm_lzo_init();

// The frame of a payload in `mode`, written to `out` (at least comm_frame_bound(length) bytes).
// Returns the frame length, or -1 when the payload is too long for one frame of that mode.
int comm_frame(int mode, const void* payload, int length, uint8_t* out);
int comm_frame_bound(int mode, int length);

// Reassembles frames of modes 1 and 2 from the bytes of a stream.
class CommRecvBuffer {
public:
  CommRecvBuffer() = default;
  ~CommRecvBuffer() { release(); }
  CommRecvBuffer(const CommRecvBuffer&) = delete;
  CommRecvBuffer& operator=(const CommRecvBuffer&) = delete;

  // False only when memory is exhausted (nothing is appended then).
  bool append(const uint8_t* bytes, int length);
  // Locks the buffer and gives the live bytes; bytes appended while locked wait aside.
  const uint8_t* peek(int* length);
  void consume(int length);
  // Unlocks; the bytes that arrived meanwhile join the live bytes.
  void unlock();
  bool locked() const { return m_locked; }
  int live() const { return m_fill - m_read; }
  void release();

private:
  static bool grow(uint8_t** data, int* capacity, int needed);

  int m_capacity = 0;
  int m_read = 0;
  int m_fill = 0;
  uint8_t* m_data = nullptr;
  bool m_locked = false;
  uint8_t* m_side = nullptr;
  int m_side_capacity = 0;
  int m_side_fill = 0;
};

// Called with each payload taken from the stream.
typedef void (*CommDeliver)(void* context, const uint8_t* payload, int length);

// Delivers every complete frame of mode 1 or 2 in `buffer`, one after the other. A frame that
// fails its checks (check word, lengths, decompression) is consumed without delivery; an
// incomplete one stays for the next read. `deliver` null: frames are consumed undelivered.
void comm_unframe(int mode, CommRecvBuffer* buffer, CommDeliver deliver, void* context);

// A FIFO of outgoing messages with a list of free nodes for reuse.
class CommMessageQueue {
public:
  struct Node {
    Node* next;
    int length;
    int sent;  // bytes already handed to the socket
    int capacity;
    uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
  };

  CommMessageQueue() = default;
  ~CommMessageQueue() { release(); }
  CommMessageQueue(const CommMessageQueue&) = delete;
  CommMessageQueue& operator=(const CommMessageQueue&) = delete;

  // A node of `length` bytes at the tail, to be filled by the caller; null when out of memory.
  uint8_t* push(int length);
  // The head's unsent bytes (null when empty).
  const uint8_t* peek(int* length) const;
  // Marks `count` more bytes of the head as sent; a head sent whole goes to the free list.
  void advance(int count);
  // Drops every queued message.
  void clear();
  void release();
  bool empty() const { return m_head == nullptr; }

private:
  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  Node* m_free = nullptr;
};
