#include "Framework/Core/cVorlMenu.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Core/RootWindow.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Widgets/cDialog.h"
#include "TempFolder.h"
#include "Platform/win32/Win32Path.h"

namespace QM_FILE_LOCAL {

std::vector<std::string> g_Log;

// A screen that is loaded without a description and writes every call into the log.
class LogMenu : public cVorlMenu {
public:
  explicit LogMenu(const char* name, bool modal = true) : m_Name(name) {
    m_Loaded = true;
    m_Modal = modal;
  }
  void Note(const std::string& what) { g_Log.push_back(m_Name + "." + what); }

  int16_t OnOpen() override {
    Note("Open");
    return cVorlMenu::OnOpen();
  }
  int16_t OnClose() override {
    Note("Close");
    return cVorlMenu::OnClose();
  }
  int16_t OnActivate() override {
    Note("Activate");
    return cVorlMenu::OnActivate();
  }
  int16_t OnDeactivate() override {
    Note("Deactivate");
    return cVorlMenu::OnDeactivate();
  }
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override {
    Note("Click " + std::to_string(source) + " " + std::to_string(x) + " " + std::to_string(y));
    // The hook may delete this screen.
    const int16_t result = m_Result;
    if (m_OnClick) m_OnClick(this);
    return result;
  }
  int16_t OnTimer(uint32_t time) override {
    Note("Timer " + std::to_string(time));
    if (m_OnTimer) m_OnTimer(this);
    return 0;
  }
  int16_t Update(uint32_t) override {
    Note("Update");
    return 0;
  }
  int16_t Draw(uint32_t) override {
    Note("Draw");
    return 0;
  }
  int16_t OnKey(int16_t code) override { return Slot("Key " + std::to_string(code)); }
  int16_t OnMouse(int32_t s, int16_t x, int16_t y, int16_t f) override { return Slot("Mouse", s, x, y, f); }
  int16_t OnDbl(int32_t s, int16_t x, int16_t y) override { return Slot("Dbl", s, x, y); }
  int16_t OnLBtn(int32_t s, int16_t x, int16_t y, int16_t f) override { return Slot("LBtn", s, x, y, f); }
  int16_t OnRBtn(int32_t s, int16_t x, int16_t y, int16_t f) override { return Slot("RBtn", s, x, y, f); }
  int16_t OnMBtn(int32_t s, int16_t x, int16_t y, int16_t f) override { return Slot("MBtn", s, x, y, f); }
  int16_t OnWheel(int32_t s, int16_t f) override { return Slot("Wheel", s, f); }
  int16_t OnRClick(int32_t s, int16_t x, int16_t y) override { return Slot("RClick", s, x, y); }
  int16_t OnHover(int32_t s, int16_t x, int16_t y, int16_t v) override { return Slot("Hover", s, x, y, v); }
  int16_t OnEdit(int32_t s, int32_t v) override { return Slot("Edit", s, v); }
  int16_t OnListSel(int32_t s, int32_t v) override { return Slot("ListSel", s, v); }
  int16_t OnListDbl(int32_t s, int32_t v) override { return Slot("ListDbl", s, v); }
  int16_t OnScroll(int32_t s, int32_t v) override { return Slot("Scroll", s, v); }
  int16_t OnDropSel(int32_t s, int32_t v) override { return Slot("DropSel", s, v); }

  std::string m_Name;
  int16_t m_Result = 1;
  void (*m_OnClick)(LogMenu*) = nullptr;
  void (*m_OnTimer)(LogMenu*) = nullptr;

private:
  template <typename... T>
  int16_t Slot(const std::string& name, T... args) {
    std::string text = name;
    for (long v : {static_cast<long>(args)...}) text += " " + std::to_string(v);
    Note(text);
    return m_Result;
  }
  int16_t Slot(const std::string& name) {
    Note(name);
    return m_Result;
  }
};

class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_Log.clear();
    ASSERT_EQ(RootWindow::Create(), 0);
  }
  void TearDown() override {
    cVorlMenu::CloseAll();
    // The walk of the next test starts clean.
    cVorlMenu::TakesInput(nullptr);
    RootWindow::Destroy();
  }

  static WidgetEvent Event(int16_t kind, int32_t source, int32_t value, int16_t x, int16_t y) {
    WidgetEvent e;
    e.Set(kind, source, value, x, y, -1, -1, 0);
    return e;
  }
};

