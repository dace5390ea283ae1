/*
 * Carries a message from the caller to the socket: queue_frame puts its frame into the
 * connection's queue, flush copies queued bytes into blocks for comm_send, and complete books the
 * result and flushes again. A block that pends sets send_in_flight, which stops flush until that
 * block completes, while sends taken at once let it go on. Blocks come from a small pool owned by
 * the endpoint and return there on completion or failure.
 */
#include "Engine/ilib/commlink.h"

#include "Engine/ilib/Util.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The bookkeeping bytes that stand in front of a block's data, as the statistics count them.
constexpr int kBlockHeaderBytes = 56;

CommEndpoint::~CommEndpoint() { free_pool(); }

// Blocks resting in the pool are not counted. Three in use give 3 * (2092 + 56) = 6444 bytes.
void CommEndpoint::statistics(int* blocks, int* bytes, int* zero1, int* zero2) const {
  *blocks = m_blocks_in_use;
  *bytes = m_blocks_in_use * (COMM_BLOCK_SIZE + kBlockHeaderBytes);
  *zero1 = 0;
  *zero2 = 0;
}

void comm_log(CommLogCallback callback, int level, int threshold, const char* format, va_list args) {
  // At the default level of 300 the lines with thresholds 103, 201 and 202 appear, while those
  // with 501 do not.
  if (callback == nullptr || level <= threshold) return;
  char text[512];
  std::vsnprintf(text, sizeof(text), format, args);
  callback(text);
}

void CommEndpoint::log(int threshold, const char* format, ...) {
  va_list args;
  va_start(args, format);
  comm_log(m_log_callback, m_log_level, threshold, format, args);
  va_end(args);
}

bool CommEndpoint::queue_frame(CommLink* link, const void* data, int length) {
  const int bound = comm_frame_bound(m_frame_mode, length);
  const bool framed = m_frame_mode == COMM_MODE_CHECKED || m_frame_mode == COMM_MODE_COMPRESSED;
  if (length < 0 || (framed && bound > COMM_BLOCK_SIZE)) {
    log(201, "[cannot write, message of %d bytes too long]", length);
    return false;
  }
  uint8_t frame[COMM_BLOCK_SIZE];
  // A raw message has its final length already and is written straight into its node. A frame is
  // built on the stack first, since compression settles its length only afterwards; the bound
  // check above keeps it inside the array.
  uint8_t* target = framed ? frame : link->queue.push(length);
  if (target == nullptr) return false;
  const int written = comm_frame(m_frame_mode, data, length, target);
  if (!framed) return true;
  if (written < 0) return false;
  uint8_t* node = link->queue.push(written);
  if (node == nullptr) return false;
  std::memcpy(node, frame, static_cast<size_t>(written));
  return true;
}

void CommEndpoint::flush(CommLink* link, int socket, int player_id, CommCompletion completion, const char* reason) {
  while (!link->send_in_flight && !link->broken) {
    int unsent = 0;
    const uint8_t* bytes = link->queue.peek(&unsent);
    if (bytes == nullptr) return;
    if (unsent == 0) {
      link->queue.advance(0);  // an empty raw message: nothing to send
      continue;
    }
    CommSendBlock* block = take_block();
    if (block == nullptr) return;
    // Raw messages may exceed a block: 5000 bytes leave as 2092, 2092 and 816, with the queue
    // remembering how far the head was sent.
    const int chunk = unsent < block->capacity ? unsent : block->capacity;
    std::memcpy(block->data(), bytes, static_cast<size_t>(chunk));
    block->length = chunk;
    block->socket = socket;
    block->owner = this;
    block->player_id = player_id;
    block->completion = completion;
    const CommSendResult result = comm_send(block);
    if (result == COMM_SEND_FAILED) {
      const int error = block->status;
      // A failed comm_send queues no completion, so the block must go back here, after its status
      // has been read.
      release_block(block);
      if (comm_error_is_reset(error)) {
        log(103, "[%s fail, connection reset]", reason);
        link->queue.clear();
        link->broken = 1;
      } else {
        log(103, "[%s fail, errno=%d]", reason, error);
      }
      return;
    }
    // The block now owns these bytes and sends them whole, so the queue lets go of them.
    link->queue.advance(chunk);
    link->last_send = Util::get_time();
    link->bytes_in_flight += chunk;
    // Counts blocks whose completion has not run yet, including those the socket took at once, so
    // it can exceed one while send_in_flight is 0.
    link->sends_in_flight += 1;
    if (result == COMM_SEND_COMPLETE) {
      log(501, "[%s, finish immediately]", reason);
      continue;
    }
    log(202, "[%s, pend success]", reason);
    link->send_in_flight = 1;
    return;
  }
}

void CommEndpoint::complete(CommLink* link, CommSendBlock* block, int socket, int player_id,
                            CommCompletion completion) {
  // Copied first because release_block may free the block. Releasing it before the flush below
  // lets that flush take it again.
  const int status = block->status;
  const int length = block->length;
  const int pended = block->pended;
  release_block(block);
  if (status == 0) {
    ++m_messages_sent;
    if (pended) log(501, "[async send message finish]");
    link->last_completion = Util::get_time();
    link->bytes_in_flight -= length;
    link->sends_in_flight -= 1;
    if (link->sends_in_flight < 1) link->bytes_in_flight = link->sends_in_flight = 0;
    // Only the block that held the flag clears it: later blocks of the socket may still wait.
    if (pended) link->send_in_flight = 0;
    flush(link, socket, player_id, completion, "flush send message");
  } else if (comm_error_is_reset(status)) {
    link->queue.clear();
    // From here on flush does nothing for this link, so its emptied queue is not sent.
    link->broken = 1;
    log(201, "[async send message fails, connection reset]");
  } else {
    link->send_in_flight = 0;
    log(201, "[async send message fails, %d]", status);
  }
}

CommSendBlock* CommEndpoint::take_block() {
  CommSendBlock* block = m_pool_count > 0 ? m_pool[--m_pool_count] : comm_block_new();
  if (block == nullptr) return nullptr;
  // Pooled blocks have cleared guards, so they are set anew. The other fields keep old values:
  // flush fills in length, socket, owner and completion, and comm_send resets the progress.
  block->guard_head = COMM_SEND_GUARD_HEAD;
  block->guard_tail = COMM_SEND_GUARD_TAIL;
  block->next = nullptr;
  ++m_blocks_in_use;
  return block;
}

void CommEndpoint::release_block(CommSendBlock* block) {
  --m_blocks_in_use;
  // The pool array is made on first release; if that fails or the pool is full, the block is freed
  // instead.
  if (m_pool == nullptr) {
    m_pool = static_cast<CommSendBlock**>(std::calloc(static_cast<size_t>(m_pool_limit), sizeof(CommSendBlock*)));
  }
  if (m_pool != nullptr && m_pool_count < m_pool_limit) {
    block->guard_head = block->guard_tail = 0;
    block->owner = nullptr;
    m_pool[m_pool_count++] = block;
    return;
  }
  comm_block_free(block);
}

void CommEndpoint::free_pool() {
  for (int i = 0; i < m_pool_count; ++i) comm_block_free(m_pool[i]);
  std::free(m_pool);
  m_pool = nullptr;
  m_pool_count = 0;
}
