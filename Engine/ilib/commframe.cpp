/*
 * Packs payloads into frames, cuts a received byte stream back into payloads, and keeps the
 * buffers for both directions. A checked frame is a 2-byte length, the scrambled bytes and a
 * 2-byte check; a compressed one carries the stored and the original length in front. comm_unframe
 * reverses comm_frame, so both ends must use the same mode. It works on a CommRecvBuffer, whose
 * lock lets a callback read more data without moving the bytes being parsed. CommMessageQueue
 * holds outgoing bytes and recycles its nodes.
 */
#include "Engine/ilib/commframe.h"

#include "Engine/ilib/LinkedChain.h"
#include "Platform/win32/LittleEndian.h"

#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Depends on the length alone, so a receiver can refuse a damaged length before it unscrambles
// anything. Length 5 gives 0x27 ^ 0xA7 = 0x80.
uint8_t check_low(int length) {
  return static_cast<uint8_t>(((length & 0xFF) * 0x3B) ^ (((length >> 8) & 0xFF) * 0x1D) ^ 0xA7);
}

// Valid for 1 to 7 bits; 0x81 rotated by 3 gives 0x0C.
uint8_t rotl(uint8_t value, int bits) { return static_cast<uint8_t>((value << bits) | (value >> (8 - bits))); }

// LZO1X-1's worst case for the largest payload a mode-2 frame carries.
constexpr int kCompressBound = COMM_MAX_COMPRESSED_PAYLOAD + COMM_MAX_COMPRESSED_PAYLOAD / 16 + 64 + 3;

// The compressor's work memory: one per thread, since the asynchronous server compresses on its
// network thread while the game thread may compress for a client.
struct LzoWork {
  lzo_align_t* memory = nullptr;
  ~LzoWork() { std::free(memory); }
  lzo_align_t* get() {
    // Allocated at the thread's first compression and freed when the thread ends. If malloc fails
    // the result is null, comm_frame sends the payload uncompressed, and the next call tries
    // again.
    if (memory == nullptr) memory = static_cast<lzo_align_t*>(std::malloc(LZO1X_1_MEM_COMPRESS));
    return memory;
  }
};
thread_local LzoWork t_lzo_work;

}  // namespace

// The low byte covers the length, the high byte folds a 24-bit running sum over length and
// content. An empty payload gives 0x66A7: 0x5A ^ 0x3C above, 0xA7 below.
uint16_t comm_check(const uint8_t* bytes, int length) {
  uint32_t acc = 0x3C5Au + static_cast<uint32_t>(length);
  for (int i = 0; i < length; ++i) acc = (acc * 33u + bytes[i]) & 0xFFFFFFu;
  const uint8_t high = static_cast<uint8_t>(acc ^ (acc >> 8) ^ (acc >> 16));
  return static_cast<uint16_t>(check_low(length) | (high << 8));
}

// Works in place, keyed by the check of the plain bytes, which the frame carries behind them. The
// single byte 0x01 has check 0x7C9C: the forward pass leaves 0x01, the backward one makes it 0x7D.
void comm_scramble(uint8_t* bytes, int length, uint16_t check) {
  if (length <= 0) return;
  const uint8_t low = static_cast<uint8_t>(check & 0xFF);
  const uint8_t high = static_cast<uint8_t>(check >> 8);
  // Forward: each byte mixed with the previous output byte.
  uint8_t previous = low;
  for (int i = 0; i < length; ++i) {
    bytes[i] = static_cast<uint8_t>((bytes[i] + low) ^ previous);
    previous = bytes[i];
  }
  // Backward: each byte mixed with the following, already transformed byte.
  bytes[length - 1] ^= high;
  for (int i = length - 2; i >= 0; --i) {
    bytes[i] = static_cast<uint8_t>((bytes[i] ^ rotl(bytes[i + 1], 3)) + high);
  }
}