TEST_F(MenuTest, InputReachesTheMenusDownToTheFirstModalOne) {
  LogMenu c("C"), b("B", true), a("A", false);
  ASSERT_EQ(c.Open(0, 0), 0);
  ASSERT_EQ(b.Open(0, 0), 0);
  ASSERT_EQ(a.Open(0, 0), 0);
  EXPECT_EQ(cVorlMenu::Top(), &a);

  EXPECT_TRUE(cVorlMenu::TakesInput(&a));
  EXPECT_TRUE(cVorlMenu::TakesInput(&b));
  EXPECT_FALSE(cVorlMenu::TakesInput(&c));
  EXPECT_TRUE(cVorlMenu::AnyModal());

  // A widget of B's frame sends a click: it bubbles to the frame's handler, the dispatcher.
  cWindow* button = new cWindow();
  b.m_Frame->AddChild(button);
  cWindow* cButton = new cWindow();
  c.m_Frame->AddChild(cButton);
  EXPECT_TRUE(cVorlMenu::OwnsWindow(button));
  EXPECT_TRUE(cVorlMenu::OwnsWindow(b.m_Frame));
  EXPECT_FALSE(cVorlMenu::OwnsWindow(cButton));

  g_Log.clear();
  WidgetEvent click = Event(3, 7, 0, 10, 20);
  button->SendEvent(&click);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"A.Click 7 10 20", "B.Click 7 10 20"}));

  // The result is that of the last screen called.
  a.m_Result = 5;
  b.m_Result = 9;
  EXPECT_EQ(cVorlMenu::DispatchEvent(&click), 9);

  // With B no longer modal the click goes all the way down.
  b.m_Modal = false;
  g_Log.clear();
  cVorlMenu::DispatchEvent(&click);
  EXPECT_EQ(g_Log.size(), 3u);
  EXPECT_TRUE(cVorlMenu::TakesInput(&c));
  EXPECT_TRUE(cVorlMenu::AnyModal());  // C is still modal
}

TEST_F(MenuTest, ActivationCallsFollowOpeningAndClosing) {
  LogMenu c("C"), b("B");
  c.Open(0, 0);
  b.Open(0, 0);
  b.Close();
  // Closing a screen that is not on top wakes nobody.
  b.Open(0, 0);
  c.Close();
  b.Close();
  EXPECT_EQ(g_Log, (std::vector<std::string>{
                       "C.Open", "C.Deactivate", "B.Open",       // B over C
                       "B.Deactivate", "B.Close", "C.Activate",  // B closed
                       "C.Deactivate", "B.Open",                 // B again
                       "C.Deactivate", "C.Close",                // C from under B
                       "B.Deactivate", "B.Close",                // the last one
                   }));
  EXPECT_EQ(cVorlMenu::Top(), nullptr);
}

TEST_F(MenuTest, OpenAndCloseGuards) {
  LogMenu a("A");
  EXPECT_EQ(a.Open(0, 0), 0);
  g_Log.clear();
  // Opening an open screen changes nothing.
  EXPECT_EQ(a.Open(50, 60), 0);
  EXPECT_TRUE(g_Log.empty());
  EXPECT_EQ(a.m_Frame->m_X, 0);
  EXPECT_EQ(cVorlMenu::Top(), &a);
  a.Close();
  g_Log.clear();
  EXPECT_EQ(a.Close(), 0);
  EXPECT_TRUE(g_Log.empty());

  // A screen whose description was not read does not open.
  LogMenu unloaded("U");
  unloaded.m_Loaded = false;
  EXPECT_EQ(unloaded.Open(0, 0), 0);
  EXPECT_FALSE(unloaded.m_Open);
  EXPECT_EQ(unloaded.m_Frame, nullptr);
  EXPECT_EQ(cVorlMenu::Top(), nullptr);

  // An empty stack: nothing to dispatch to, nobody takes input.
  WidgetEvent click = Event(3, 1, 0, 0, 0);
  EXPECT_EQ(cVorlMenu::DispatchEvent(&click), 0);
  EXPECT_FALSE(cVorlMenu::TakesInput(&a));
  EXPECT_FALSE(cVorlMenu::AnyModal());
}

