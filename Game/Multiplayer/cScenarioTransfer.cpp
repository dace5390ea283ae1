/*
 * Brings one scenario to all machines of a session, then lets them start the game together. The
 * host packs the scenario's folder into a zip, waits until the players have announced themselves,
 * sends chunks to those who lack it and a seed to each, and ends the transfer once all have
 * confirmed. The host is also its own client, through looped-back messages. Handlers send nothing:
 * they change the state that the next step acts on. Start comes first, then Update until DONE,
 * then StartBarrier and UpdateBarrier.
 */
#include "Game/Multiplayer/cScenarioTransfer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Services/cDice.h"
#include "Game/Scenario/cScenarioFiles.h"
#include "Game/Map/FileChecksum.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessages.h"
#include "Game/Multiplayer/cDirectPlayPeer.h"
#include "Game/Multiplayer/cMultiplayerManager.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Scenario/cGameScenarioData.h"

namespace {

const char kExtension[] = ".qsc";

std::string Text(const cString* s) { return s != nullptr && s->GetText() != nullptr ? s->GetText() : ""; }

bool Opens(const std::string& path) {
  cFile file;
  if (!file.Open(path.c_str(), kFileRead)) return false;
  file.Close();
  return true;
}

// An empty file succeeds with an empty vector; a short read fails, so a caller never takes part of
// a file for the whole.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
  cFile file;
  if (!file.Open(path.c_str(), kFileRead)) return false;
  int32_t size = file.GetSize();
  out->assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
  int32_t got = size > 0 ? file.Read(out->data(), size) : 0;
  file.Close();
  return size >= 0 && got == size;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  cFile file;
  if (!file.Open(path.c_str(), kFileWrite)) return false;
  int32_t size = static_cast<int32_t>(bytes.size());
  int32_t put = size > 0 ? file.Write(bytes.data(), size) : 0;
  // The result of closing counts too: a write that fails only when the file is closed must not
  // pass for a whole file.
  bool closed = file.Close();
  return put == size && closed;
}

}  // namespace

cScenarioTransfer* cScenarioTransfer::GetInstance() { return cNetContext::GetCurrent()->Transfer(); }

void cScenarioTransfer::DestroyInstance() { cNetContext::GetCurrent()->DestroyTransfer(); }

cScenarioTransfer::cScenarioTransfer(cNetContext* context) : m_context(context) {}

void cScenarioTransfer::SetScenario(const char* fileName, int32_t kind) {
  m_fileName.Assign(fileName != nullptr ? fileName : "");
  m_kind = kind;
}

void cScenarioTransfer::SetFolders(const char* gameFolder, const char* userScenarioFolder, const char* tempFolder) {
  m_gameFolder = gameFolder != nullptr ? gameFolder : "";
  m_userScenarioFolder = userScenarioFolder != nullptr ? userScenarioFolder : "";
  m_tempFolder = tempFolder != nullptr ? tempFolder : "";
}

std::string cScenarioTransfer::GameFolder() const { return m_gameFolder; }

// A folder given to SetFolders wins over the directory service; TempFolder follows the same rule,
// while GameFolder has no such fallback and may be empty.
std::string cScenarioTransfer::UserScenarioFolder() const {
  if (!m_userScenarioFolder.empty()) return m_userScenarioFolder;
  return Text(cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kScenario));
}

std::string cScenarioTransfer::TempFolder() const {
  if (!m_tempFolder.empty()) return m_tempFolder;
  return Text(cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kTemp));
}

std::string cScenarioTransfer::Name() const {
  std::string file = Text(&m_fileName);
  // Cuts the four characters of the extension: "Isle.qsc" gives "Isle". A name of four characters
  // or fewer gives an empty string.
  return file.size() > 4 ? file.substr(0, file.size() - 4) : std::string();
}

std::string cScenarioTransfer::GetLevelPath() const { return TempFolder() + Name() + kExtension; }

uint32_t cScenarioTransfer::Now() const { return m_context->Machine().Now(); }

void cScenarioTransfer::Log(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  m_context->Machine().Log("scenario transfer: %s", line);
}

void cScenarioTransfer::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(m_error, sizeof(m_error), format, args);
  va_end(args);
  // From the barrier on, the transfer's own result stays as it was and only the barrier fails. So
  // m_localState must be right before any call to Fail.
  if (m_localState >= BARRIER)
    m_barrierResult = FAILED;
  else
    m_result = FAILED;
  m_context->Machine().Log("scenario transfer failed: %s", m_error);
}

