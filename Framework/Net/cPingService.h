// The ping service: callers queue echo requests for a host (and a second host to try when the
// first does not answer), a worker thread of its own sends the echoes, and the results come back
// to the callers' callbacks in their own thread when they deliver them. Nothing in the game
// creates it.
#pragma once

#include <cstdint>
#include <atomic>
#include <mutex>
#include <thread>

class cPingService {
public:
  enum { kPoolSize = 48, kNameSize = 32, kTextSize = 64, kDefaultHostSize = 40 };
  enum { kDeliveryIntervalMs = 100, kEchoTimeoutMs = 2000, kWorkerSleepMs = 50 };

  typedef void (*Callback)(bool answered, uint32_t roundTripMs, int32_t value1, int32_t value2, const char* text);

  struct Ping {
    uint8_t inUse = 0;
    uint8_t result = 0;
    char host[kNameSize] = {};
    char secondHost[kNameSize] = {};
    Callback callback = nullptr;
    int32_t value1 = 0;
    int32_t value2 = 0;
    char text[kTextSize] = {};
    uint32_t roundTripMs = 0;
    Ping* next = nullptr;
  };

  // Creates the service on first use. It runs (its worker started) only where the system lets an
  // unprivileged program send echoes; otherwise it takes requests that are never answered.
  static cPingService* Get();
  static bool Has();
  // Stops the worker (after at most its current echo and name look-up) and deletes the service.
  static void Shutdown();

  bool IsRunning() const { return m_running; }
  void SetPaused(bool paused);
  void SetDefaultHosts(const char* first, const char* second);
  void GetDefaultHosts(char (&first)[kDefaultHostSize], char (&second)[kDefaultHostSize]);

  // Queues a request (first when urgent); false when all 48 request records are in use.
  bool Request(const char* host, const char* secondHost, Callback callback, int32_t value1, int32_t value2,
               const char* text, bool urgent);
  // Hands the queued results to their callbacks, oldest first, at most once every 100 ms.
  void DeliverResults(uint32_t nowMs);
  // One ping done by the caller: the round-trip time, or -1 when neither host answered.
  int32_t PingNow(const char* host, const char* secondHost);
  // The worker's step: takes the oldest request, pings and queues its result. False when there
  // was none.
  bool ServeOneRequest();

  // How many echoes were sent since the service was made.
  uint32_t EchoesSent() const { return m_echoes; }

private:
  cPingService();
  ~cPingService();
  cPingService(const cPingService&) = delete;
  cPingService& operator=(const cPingService&) = delete;

  static Ping* Take(Ping (&pool)[kPoolSize]);
  // The echo of one name: its round-trip time, or -1.
  int32_t PingName(const char* name);
  int32_t PingPair(const char* host, const char* secondHost);
  void Work();

  bool m_running = false;
  std::atomic<bool> m_paused{false};
  Ping m_requests[kPoolSize];
  Ping m_results[kPoolSize];
  Ping* m_requestQueue = nullptr;
  Ping* m_resultQueue = nullptr;
  std::mutex m_mutex;
  char m_defaultFirst[kDefaultHostSize] = {};
  char m_defaultSecond[kDefaultHostSize] = {};
  bool m_deliverySet = false;
  uint32_t m_nextDelivery = 0;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
  std::atomic<uint32_t> m_echoes{0};
};