TEST_F(MenuTest, TheFrameGoesToTheRootAndComesBack) {
  LogMenu a("A", false);
  a.m_X = 100;
  a.m_Y = 120;
  a.m_Width = 300;
  a.m_Height = 200;
  cWindow* w1 = new cWindow();
  cWindow* w2 = new cWindow();
  std::snprintf(w1->m_Name, sizeof w1->m_Name, "ok");
  std::snprintf(w2->m_Name, sizeof w2->m_Name, "ok");
  a.AddWidget(w1);
  a.AddWidget(w2);
  // The later of two widgets of one name.
  EXPECT_EQ(a.FindWidget("ok"), w2);
  EXPECT_EQ(a.FindWidget("OK"), nullptr);
  EXPECT_EQ(a.FindWidget("none"), nullptr);

  // -1, -1 takes the stored position.
  ASSERT_EQ(a.Open(-1, -1), 0);
  ASSERT_NE(a.m_Frame, nullptr);
  EXPECT_EQ(a.m_Frame->m_Parent, RootWindow::Get());
  EXPECT_EQ(a.m_Frame->m_X, 100);
  EXPECT_EQ(a.m_Frame->m_Y, 120);
  EXPECT_EQ(a.m_Frame->m_Width, 300);
  EXPECT_FALSE(a.m_Frame->m_Modal);
  EXPECT_EQ(w1->m_Parent, a.m_Frame);
  EXPECT_EQ(w2->m_Parent, a.m_Frame);

  a.SetPos(-1, 40);
  EXPECT_EQ(a.m_Frame->m_X, 100);
  EXPECT_EQ(a.m_Frame->m_Y, 40);
  a.Hide();
  EXPECT_FALSE(a.m_Frame->m_Visible);
  EXPECT_FALSE(w1->m_Visible);
  a.Show();
  EXPECT_TRUE(w2->m_Visible);

  // A screen opened in this one's place keeps the focus it gave its own box as this one closes.
  LogMenu b("B", false);
  cWindow* box = new cWindow();
  b.AddWidget(box);
  b.Open(0, 0);
  InputState::SetFocus(box);
  a.Close();
  EXPECT_EQ(InputState::GetFocus(), box);
  b.Close();
  EXPECT_EQ(InputState::GetFocus(), nullptr);
  a.Open(-1, -1);

  // Closing takes capture and focus away and the frame off the root.
  InputState::SetCapture(w1);
  InputState::SetFocus(w2);
  a.Close();
  EXPECT_EQ(InputState::GetCapture(), nullptr);
  EXPECT_EQ(InputState::GetFocus(), nullptr);
  EXPECT_EQ(a.m_Frame->m_Parent, nullptr);
  EXPECT_EQ(RootWindow::Get()->m_FirstChild, nullptr);

  // Open again at another place: the same frame, the widgets not added twice.
  cDialog* frame = a.m_Frame;
  a.Open(5, 6);
  EXPECT_EQ(a.m_Frame, frame);
  EXPECT_EQ(a.m_Frame->m_X, 5);
  int children = 0;
  for (cWindow* c = frame->m_FirstChild; c; c = c->m_Next) ++children;
  EXPECT_EQ(children, 2);

  // Unloading closes and deletes frame and widgets (ASan sees a leak or a double delete).
  a.Unload();
  EXPECT_FALSE(a.m_Loaded);
  EXPECT_EQ(a.m_Frame, nullptr);
  EXPECT_EQ(a.m_Widgets, nullptr);
  EXPECT_EQ(cVorlMenu::Top(), nullptr);
}