// The name arrives from the host's lobby state: it becomes part of folder and file paths, so it
// must not name a folder of its own or climb out of one.
bool cScenarioTransfer::IsPlainScenarioName(const char* fileName) {
  if (fileName == nullptr) return false;
  // The bounded length keeps the scan within 256 characters; a name with no end in that range is
  // refused. A bare ".qsc" has length 4 and is refused as well, since nothing would be left for
  // the folder's name.
  size_t n = strnlen(fileName, 256);
  if (n <= 4 || n >= 256) return false;
  if (strcasecmp(fileName + n - 4, kExtension) != 0) return false;
  if (fileName[0] == '.' || fileName[0] == ' ') return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(fileName[i]);
    if (c < 32 || c == 127 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      return false;
  }
  return std::strstr(fileName, "..") == nullptr;
}

// The standard reflected CRC-32, for which the text "123456789" gives 0xCBF43926. Host and client
// must compute it alike, because the client compares its own result with the one sent beside the
// seed.
uint32_t cScenarioTransfer::Crc32(const uint8_t* data, size_t size) {
  struct Table {
    uint32_t v[256];
    Table() {
      for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        v[i] = c;
      }
    }
  };
  static const Table table;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table.v[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// ---- Packing and unpacking ----

bool cScenarioTransfer::Pack() {
  static const char* const kBases[] = {"Scenario\\", "Assets\\Campaign\\", "Tutorial\\"};
  // A kind outside 0 to 2 is looked up as an ordinary scenario. The game's folder is tried first,
  // then the user's scenario folder.
  const char* base = m_kind >= 0 && m_kind <= 2 ? kBases[m_kind] : kBases[0];
  std::string name = Name();
  std::string file = Text(&m_fileName);
  std::string folder = GameFolder() + base + name + "\\";
  if (!Opens(folder + file)) folder = UserScenarioFolder() + name + "\\";
  if (!Opens(folder + file)) {
    Fail("the scenario \"%s\" is in neither scenario folder", file.c_str());
    return false;
  }
  std::string zipPath = UserScenarioFolder() + "temp.zip";
  FileDelete(zipPath.c_str());
  bool zipped = cDirectorySupport::GetInstance()->ZipFolder(folder.c_str(), zipPath.c_str());
  bool read = zipped && ReadWhole(zipPath, &m_zip);
  FileDelete(zipPath.c_str());
  if (!read) {
    m_zip.clear();
    Fail("the scenario \"%s\" could not be packed", file.c_str());
    return false;
  }
  // Tested before the count is narrowed to 16 bits below. The division always leaves one more
  // chunk: a zip of exactly two times CHUNK_SIZE counts 3 chunks, the last of them empty, and an
  // empty zip would count 1.
  if (m_zip.size() / CHUNK_SIZE + 1 > static_cast<size_t>(cMapChunk::MAX_CHUNKS)) {
    Fail("the scenario \"%s\" is too large to send (%u bytes packed)", file.c_str(),
         static_cast<unsigned>(m_zip.size()));
    m_zip.clear();
    return false;
  }
  m_chunkCount = static_cast<int16_t>(m_zip.size() / CHUNK_SIZE + 1);
  m_zipCrc = Crc32(m_zip.data(), m_zip.size());
  return true;
}

// "temp" is emptied first and, when the zip cannot be unpacked whole, emptied again: the level
// is never loaded from a stale or half-written folder.
bool cScenarioTransfer::Unpack(const std::vector<uint8_t>& zip, bool received) {
  cDirectorySupport* support = cDirectorySupport::GetInstance();
  std::string zipPath = UserScenarioFolder() + "temp.zip";
  std::string temp = TempFolder();
  if (!WriteWhole(zipPath, zip)) {
    FileDelete(zipPath.c_str());
    Fail("the scenario could not be written to \"%s\"", zipPath.c_str());
    return false;
  }
  support->DeleteFolder(temp.c_str());
  // Whether the deletion worked is judged by looking for the folder, since anything left in it
  // would mix with the new files.
  if (DirectoryExists(temp.c_str())) {
    FileDelete(zipPath.c_str());
    Fail("the folder \"%s\" could not be emptied", temp.c_str());
    return false;
  }
  CreateDirectoryTree(temp.c_str());
  if (!support->UnzipFile(zipPath.c_str(), temp.c_str())) {
    support->DeleteFolder(temp.c_str());
    FileDelete(zipPath.c_str());
    Fail("the scenario could not be unpacked: a damaged or unsafe archive");
    return false;
  }
  // A machine that had no copy keeps one, so that it need not receive it again.
  if (received && !HasScenario(false)) {
    // A failure here is only logged: the level is loaded from the temp folder, which is complete
    // by now.
    std::string keep = UserScenarioFolder() + Name() + "\\";
    if (!support->UnzipFile(zipPath.c_str(), keep.c_str())) Log("no copy kept in \"%s\"", keep.c_str());
  }
  FileDelete(zipPath.c_str());
  return true;
}

bool cScenarioTransfer::HasScenario(bool checksumTest) const {
  // The host is the source, so it needs no test. Without the checksum test a file that opens is
  // enough, which is how Unpack decides whether to keep a copy.
  if (m_isHost) return true;
  std::string name = Name();
  std::string file = Text(&m_fileName);
  // The side selection keeps the host's checksum in the game's scenario; 0 until it came.
  int32_t expected = cGameScenarioData::GetInstance()->m_scenarioChecksum;
  auto matches = [&](const std::string& path) {
    if (!Opens(path)) return false;
    if (!checksumTest) return true;
    int32_t sum = GetScenarioChecksum(path.c_str());
    // An unreadable checksum (-1) or a host's checksum that has not come (0) counts as no match,
    // so the machine asks for the scenario rather than play on a copy that may differ.
    return sum != -1 && expected != 0 && sum == expected;
  };
  if (matches(GameFolder() + "Scenario\\" + name + "\\" + file)) return true;
  cString folder = cScenarioFiles::GetInstance()->GetPath(name.c_str());
  std::string folderName = Text(&folder);
  if (folderName.empty()) return false;
  return matches(UserScenarioFolder() + folderName + "\\" + file);
}

// ---- The transfer ----

int32_t cScenarioTransfer::Send(uint32_t target, int16_t id, const uint8_t* data, int32_t size, bool loopback) {
  // Never bundled: every transfer message goes out at once.
  return m_context->Manager()->Send(target, id, data, size, &DispatchNetMessage, true, true, loopback);
}

void cScenarioTransfer::Start() {
  m_started = true;
  m_result = RUNNING;
  m_barrierResult = RUNNING;
  m_error[0] = 0;
  m_isHost = m_context->Peer()->IsHost();
  m_chunkCount = 0;
  m_zip.clear();
  m_zipCrc = 0;
  m_clients.clear();
  m_hostState = 0;
  m_expectedPlayers = 0;
  m_received.clear();
  m_receivedCount = 0;
  m_receivedTotal = 0;
  m_expectedSize = 0;
  m_expectedCrc = 0;
  m_seed = 0;
  // Set before the checks below, because Fail chooses by this state which result it marks; a value
  // left from an earlier barrier would send the failure to the wrong one.
  m_localState = ANNOUNCING;
  m_lastSend = NONE;
  m_nextIndex = 0;
  m_ackPending = false;
  m_answered = false;
  m_goSent = false;
  m_hasScenario = false;
  m_lastProgress = Now();
  const char* file = m_fileName.GetText() != nullptr ? m_fileName.GetText() : "";
  if (std::strcmp(file, ".qsc") == 0 || file[0] == 0) {
    // What a start without a chosen map sends: say so in the player's terms.
    Fail("no scenario was chosen");
    return;
  }
  if (!IsPlainScenarioName(m_fileName.GetText())) {
    Fail("\"%.64s\" is not a scenario's file name", m_fileName.GetText() != nullptr ? m_fileName.GetText() : "");
    return;
  }
  if (m_isHost) {
    // The players admitted to the session, not merely connected ones.
    m_expectedPlayers = m_context->Manager()->GetTableCount();
    if (!Pack()) return;
    m_seed = cDice::GetInstance()->RollDie(MAX_SEED);
  }
  // Always true on the host, which therefore announces that it needs nothing. On a client, a copy
  // with another checksum counts as missing.
  m_hasScenario = HasScenario(true);
}

int cScenarioTransfer::Update() {
  if (!m_started) return FAILED;
  if (m_result != RUNNING) return m_result;
  cMultiplayerManager* manager = m_context->Manager();
  if (!m_isHost && manager->IsHostLost()) {
    Fail("the host has left the game");
    return m_result;
  }
  if (m_isHost) HostStep();
  // Each step may fail the transfer, so the result is tested again before the next. The pump comes
  // after both steps and before the FINISHED test, so a finish message heard in this call ends the
  // transfer in this call.
  if (m_result == RUNNING) LocalStep();
  if (m_result == RUNNING) manager->Update(&DispatchNetMessage, false);
  if (m_result == RUNNING && m_localState == FINISHED) m_result = DONE;
  if (m_result == RUNNING && Now() - m_lastProgress > STALL_MS) Fail("nothing moved for %d seconds", STALL_MS / 1000);
  return m_result;
}

cScenarioTransfer::Client* cScenarioTransfer::FindClient(uint32_t playerId) {
  for (Client& c : m_clients)
    if (c.playerId == playerId) return &c;
  return nullptr;
}

void cScenarioTransfer::DropDeparted() {
  // A session of one has nobody to lose, so the table is not consulted. Otherwise the expected
  // number follows the table: with 3 expected and 2 announced, the third player's leaving makes it
  // 2 and HostStep goes on.
  if (m_expectedPlayers <= 1) return;
  cMultiplayerManager* manager = m_context->Manager();
  for (size_t i = 0; i < m_clients.size();) {
    if (manager->FindTableIndex(m_clients[i].playerId) < 0) {
      Log("player %u has left: its record is dropped", static_cast<unsigned>(m_clients[i].playerId));
      // The next record moves into place i, so i advances only when nothing is erased.
      m_clients.erase(m_clients.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  m_expectedPlayers = manager->GetTableCount();
}

void cScenarioTransfer::HostStep() {
  DropDeparted();
  // States run 0 waiting for announcements, 1 sending, 2 all confirmed, 3 finish message sent. The
  // tests follow one another, so one call can pass through several states.
  if (m_hostState == 0) {
    if (static_cast<int>(m_clients.size()) < m_expectedPlayers) return;
    m_hostState = 1;
    Progress();
  }
  if (m_hostState == 1) {
    // An empty list must not count as everyone confirmed.
    bool all = !m_clients.empty();
    for (const Client& c : m_clients) all = all && c.state >= CONFIRMED;
    if (!all) {
      SendPass();
      return;
    }
    m_hostState = 2;
  }
  if (m_hostState == 2) {
    // Moved on before the send, which also delivers to this machine, so that message 225 goes out
    // once whatever that delivery sets off.
    m_hostState = 3;
    Send(cMultiplayerManager::TARGET_ALL, 225, nullptr, 0, true);
  }
}

void cScenarioTransfer::SendPass() {
  // One pass sends at most one chunk or one seed message to each client; HostStep repeats it on
  // each call until all have confirmed.
  uint32_t now = Now();
  for (size_t i = 0; i < m_clients.size(); ++i) {
    Client& c = m_clients[i];
    if (c.state == NEEDS_CHUNKS) {
      // The chunks from acked up to acked + WINDOW - 1 may be under way at once. With acked at 3,
      // sending stops when nextChunk reaches 3 + WINDOW.
      if (c.nextChunk >= c.acked + WINDOW) {
        if (c.lastChunkSent != NONE && now - c.lastChunkSent > RESEND_MS) {
          Log("player %u acknowledged nothing for %u ms: chunks from %d again", static_cast<unsigned>(c.playerId),
              static_cast<unsigned>(now - c.lastChunkSent), c.acked);
          // Goes back to the first unacknowledged chunk. Clearing the time makes the wait begin
          // anew with the next chunk sent, instead of expiring again at once.
          c.nextChunk = c.acked;
          c.lastChunkSent = NONE;
        }
        // A full window holds up the machines after this one too.
        return;
      }
      if (c.nextChunk < m_chunkCount) {
        cMapChunk chunk;
        chunk.count = m_chunkCount;
        chunk.index = c.nextChunk;
        size_t from = static_cast<size_t>(c.nextChunk) * CHUNK_SIZE;
        // All chunks but the last are full; the last takes what remains, which is 0 bytes when the
        // zip's size is a multiple of CHUNK_SIZE.
        size_t length = c.nextChunk < m_chunkCount - 1 ? size_t(CHUNK_SIZE) : m_zip.size() - from;
        chunk.length = static_cast<int16_t>(length);
        if (length > 0) std::memcpy(chunk.data, m_zip.data() + from, length);
        uint8_t bytes[cMapChunk::SIZE];
        EncodeNet(chunk, bytes);
        // The id is copied and the record brought up to date before the send, because c may no
        // longer refer to this client afterwards.
        uint32_t player = c.playerId;
        ++c.nextChunk;
        c.lastChunkSent = now;
        // The send may deliver at once (to this machine) and change the records.
        Send(player, 222, bytes, sizeof(bytes), false);
        if (i >= m_clients.size()) return;
      }
    } else if (c.state == HAS_SCENARIO) {
      // Changed before the send, since a confirmation is accepted only in SEED_SENT, and so that
      // the next pass does not send the seed again.
      c.state = SEED_SENT;
      c.lastChunkSent = NONE;
      cMapSeedMessage seed;
      seed.seed = m_seed;
      seed.zipSize = static_cast<uint32_t>(m_zip.size());
      seed.zipCrc = m_zipCrc;
      uint8_t bytes[cMapSeedMessage::SIZE];
      EncodeNet(seed, bytes);
      Send(c.playerId, 224, bytes, sizeof(bytes), false);
      if (i >= m_clients.size()) return;
    }
  }
}

void cScenarioTransfer::SendAnnounce() {
  m_lastSend = Now();
  cMapAnnounceMessage announce;
  announce.playerId = m_context->Manager()->GetLocalPlayerId();
  // The host turns this flag into the client's first state: 1 means chunks must be sent, 0 means
  // the seed can follow directly.
  announce.needsScenario = m_hasScenario ? 0 : 1;
  uint8_t bytes[cMapAnnounceMessage::SIZE];
  EncodeNet(announce, bytes);
  // Guaranteed, and repeated until the host answers: a host that never hears it never starts.
  Send(cMultiplayerManager::TARGET_HOST, 220, bytes, sizeof(bytes), true);
}

void cScenarioTransfer::LocalStep() {
  uint32_t self = m_context->Manager()->GetLocalPlayerId();
  switch (m_localState) {
    case ANNOUNCING:
      // Entered before announcing, because the chunk and seed handlers ignore whatever arrives in
      // another state, and the send may already bring an answer.
      m_localState = RECEIVING;
      SendAnnounce();
      if (m_result == RUNNING && m_hasScenario) {
        // The host packed in Start; a client with its own copy packs that here. Both then unpack
        // into the temp folder, so GetLevelPath holds for every machine, however it got the
        // scenario.
        if (!m_isHost && !Pack()) return;
        if (!Unpack(m_zip, false)) return;
      }
      break;
    case RECEIVING:
      // One acknowledgement covers all chunks up to its index. If chunks 4, 5 and 6 arrive in one
      // pump, m_nextIndex is 7 and a single message with index 6 goes out.
      if (m_ackPending) {
        m_ackPending = false;
        cMapAckMessage ack;
        ack.playerId = self;
        ack.index = static_cast<int16_t>(m_nextIndex - 1);
        uint8_t bytes[cMapAckMessage::SIZE];
        EncodeNet(ack, bytes);
        Send(cMultiplayerManager::TARGET_HOST, 223, bytes, sizeof(bytes), true);
      }
      // A first chunk or a seed counts as the host's answer and ends the repeated announcements.
      if (!m_answered && Now() - m_lastSend >= ANNOUNCE_MS) SendAnnounce();
      break;
    case SEEDED: {
      if (!m_hasScenario) {
        // The whole zip, as the host packed it, or nothing is unpacked.
        if (m_receivedTotal == 0 || m_receivedCount != m_receivedTotal || m_received.size() != m_expectedSize ||
            Crc32(m_received.data(), m_received.size()) != m_expectedCrc) {
          Fail("the scenario arrived damaged (%u bytes where the host sent %u)",
               static_cast<unsigned>(m_received.size()), static_cast<unsigned>(m_expectedSize));
          return;
        }
        if (!Unpack(m_received, true)) return;
      }
      // Set before the confirmation is sent, because the finish message is heeded only in this
      // state and on the host it may come back during the send.
      m_localState = WAITING_DONE;
      cMapReceivedMessage done;
      done.playerId = self;
      uint8_t bytes[cMapReceivedMessage::SIZE];
      EncodeNet(done, bytes);
      Send(cMultiplayerManager::TARGET_HOST, 221, bytes, sizeof(bytes), true);
      break;
    }
    default: break;
  }
}

// ---- Handlers ----

void cScenarioTransfer::Handle(int16_t, uint32_t sender, const cMapAnnounceMessage& message) {
  // Players are accepted only until the host begins sending; after that the list can only shrink.
  if (!m_started || m_result != RUNNING || !m_isHost || m_hostState != 0) return;
  DropDeparted();
  if (message.playerId != sender) {
    Log("player %u announced for player %u: ignored", static_cast<unsigned>(sender),
        static_cast<unsigned>(message.playerId));
    return;
  }
  // Announcements are repeated, so a client already listed is passed over; a second record would
  // be served and waited for separately.
  if (m_context->Manager()->FindTableIndex(sender) < 0 || FindClient(sender) != nullptr) return;
  m_clients.push_back(Client{message.needsScenario != 0 ? NEEDS_CHUNKS : HAS_SCENARIO, sender, 0, 0, NONE});
  Progress();
}

void cScenarioTransfer::Handle(int16_t id, uint32_t sender, const cMapReceivedMessage& message) {
  if (!m_started || !m_isHost) return;
  if (message.playerId != sender) {
    Log("player %u answered for player %u: ignored", static_cast<unsigned>(sender),
        static_cast<unsigned>(message.playerId));
    return;
  }
  // Id 221 confirms the transfer. Any other id marks the client ready for the barrier, and does
  // not ask for a running transfer, because the barrier starts only after the transfer is DONE.
  if (id == 221) {
    if (m_result != RUNNING) return;
    DropDeparted();
    Client* c = FindClient(sender);
    if (c != nullptr && c->state == SEED_SENT) {
      c->state = CONFIRMED;
      Progress();
    }
  } else {
    Client* c = FindClient(sender);
    if (c != nullptr && c->state >= CONFIRMED) c->state = READY;
  }
}

void cScenarioTransfer::Handle(int16_t, uint32_t sender, const cMapChunk& chunk) {
  if (!m_started || m_result != RUNNING || m_localState != RECEIVING || m_hasScenario) return;
  // Only the next chunk in order is taken, since the bytes are simply appended. With m_nextIndex
  // at 5, a repeated chunk 3 or an early chunk 6 is ignored.
  if (chunk.index != m_nextIndex) return;
  if (m_nextIndex == 0) {
    m_receivedTotal = chunk.count;
  } else if (chunk.count != m_receivedTotal) {
    Log("chunk %d from player %u counts %d chunks where %d were announced: ignored", chunk.index,
        static_cast<unsigned>(sender), chunk.count, m_receivedTotal);
    return;
  }
  m_received.insert(m_received.end(), chunk.data, chunk.data + chunk.length);
  ++m_nextIndex;
  ++m_receivedCount;
  m_ackPending = true;
  m_answered = true;
  Progress();
}

void cScenarioTransfer::Handle(int16_t, uint32_t sender, const cMapAckMessage& ack) {
  if (!m_started || m_result != RUNNING || !m_isHost) return;
  DropDeparted();
  if (ack.playerId != sender) {
    Log("player %u acknowledged for player %u: ignored", static_cast<unsigned>(sender),
        static_cast<unsigned>(ack.playerId));
    return;
  }
  Client* c = FindClient(sender);
  if (c == nullptr || c->state != NEEDS_CHUNKS) return;
  // The index is tested against the real number of chunks before it moves the window, so acked
  // never exceeds m_chunkCount.
  if (ack.index < 0 || ack.index >= m_chunkCount) {
    Log("player %u acknowledged chunk %d of %d: refused", static_cast<unsigned>(sender), ack.index, m_chunkCount);
    return;
  }
  // An older acknowledgement must not move the window back: with acked at 7, index 6 changes
  // nothing and index 7 makes it 8.
  if (ack.index < c->acked) return;
  c->acked = static_cast<int16_t>(ack.index + 1);
  // After a step back for resending, a late acknowledgement may overtake nextChunk. With nextChunk
  // back at 4, index 6 sets both values to 7, and chunks 4 to 6 are not sent again.
  if (c->nextChunk < c->acked) c->nextChunk = c->acked;
  if (c->acked == m_chunkCount) {
    c->state = HAS_SCENARIO;
    c->lastChunkSent = NONE;
  }
  Progress();
}

void cScenarioTransfer::Handle(int16_t, uint32_t sender, const cMapSeedMessage& message) {
  if (!m_started || m_result != RUNNING || m_localState != RECEIVING) return;
  // The same range the host's roll is taken from; a refused seed leaves the machine still
  // receiving.
  if (message.seed < 1 || message.seed > MAX_SEED) {
    Log("seed %d from player %u: refused", message.seed, static_cast<unsigned>(sender));
    return;
  }
  m_seed = message.seed;
  m_expectedSize = message.zipSize;
  m_expectedCrc = message.zipCrc;
  // Only the state changes here; the next LocalStep checks the zip and unpacks it. A second seed
  // message is ignored because the state is no longer RECEIVING.
  m_localState = SEEDED;
  m_answered = true;
  Progress();
}

void cScenarioTransfer::Handle(int16_t id, uint32_t, const cEmptyMessage&) {
  if (!m_started) return;
  // These messages carry no payload, so the id alone tells them apart, and each counts only in the
  // state that waits for it. A repeated one does nothing.
  if (id == 225 && m_result == RUNNING && m_localState == WAITING_DONE) {
    m_localState = FINISHED;
    Progress();
  } else if (id == 227 && m_barrierResult == RUNNING && m_localState == BARRIER) {
    m_localState = BARRIER_PASSED;
  }
}

// ---- The start barrier ----

void cScenarioTransfer::StartBarrier(int32_t state) {
  // The client records are left alone, so a player who reported ready before the host came here
  // still counts. While the given state is not BARRIER, UpdateBarrier sends no ready message for
  // this machine.
  m_localState = state;
  m_lastSend = NONE;
  m_barrierStart = Now();
  m_barrierResult = RUNNING;
  m_goSent = false;
}

int cScenarioTransfer::UpdateBarrier() {
  // The barrier needs a finished transfer; before that, the call answers FAILED without changing
  // anything.
  if (!m_started || m_result != DONE) return FAILED;
  if (m_barrierResult != RUNNING) return m_barrierResult;
  cMultiplayerManager* manager = m_context->Manager();
  if (!m_isHost && manager->IsHostLost()) {
    Fail("the host has left the game");
    return m_barrierResult;
  }
  if (m_isHost) {
    DropDeparted();
    bool all = !m_clients.empty();
    for (const Client& c : m_clients) all = all && c.state == READY;
    if (all && !m_goSent) {
      // Set before the send, so that the start message goes out once although this test is
      // repeated on each call.
      m_goSent = true;
      Send(cMultiplayerManager::TARGET_ALL, 227, nullptr, 0, true);
    }
  }
  // NONE, left by StartBarrier, lets the first ready message go at once; later ones repeat after
  // READY_MS until the start message comes.
  if (m_localState == BARRIER && (m_lastSend == NONE || Now() - m_lastSend > READY_MS)) {
    m_lastSend = Now();
    cStartReadyMessage ready;
    ready.playerId = manager->GetLocalPlayerId();
    uint8_t bytes[cStartReadyMessage::SIZE];
    EncodeNet(ready, bytes);
    Send(cMultiplayerManager::TARGET_HOST, 226, bytes, sizeof(bytes), true);
  }
  manager->Update(&DispatchNetMessage, false);
  // Tested before the time limit, so a start message heard in this very pump wins over a limit
  // that has just run out.
  if (m_localState == BARRIER_PASSED) m_barrierResult = DONE;
  if (m_barrierResult == RUNNING && Now() - m_barrierStart > BARRIER_MS) {
    int waiting = 0;
    // Counts for the error text those not yet ready: of three clients with one READY, it reports
    // 2.
    for (const Client& c : m_clients) waiting += c.state != READY ? 1 : 0;
    if (m_isHost)
      Fail("%d player(s) never became ready to start", waiting);
    else
      Fail("the host never started the game");
  }
  return m_barrierResult;
}
