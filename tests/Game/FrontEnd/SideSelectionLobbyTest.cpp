// The side selection's lobby over a loopback network of a host and a client, each a machine of
// its own: the host's civilisation and realm lists reach the client's screen whole, however long
// they are, and lists that do not read change nothing there.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/FrontEnd/SideRow.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Game/GameData/cAgeManager.h"
#include "Framework/Widgets/cListBox.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/NetMessages.h"

namespace QM_FILE_LOCAL {

class SideSelectionLobbyTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The host's game data: two ages, and as many civilisations and realms as a list holds.
    std::string xml = "<GameData><Age name=\"first\" text=\"[A1]\"/><Age name=\"second\" text=\"[A2]\"/>";
    for (int i = 0; i < CivRealmLists::kMaxCivs; ++i)
      xml += "<Civ name=\"civ" + std::to_string(i) + "\" text=\"[CIV" + std::to_string(i) + "]\" age=\"" +
             (i % 2 ? "second" : "first") + "\"/>";
    for (int i = 0; i < CivRealmLists::kMaxRealms; ++i)
      xml += "<Realm name=\"realm" + std::to_string(i) + "\" text=\"[REALM" + std::to_string(i) + "]\"/>";
    std::ofstream(home_ + "/Assets/GameData.xml") << xml << "</GameData>";
    DestroyGameData();

    ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Ysolde", j, "Brannoc"));
    client = j.Id();
    host = h.Id();
    // What reaches the client is seen on its way from the peer layer to the session.
    j.SpyOnReceives();
    screen = cSideSelection::GetInstance();
  }
  void TearDown() override {
    DestroyGameData();
    j.Use();
    FrontEndTest::TearDown();
  }
  static void DestroyGameData() {
    cCivManager::DestroyInstance();
    cRealmManager::DestroyInstance();
    cAgeManager::DestroyInstance();
  }
  // Both machines work, and hand what they get to the game's dispatcher.
  void Pump() {
    h.Use()->Update(&DispatchNetMessage, false);
    j.Use()->Update(&DispatchNetMessage, false);
  }
  int Dropped207() const {
    int n = 0;
    for (const std::string& line : j.log)
      if (line.find("message 207 (game data lists) from player " + std::to_string(host) + " dropped") !=
          std::string::npos)
        ++n;
    return n;
  }
  // The host's send of these bytes as message 207, as the lobby sends it.
  int32_t SendFromHost(const std::vector<uint8_t>& bytes, bool guaranteed = true) {
    return h.Use()->Send(client, 207, bytes.data(), static_cast<int32_t>(bytes.size()), &DispatchNetMessage, guaranteed,
                         true, false);
  }

  NetMachine h, j;
  uint32_t client = 0, host = 0;
  cSideSelection* screen = nullptr;
};

TEST_F(SideSelectionLobbyTest, TheLongestListsTravelWholeToTheClientsScreen) {
  h.Use();
  ASSERT_EQ(cCivManager::GetInstance()->GetCount(), 100);
  ASSERT_EQ(cRealmManager::GetInstance()->GetCount(), 100);
  LobbySendCivRealmList(client);
  ASSERT_TRUE(PumpUntil([&] { return !screen->m_Realms.empty(); }, [&] { Pump(); }));

  // One message of every entry, not parts of it.
  ASSERT_EQ(j.raw.size(), 1u);
  EXPECT_EQ(j.raw[0].id, 207);
  EXPECT_EQ(j.raw[0].bytes.size(), 2u + 4 + 54 * 200);
  EXPECT_EQ(j.raw[0].sender, host);

  ASSERT_EQ(screen->m_Civs.size(), 100u);
  ASSERT_EQ(screen->m_Realms.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(screen->m_Civs[size_t(i)].name.GetText(), ("[CIV" + std::to_string(i) + "]").c_str());
    EXPECT_EQ(screen->m_Civs[size_t(i)].age, i % 2);
    EXPECT_EQ(screen->m_Civs[size_t(i)].id, i);
    EXPECT_STREQ(screen->m_Realms[size_t(i)].name.GetText(), ("[REALM" + std::to_string(i) + "]").c_str());
    EXPECT_EQ(screen->m_Realms[size_t(i)].id, i);
  }
  EXPECT_EQ(Dropped207(), 0);
}