TEST_F(MenuTest, EventKindsReachTheirSlots) {
  LogMenu a("A");
  a.Open(0, 0);
  const struct {
    int16_t kind;
    int32_t value;
    const char* call;
  } cases[] = {
      {1, 0, "Mouse 4 11 22 1"},
      {3, 0, "Click 4 11 22"},
      {5, 0, "Key 4"},
      {6, 77, "Edit 4 77"},
      {7, 77, "ListSel 4 77"},
      {8, 77, "Scroll 4 77"},
      {9, 77, "ListDbl 4 77"},
      {16, 0x101, "Hover 4 11 22 1"},
      {24, 77, "DropSel 4 77"},
      {25, 0, "LBtn 4 11 22 0"},
      {25, 1, "LBtn 4 11 22 1"},
      {25, 2, "RBtn 4 11 22 0"},
      {25, 3, "RBtn 4 11 22 1"},
      {25, 4, "MBtn 4 11 22 0"},
      {25, 5, "MBtn 4 11 22 1"},
      {25, 6, "Wheel 4 0"},
      {25, 7, "Wheel 4 1"},
      {25, 8, "Mouse 4 11 22 1"},
      {25, 9, "Mouse 4 11 22 0"},
      {25, 10, "Dbl 4 11 22"},
      {26, 0, "RClick 4 11 22"},
      {25, 11, nullptr},
      {10, 0, nullptr},
      {2, 0, nullptr},
  };
  for (const auto& c : cases) {
    g_Log.clear();
    WidgetEvent e = Event(c.kind, 4, c.value, 11, 22);
    const int16_t result = cVorlMenu::DispatchEvent(&e);
    if (c.call) {
      EXPECT_EQ(g_Log, std::vector<std::string>{std::string("A.") + c.call}) << c.kind << "/" << c.value;
      EXPECT_EQ(result, 1);
    } else {
      EXPECT_TRUE(g_Log.empty()) << c.kind << "/" << c.value;
      EXPECT_EQ(result, 0);
    }
  }
}

// CloseAll outside any walk stops nothing: the next walk (a hot key's, a click's) runs whole.
TEST_F(MenuTest, CloseAllOutsideAWalkLeavesTheNextWalkWhole) {
  LogMenu c("C", false);
  c.Open(0, 0);
  cVorlMenu::CloseAll();
  c.Open(0, 0);
  EXPECT_TRUE(cVorlMenu::TakesInput(&c));
  cVorlMenu::CloseAll();
}

TEST_F(MenuTest, HandlersMayCloseMenusDuringTheWalk) {
  // CloseAll from a handler ends the dispatch after that handler.
  LogMenu c("C", false), b("B", false), a("A", false);
  c.Open(0, 0);
  b.Open(0, 0);
  a.Open(0, 0);
  a.m_OnClick = [](LogMenu*) { cVorlMenu::CloseAll(); };
  WidgetEvent click = Event(3, 1, 0, 0, 0);
  g_Log.clear();
  cVorlMenu::DispatchEvent(&click);
  ASSERT_FALSE(g_Log.empty());
  EXPECT_EQ(g_Log.front(), "A.Click 1 0 0");
  int clicks = 0;
  for (const std::string& line : g_Log) clicks += line.find("Click") != std::string::npos;
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(cVorlMenu::Top(), nullptr);
  // The abort was used up: the next walk runs whole.
  c.Open(0, 0);
  b.Open(0, 0);
  EXPECT_TRUE(cVorlMenu::TakesInput(&c));

  // A handler that closes its own screen ends the walk: the rest of the stack is not called.
  cVorlMenu::CloseAll();
  cVorlMenu::TakesInput(nullptr);
  c.Open(0, 0);
  b.Open(0, 0);
  b.m_OnClick = [](LogMenu* self) { self->Close(); };
  g_Log.clear();
  cVorlMenu::DispatchEvent(&click);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"B.Click 1 0 0", "B.Deactivate", "B.Close", "C.Activate"}));

  // A screen destroyed while open leaves the stack.
  {
    LogMenu d("D");
    d.Open(0, 0);
    EXPECT_EQ(cVorlMenu::Top(), &d);
  }
  EXPECT_EQ(cVorlMenu::Top(), &c);

  // A popup that deletes itself from its handler ends the walk without being read again.
  LogMenu* popup = new LogMenu("P", false);
  popup->Open(0, 0);
  popup->m_OnClick = [](LogMenu* self) { delete self; };
  g_Log.clear();
  cVorlMenu::DispatchEvent(&click);
  EXPECT_EQ(g_Log.front(), "P.Click 1 0 0");
  EXPECT_EQ(g_Log.back(), "C.Activate");
  EXPECT_EQ(cVorlMenu::Top(), &c);
}

