// Packs the small messages that follow each other to one player with one set of send flags
// into one message (id 101) while a game runs, and sends large, urgent and pre-game messages
// as they are. The peer wrapper's poll hands it every message bound for the network.
//
// A bundle as it travels: id 101 (16-bit), the entry count (8-bit), then each entry as its
// length (8-bit, 2 to 254) and one whole message (its id and payload).
#pragma once

#include <cstdint>

#include "Platform/dplay8/DPlay8.h"

class cMessageSender {
public:
  enum {
    BUNDLE_ID = 101,
    BUNDLE_HEAD = 3,
    BUNDLE_LIMIT = 320,       // a bundle never grows past this
    FLUSH_FILL = 300,         // a bundle this full leaves at the end of the poll
    DIRECT_SIZE = 255,        // messages this large never go into a bundle
    FLUSH_INTERVAL_MS = 200,  // a waiting bundle leaves at the first poll after this
  };

  cMessageSender() = default;
  virtual ~cMessageSender() = default;
  cMessageSender(const cMessageSender&) = delete;
  cMessageSender& operator=(const cMessageSender&) = delete;

  // Empties the bundle and binds to a peer object (null: none); now and the last flush
  // become the given time.
  void Bind(IDirectPlay8Peer* peer, uint32_t now);
  // Bundles are made only while the game runs; the session manager says when.
  void SetGameStarted(bool started) { m_gameStarted = started; }
  void NoteTime(uint32_t now) { m_now = now; }
  // One message for the network, in the order the wrapper queued them.
  void Add(DPNID target, uint16_t size, const uint8_t* message, DWORD flags);
  // The time- and fill-driven flush, after every message of a poll was added.
  void Tick();
  // Sends the waiting bundle; true when there is none left.
  bool Flush();

  uint8_t GetEntryCount() const { return m_count; }
  int16_t GetFill() const { return m_fill; }
  DPNID GetBundleTarget() const { return m_target; }

private:
  IDirectPlay8Peer* m_peer = nullptr;
  uint32_t m_now = 0;
  uint32_t m_lastFlush = 0;
  DPNID m_target = 0;
  DWORD m_flags = 0;
  uint8_t m_count = 0;
  int16_t m_fill = BUNDLE_HEAD;
  bool m_gameStarted = false;
  uint8_t m_bundle[BUNDLE_LIMIT] = {};
};