TEST_F(SideSelectionLobbyTest, ListsThatDoNotReadChangeNothingAndTooLongOnesAreNotSent) {
  // The screen first holds small lists of its own.
  CivRealmLists small;
  small.civs.resize(3);
  small.realms.resize(2);
  SetNetText(small.civs[0].tag, "[KEPT]");
  std::vector<uint8_t> bytes(size_t(small.Size()));
  ASSERT_TRUE(WriteCivRealmLists(small, bytes.data()));
  ASSERT_EQ(SendFromHost(bytes), 0);
  ASSERT_TRUE(PumpUntil([&] { return screen->m_Realms.size() == 2; }, [&] { Pump(); }));

  CivRealmLists full;
  full.civs.resize(100);
  full.realms.resize(100);
  std::vector<uint8_t> good(size_t(full.Size()));
  ASSERT_TRUE(WriteCivRealmLists(full, good.data()));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"a realm count one short of the bytes", good},
                             {"a byte missing", good},
                             {"101 civilisations, the length agreeing", good},
                             {"a negative count", good}};
  cases[0].bytes[2] = 99;
  cases[1].bytes.pop_back();
  cases[2].bytes[0] = 101;
  cases[2].bytes[2] = 99;
  cases[3].bytes[1] = 0xFF;
  for (const Case& c : cases) {
    const int before = Dropped207();
    ASSERT_EQ(SendFromHost(c.bytes), 0) << c.what;
    ASSERT_TRUE(PumpUntil([&] { return Dropped207() == before + 1; }, [&] { Pump(); })) << c.what;
    EXPECT_EQ(screen->m_Civs.size(), 3u) << c.what;
    EXPECT_EQ(screen->m_Realms.size(), 2u) << c.what;
    EXPECT_STREQ(screen->m_Civs[0].name.GetText(), "[KEPT]") << c.what;
  }

  // Past the longest a message may be, or long and not guaranteed: the host sends nothing.
  std::vector<uint8_t> tooLong(cMultiplayerManager::MAX_LONG_PAYLOAD + 1, 0);
  EXPECT_EQ(SendFromHost(tooLong), -1);
  EXPECT_TRUE(h.Logged("at most 10804"));
  EXPECT_EQ(SendFromHost(good, false), -1);
  EXPECT_TRUE(h.Logged("at most 2046"));
  const size_t arrived = j.raw.size();
  // A last good message shows the way is open and nothing else was on it.
  ASSERT_EQ(SendFromHost(good), 0);
  ASSERT_TRUE(PumpUntil([&] { return screen->m_Civs.size() == 100; }, [&] { Pump(); }));
  EXPECT_EQ(j.raw.size(), arrived + 1);
}

}  // namespace QM_FILE_LOCAL

namespace QM_FILE_LOCAL {

// A joiner of another version is named in the host's lobby chat; what its machine sent only
// fills the text's places, so a name holding a conversion shows as it stands.
TEST_F(SideSelectionLobbyTest, TheHostsChatNamesAJoinerOfAnotherVersion) {
  h.Use();
  cTextLibrary::GetInstance()->SetText("[MISMATCH_MSG]", "%s runs %s, not %s");
  cVersionMismatchMessage message;
  std::strcpy(message.name, "%s%d");
  std::memset(message.joinerVersion, 'v', sizeof(message.joinerVersion));  // no end inside
  std::strcpy(message.hostVersion, "1.0");
  cSideSelection::OpenScreen(1, GameSetup(), 0);
  ASSERT_TRUE(screen->m_Open);
  HandleNetMessage(13, host, message);
  auto* chat = dynamic_cast<cListBox*>(screen->FindWidget("list_chat"));
  ASSERT_NE(chat, nullptr);
  ASSERT_GT(chat->GetLineCount(), 0);
  EXPECT_EQ(std::string(chat->LineText(chat->GetLineCount() - 1)),
            "%s%d runs " + std::string(sizeof(message.joinerVersion), 'v') + ", not 1.0");
}

}  // namespace QM_FILE_LOCAL