TEST_F(MenuTest, TimerUpdateAndDrawReachFlaggedMenus) {
  LogMenu c("C", false), b("B", false), a("A", false);
  c.m_Timer = true;
  a.m_Timer = true;
  b.m_UpdateDraw = true;
  c.Open(0, 0);
  b.Open(0, 0);
  a.Open(0, 0);
  g_Log.clear();
  cVorlMenu::TimerAll(50);
  cVorlMenu::UpdateAll(60);
  cVorlMenu::DrawAll(60);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"A.Timer 50", "C.Timer 50", "B.Update", "B.Draw"}));

  // The timer walk fetches the next screen before the call, so a screen may close itself.
  a.m_OnTimer = [](LogMenu* self) { self->Close(); };
  g_Log.clear();
  cVorlMenu::TimerAll(100);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"A.Timer 100", "A.Deactivate", "A.Close", "B.Activate", "C.Timer 100"}));

  // Closing the screen the walk stands on ends the walk: C misses this tick.
  a.m_OnTimer = [](LogMenu*) {};
  a.Open(0, 0);
  static LogMenu* s_B = &b;
  a.m_OnTimer = [](LogMenu*) { s_B->Close(); };
  g_Log.clear();
  cVorlMenu::TimerAll(150);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"A.Timer 150", "B.Deactivate", "B.Close"}));
}

TEST_F(MenuTest, ClosingAMenuClosesItsAttachedMenus) {
  LogMenu a("A", false), popup("P", false);
  a.Open(0, 0);
  popup.Open(0, 0);  // deactivates A, which has no attached menus yet
  a.AttachMenu(&popup);
  g_Log.clear();
  a.Close();
  // The popup on top closes first, which hands the top back to A for the rest of its close.
  EXPECT_EQ(g_Log, (std::vector<std::string>{"A.Deactivate", "P.Deactivate", "P.Close", "A.Activate", "A.Close"}));
  EXPECT_EQ(cVorlMenu::Top(), nullptr);
}

TEST_F(MenuTest, LoadReadsTheDescription) {
  // The game folder is the current folder; the user folder lies under QUELMARCH_HOME.
  TempFolder home;
  home.SetHome();
  home.MakeFolders("game");
  CurrentFolder current(home / "game");
  ASSERT_TRUE(current.Ok());
  win32::ClearPathCache();
  cDirectorySupport::GetInstance()->Init(true);
  home.MakeFile("game/Assets/Screens/Options.xml",
                "<Menu x=\"30\" y=\"40\" width=\"200\" height=\"100\" modal=\"off\" timer=\"on\" draw=\"on\">"
                "</Menu>");

  // Found through the path layer: either separator, any case.
  cVorlMenu menu("assets/screens\\OPTIONS.xml");
  EXPECT_TRUE(menu.m_Loaded);
  EXPECT_FALSE(menu.m_Modal);
  EXPECT_TRUE(menu.m_Timer);
  EXPECT_TRUE(menu.m_UpdateDraw);
  ASSERT_EQ(menu.Open(-1, -1), 0);
  EXPECT_EQ(menu.m_Frame->m_X, 30);
  EXPECT_EQ(menu.m_Frame->m_Y, 40);
  EXPECT_EQ(menu.m_Frame->m_Width, 200);
  menu.Close();

  // A name that the game folder lacks is looked for in the user folder.
  const std::string user = cDirectorySupport::GetInstance()->GetDirectory(cDirectorySupport::kUserFolder)->GetText();
  FILE* f = std::fopen(win32::ResolvePath((user + "Mine.xml").c_str()).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("<Menu x=\"7\"/>", f);
  std::fclose(f);
  cVorlMenu mine;
  EXPECT_EQ(mine.Load("Mine.xml"), 0);
  EXPECT_STREQ(mine.m_ScreenFile.GetText(), (user + "Mine.xml").c_str());
  EXPECT_EQ(mine.m_X, 7);
  EXPECT_TRUE(mine.m_Modal);

  // An unreadable description leaves the screen unloaded; it never opens.
  cVorlMenu missing;
  EXPECT_EQ(missing.Load("Assets\\Screens\\None.xml"), 25);
  EXPECT_FALSE(missing.m_Loaded);
  EXPECT_EQ(missing.Open(0, 0), 0);
  EXPECT_EQ(missing.m_Frame, nullptr);
  EXPECT_EQ(cVorlMenu::Top(), nullptr);
  cDirectorySupport::DestroyInstance();
  cTextLibrary::DestroyInstance();
}

}  // namespace QM_FILE_LOCAL