bool comm_unscramble(uint8_t* bytes, int length, uint16_t check) {
  if (length > 0) {
    const uint8_t low = static_cast<uint8_t>(check & 0xFF);
    const uint8_t high = static_cast<uint8_t>(check >> 8);
    // Undoes the backward pass first. It must run upwards, because each step needs bytes[i + 1]
    // still in its scrambled form.
    for (int i = 0; i < length - 1; ++i) {
      bytes[i] = static_cast<uint8_t>(static_cast<uint8_t>(bytes[i] - high) ^ rotl(bytes[i + 1], 3));
    }
    bytes[length - 1] ^= high;
    uint8_t previous = low;
    for (int i = 0; i < length; ++i) {
      // The next step needs this byte as it was before decoding, so it is saved before being
      // overwritten.
      const uint8_t scrambled = bytes[i];
      bytes[i] = static_cast<uint8_t>((scrambled ^ previous) - low);
      previous = scrambled;
    }
  }
  return comm_check(bytes, length) == check;
}

// Neither comm_frame nor comm_unframe calls this; whoever uses the compressed mode has to do so
// beforehand.
bool comm_lzo_init() {
  if (lzo_init() == LZO_E_OK) return true;
  std::printf("internal error - lzo_init() failed !!!\n");
  std::printf(
      "(this usually indicates a compiler bug - try recompiling\nwithout optimizations, and enable "
      "`-DLZO_DEBUG' for diagnostics)\n");
  return false;
}

// The extra bytes are header plus check: 2 + 2 or 4 + 2. Compression never adds to the bound,
// since comm_frame stores the plain bytes unless packing made them shorter.
int comm_frame_bound(int mode, int length) {
  if (mode == COMM_MODE_CHECKED) return length + 4;
  if (mode == COMM_MODE_COMPRESSED) return length + 6;
  return length;
}

// Returns the bytes written, or -1 for a length the mode cannot carry. `out` needs
// comm_frame_bound bytes; a 5-byte checked payload fills 9.
int comm_frame(int mode, const void* payload, int length, uint8_t* out) {
  const uint8_t* bytes = static_cast<const uint8_t*>(payload);
  if (length < 0) return -1;
  if (mode == COMM_MODE_CHECKED) {
    if (length > COMM_MAX_CHECKED_PAYLOAD) return -1;
    const uint16_t check = comm_check(bytes, length);
    put_le16(out, length);
    if (length > 0) std::memcpy(out + 2, bytes, static_cast<size_t>(length));
    comm_scramble(out + 2, length, check);
    put_le16(out + 2 + length, check);
    return length + 4;
  }
  if (mode == COMM_MODE_COMPRESSED) {
    if (length > COMM_MAX_COMPRESSED_PAYLOAD) return -1;
    uint8_t packed[kCompressBound];
    lzo_uint packed_length = 0;
    lzo_align_t* work = t_lzo_work.get();
    int stored = length;
    const uint8_t* source = bytes;
    // Packed bytes are used only when strictly shorter, so equal lengths in the header mean "not
    // compressed". A 100-byte payload packed to 60 is sent as 60, 100 in 66 bytes; one that grows
    // to 105 is sent as 100, 100 in 106.
    if (work != nullptr && length > 0 &&
        lzo1x_1_compress(bytes, static_cast<lzo_uint>(length), packed, &packed_length, work) == LZO_E_OK &&
        packed_length < static_cast<lzo_uint>(length)) {
      stored = static_cast<int>(packed_length);
      source = packed;
    }
    put_le16(out, stored);
    put_le16(out + 2, length);
    if (stored > 0) std::memcpy(out + 4, source, static_cast<size_t>(stored));
    // Covers the stored bytes, so the receiver can verify them before decompressing, and is taken
    // before they are scrambled in place.
    const uint16_t check = comm_check(out + 4, stored);
    comm_scramble(out + 4, stored, check);
    put_le16(out + 4 + stored, check);
    return stored + 6;
  }
  if (length > 0) std::memcpy(out, bytes, static_cast<size_t>(length));
  return length;
}

// ---- CommRecvBuffer ----

bool CommRecvBuffer::grow(uint8_t** data, int* capacity, int needed) {
  if (needed <= *capacity) return true;
  uint8_t* bigger = static_cast<uint8_t*>(std::realloc(*data, static_cast<size_t>(needed)));
  // A failed realloc leaves the old block valid, so the buffer keeps its contents and capacity.
  if (bigger == nullptr) return false;
  *data = bigger;
  *capacity = needed;
  return true;
}

