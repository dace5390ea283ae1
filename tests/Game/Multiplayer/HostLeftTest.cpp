#include <string>
#include <vector>

#include "Game/FrontEnd/FrontEndFixture.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/cSessionListener.h"
#include "Game/VQRMain/SessionListener.h"

namespace {

// The host leaves a game of three, running or still in the lobby, over the loopback network.
class HostLeftTest : public FrontEndTest {
protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The application hears the session as the game's static objects make it.
    cSessionListeners::Add(ApplicationSessionListener());
    for (const char* tag : {"[HOSTLEFT]", "[NOBATTLE]"})
      cTextLibrary::GetInstance()->SetText(tag, (std::string("text of ") + tag).c_str());
    ASSERT_NO_FATAL_FAILURE(HostAndJoinTwo(h, a, b));
  }
  void TearDown() override {
    cNetContext::SetCurrent(nullptr);
    cSessionListeners::Remove(ApplicationSessionListener());
    FrontEndTest::TearDown();
  }
  void HostLeaves() {
    h.Use()->RequestClose();
    h.Update();  // asks its session to close
    h.Update();  // which closes
    ASSERT_TRUE(PumpUntil([&] { return a.Use()->IsHostLost() && b.Use()->IsHostLost(); },
                          [&] {
                            UpdateAll({&a, &b});
                          }));
  }
  static std::string BoxText(const char* name) {
    if (!cMessageBoxMenu::HasInstance() || !cMessageBoxMenu::GetInstance()->m_Open) return "";
    cWindow* w = cMessageBoxMenu::GetInstance()->FindWidget(name);
    return w && w->m_Text ? w->m_Text : "";
  }

  NetMachine h, a, b;
  std::vector<NetMachine*> all{&h, &a, &b};
};

TEST_F(HostLeftTest, TheHostLeavingARunningGameEndsItOnTheClientsWithTheTwoBoxes) {
  for (NetMachine* m : all) m->Use()->MarkGameStarted();
  HostLeaves();
  for (NetMachine* m : {&a, &b}) {
    EXPECT_FALSE(m->Use()->IsGameStarted()) << "the game is over for this machine";
    EXPECT_EQ(m->Use()->GetHostIndex(), -1);
    EXPECT_TRUE(m->Logged("the host has left"));
  }
  EXPECT_EQ(BoxText("str_heading"), "text of [HOSTLEFT]");
  EXPECT_EQ(BoxText("str_message"), "text of [NOBATTLE]");
  cMessageBoxMenu* box = cMessageBoxMenu::GetInstance();
  EXPECT_EQ(box->m_ButtonMode, cMessageBoxMenu::kOneButton);
  EXPECT_EQ(BoxText("butt_center"), "text of [OK]");

  // Its button closes the session.
  a.Use();
  box->OnClick(1, 0, 0);
  EXPECT_TRUE(a.Use()->IsCloseRequested());
  a.Update();
  a.Update();
  EXPECT_EQ(a.Use()->GetPlayerCount(), 0);
}

TEST_F(HostLeftTest, InTheLobbyTheHostLeavingShowsNoBox) {
  HostLeaves();
  EXPECT_FALSE(cMessageBoxMenu::HasInstance() && cMessageBoxMenu::GetInstance()->m_Open);
}

}  // namespace