bool CommRecvBuffer::append(const uint8_t* bytes, int length) {
  if (length <= 0) return true;
  // Someone holds a pointer from peek, and moving or reallocating m_data would break it; new bytes
  // wait in the side buffer until unlock.
  if (m_locked) {
    if (!grow(&m_side, &m_side_capacity, m_side_fill + length + COMM_BLOCK_SIZE)) return false;
    std::memcpy(m_side + m_side_fill, bytes, static_cast<size_t>(length));
    m_side_fill += length;
    return true;
  }
  if (m_fill + length > m_capacity) {
    const int live_bytes = m_fill - m_read;
    // Reuses consumed room before growing. With capacity 100, read 60 and fill 90, 20 more bytes
    // do not fit behind, so the 30 live ones move to the front and fill ends at 50.
    if (m_read > 0 && live_bytes + length <= m_capacity) {
      std::memmove(m_data, m_data + m_read, static_cast<size_t>(live_bytes));
      m_read = 0;
      m_fill = live_bytes;
    } else if (!grow(&m_data, &m_capacity, m_fill + length + COMM_BLOCK_SIZE)) {
      return false;
    }
  }
  std::memcpy(m_data + m_fill, bytes, static_cast<size_t>(length));
  m_fill += length;
  return true;
}

// Locks the buffer, so each peek needs a later unlock. The pointer is null until something has
// been appended.
const uint8_t* CommRecvBuffer::peek(int* length) {
  m_locked = true;
  *length = m_fill - m_read;
  return m_data == nullptr ? nullptr : m_data + m_read;
}

// Moves only the read position, never the bytes, so it may be called while locked. Once all is
// read, both positions return to 0 and the whole capacity is free again.
void CommRecvBuffer::consume(int length) {
  m_read += length;
  if (m_read > m_fill) m_read = m_fill;
  if (m_read == m_fill) m_read = m_fill = 0;
}

void CommRecvBuffer::unlock() {
  // Must come before the append below, which would otherwise put the side bytes back into the side
  // buffer.
  m_locked = false;
  if (m_side_fill > 0) {
    // Cannot lose the bytes: on exhausted memory they stay aside for the next unlock.
    if (append(m_side, m_side_fill)) m_side_fill = 0;
  }
  if (m_side_fill == 0) {
    std::free(m_side);
    m_side = nullptr;
    m_side_capacity = 0;
  }
}

void CommRecvBuffer::release() {
  std::free(m_data);
  std::free(m_side);
  m_data = m_side = nullptr;
  m_capacity = m_read = m_fill = m_side_capacity = m_side_fill = 0;
  m_locked = false;
}

// ---- unframing ----

namespace {

// Bytes of the whole frame at the front of `bytes`, or 0 when its header is not complete yet.
int frame_total(int mode, const uint8_t* bytes, int available) {
  const int header = mode == COMM_MODE_COMPRESSED ? 4 : 2;
  if (bytes == nullptr || available < header) return 0;
  // Header, stored bytes and the 2-byte check: a stored length of 5 makes 9 in checked mode. A
  // real total is at least 4, so 0 is free to mean "unknown".
  return le16(bytes) + header + 2;
}

}  // namespace

void comm_unframe(int mode, CommRecvBuffer* buffer, CommDeliver deliver, void* context) {
  if (buffer->locked()) return;  // a callback below us is still unframing
  const int header = mode == COMM_MODE_COMPRESSED ? 4 : 2;
  for (;;) {
    int available = 0;
    const uint8_t* bytes = buffer->peek(&available);
    const int total = frame_total(mode, bytes, available);
    if (total == 0 || available < total) {
      // Unlocking may move the data, so the bytes have to be peeked again before they are looked
      // at.
      buffer->unlock();
      // Bytes that a callback's nested read put aside may have completed another frame.
      bytes = buffer->peek(&available);
      const int next = frame_total(mode, bytes, available);
      buffer->unlock();
      if (next == 0 || available < next) return;
      continue;
    }
    const int stored = le16(bytes);

    // A frame longer than any sender may write is refused, as is any that fails a check.
    bool good = deliver != nullptr && total <= COMM_BLOCK_SIZE;
    const uint16_t check = static_cast<uint16_t>(le16(bytes + header + stored));
    // Cheap test of the length field first. Together with the size limit above it decides whether
    // the copy into `plain` takes place.
    good = good && (check & 0xFF) == check_low(stored);
    int original = stored;
    if (mode == COMM_MODE_COMPRESSED) {
      original = le16(bytes + 2);
      // A sender never stores more than the original length, and the upper limit keeps the result
      // within `expanded`.
      good = good && original >= stored && original <= COMM_MAX_COMPRESSED_PAYLOAD;
    }
    uint8_t plain[COMM_BLOCK_SIZE];
    uint8_t expanded[COMM_MAX_COMPRESSED_PAYLOAD + 4];
    const uint8_t* payload = plain;
    if (good) {
      // Unscrambling happens in a copy, as the receive buffer is only lent for reading; the
      // payload handed to the callback therefore does not depend on that buffer.
      std::memcpy(plain, bytes + header, static_cast<size_t>(stored));
      good = comm_unscramble(plain, stored, check);
    }
    if (good && original > stored) {
      // The 4 spare bytes let a slightly too long result finish, and the comparison with
      // `original` then refuses it.
      lzo_uint produced = static_cast<lzo_uint>(original) + 4;
      good = lzo1x_decompress_safe(plain, static_cast<lzo_uint>(stored), expanded, &produced, nullptr) == LZO_E_OK &&
             produced == static_cast<lzo_uint>(original);
      payload = expanded;
    }
    // Refused frames are consumed as well, so parsing goes on at the next one. With a null
    // `deliver` this simply discards each complete frame.
    buffer->consume(total);
    // The callback may read again (a nested wait): those bytes wait aside until we unlock.
    if (good) deliver(context, payload, original);
  }
}

// ---- CommMessageQueue ----

uint8_t* CommMessageQueue::push(int length) {
  // Takes the first free node that is large enough; the pointer to the link lets it be unhooked
  // without tracking its predecessor.
  Node** link = &m_free;
  while (*link != nullptr && (*link)->capacity < length) link = &(*link)->next;
  Node* node = *link;
  if (node != nullptr) {
    *link = node->next;
  } else {
    // Small messages still get a full block, so that the node can serve later messages of other
    // sizes.
    const int capacity = length > COMM_BLOCK_SIZE ? length : COMM_BLOCK_SIZE;
    node = static_cast<Node*>(std::malloc(sizeof(Node) + static_cast<size_t>(capacity)));
    if (node == nullptr) return nullptr;
    node->capacity = capacity;
  }
  node->length = length;
  node->sent = 0;
  // The node is queued before it holds any data: the caller must fill all `length` bytes before
  // the queue is next read.
  linked_chain::append(m_head, m_tail, node, &Node::next);
  return node->data();
}

const uint8_t* CommMessageQueue::peek(int* length) const {
  if (m_head == nullptr) {
    *length = 0;
    return nullptr;
  }
  *length = m_head->length - m_head->sent;
  // Only the unsent rest of the oldest message: after advance(30) on 100 bytes, 70 remain from
  // offset 30.
  return m_head->data() + m_head->sent;
}

// Counts against the oldest message only; a surplus is not carried to the next, so `count` should
// stay within what peek reported. A finished node moves to the free list.
void CommMessageQueue::advance(int count) {
  Node* head = m_head;
  if (head == nullptr) return;
  head->sent += count;
  if (head->sent < head->length) return;
  m_head = head->next;
  if (m_head == nullptr) m_tail = nullptr;
  head->next = m_free;
  m_free = head;
}

// Drops unsent messages but keeps their memory for push; release() is what returns it to the heap.
void CommMessageQueue::clear() {
  while (m_head != nullptr) {
    Node* node = m_head;
    m_head = node->next;
    node->next = m_free;
    m_free = node;
  }
  m_tail = nullptr;
}

void CommMessageQueue::release() {
  clear();
  while (m_free != nullptr) {
    Node* node = m_free;
    m_free = node->next;
    std::free(node);
  }
}
