/*
 * Checks a tree of windows: text storage, hit testing, draw order, event delivery, and the
 * unlinking of children and of input state. A small drawing window writes its name into a journal
 * owned by the test, so one comparison of string lists proves the order of draws. The event test
 * goes through a plain function and a file-level pointer instead, and that pointer must be set
 * before an event is sent. Windows on the stack are taken out of their parents before the scope
 * ends.
 */
#include "Framework/Core/cWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Core/RootWindow.h"

namespace QM_FILE_LOCAL {

// Records draws and events in one shared journal.
struct Probe : cWindow {
  // The name is cut to fit m_Name. Input is switched on because the plain hit test passes over
  // windows without it.
  Probe(std::vector<std::string>* journal, const char* name, int x, int y, int w, int h) : journal(journal) {
    snprintf(m_Name, sizeof(m_Name), "%s", name);
    SetPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
    SetSize(static_cast<int16_t>(w), static_cast<int16_t>(h));
    m_Input = true;
  }
  int16_t Draw() override {
    journal->push_back(m_Name);
    return 0;
  }
  // Not owned: the vector must outlive the last DrawTree call that reaches this window.
  std::vector<std::string>* journal;
};

std::vector<std::string>* g_events = nullptr;
// Returning 1 marks the event as handled, which SendEvent reports as true for the window that owns
// the handler.
int16_t Handler(WidgetEvent* event) {
  g_events->push_back("handled " + std::to_string(event->kind));
  return 1;
}

TEST(cWindowTest, TextBufferGrowsInStepsOf32AndNeverShrinks) {
  struct Case {
    int length;
    int capacity;
  } cases[] = {{0, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}, {5, 96}};
  cWindow w;
  EXPECT_EQ(w.m_TextCapacity, 0);
  // The cases share one window, so their order matters. 31 characters and the terminator just fill
  // 32 bytes, 32 characters need 33 and take 64, and the final 5 still find the 96 left by the
  // case before.
  for (const Case& c : cases) {
    const std::string text(static_cast<size_t>(c.length), 'x');
    w.SetText(text.c_str());
    EXPECT_EQ(w.m_TextCapacity, c.capacity) << c.length;
    EXPECT_EQ(std::string(w.m_Text), text);
  }
  w.SetText(nullptr);
  EXPECT_STREQ(w.m_Text, "");
  EXPECT_EQ(w.m_TextCapacity, 96);

  // A text longer than a 16-bit capacity can describe is refused; the old text stays.
  w.SetText("kept");
  const std::string huge(70000, 'y');
  w.SetText(huge.c_str());
  EXPECT_STREQ(w.m_Text, "kept");
}

TEST(cWindowTest, ModalChildHidesOlderSiblingsEvenOutsideItsRectangle) {
  std::vector<std::string> journal;
  cWindow root;
  root.m_Input = true;
  root.SetSize(1024, 768);
  Probe* old = new Probe(&journal, "old", 0, 0, 400, 400);
  Probe* modal = new Probe(&journal, "modal", 500, 500, 100, 100);
  root.AddChild(old);
  root.AddChild(modal);

  EXPECT_EQ(root.HitTestPlain(10, 10), old);
  modal->m_Modal = true;
  // The point lies in the older window and not in the modal one, which begins at 500. The search
  // stops at the modal child, so the root itself is the hit.
  EXPECT_EQ(root.HitTestPlain(10, 10), &root) << "the older sibling is out of reach";
  EXPECT_EQ(root.HitTestPlain(550, 550), modal);
  // A hidden or input-less window is no hit, and its modality still holds.
  modal->m_Visible = false;
  EXPECT_EQ(root.HitTestPlain(10, 10), &root);
}

TEST(cWindowTest, NewerChildWinsTheHitAndIsDrawnOnTop) {
  std::vector<std::string> journal;
  Probe root(&journal, "root", 0, 0, 1024, 768);
  Probe* a = new Probe(&journal, "a", 100, 100, 200, 200);
  Probe* b = new Probe(&journal, "b", 150, 150, 200, 200);
  root.AddChild(a);
  root.AddChild(b);
  EXPECT_EQ(root.HitTestPlain(160, 160), b);
  EXPECT_EQ(root.HitTestPlain(120, 120), a);
  EXPECT_EQ(root.HitTestPlain(2000, 10), nullptr);
  // The right and bottom edges are outside.
  EXPECT_EQ(root.HitTestPlain(349, 349), b);
  // The newer window starts at 150 and is 200 wide, so its last column is 349. The older one ends
  // at 299, which leaves the root at 350.
  EXPECT_EQ(root.HitTestPlain(350, 349), &root);

  // Children are drawn oldest first; overlays last, once, for this frame only.
  root.AddOverlay(a);
  // Adding the same overlay twice must still give a single extra draw, the second "a" at the end
  // of the journal.
  root.AddOverlay(a);
  root.DrawTree();
  EXPECT_EQ(journal, (std::vector<std::string>{"root", "a", "b", "a"}));
  journal.clear();
  root.DrawTree();
  EXPECT_EQ(journal, (std::vector<std::string>{"root", "a", "b"}));

  a->BringToFront();
  EXPECT_EQ(root.HitTestPlain(160, 160), a);
}

TEST(cWindowTest, ClaimingHitTestPassesOverChildrenWithoutTheClickFlag) {
  std::vector<std::string> journal;
  Probe root(&journal, "root", 0, 0, 1024, 768);
  Probe* panel = new Probe(&journal, "panel", 100, 100, 300, 300);
  Probe* button = new Probe(&journal, "button", 10, 10, 50, 50);
  root.AddChild(panel);
  panel->AddChild(button);
  EXPECT_EQ(root.HitTestPlain(120, 120), button);
  EXPECT_EQ(root.HitTest(120, 120), &root) << "no child claims the click";
  button->m_Click = true;
  EXPECT_EQ(root.HitTest(120, 120), button);
  // The button sits at 10 inside a panel at 100, so its absolute position is 100 + 10 = 110.
  EXPECT_EQ(button->GetAbsX(), 110);
  EXPECT_EQ(button->GetAbsY(), 110);
}

TEST(cWindowTest, EventsBubbleToTheNearestHandler) {
  std::vector<std::string> events;
  g_events = &events;
  cWindow frame, panel;
  cWindow* button = new cWindow();
  frame.m_Handler = Handler;
  frame.AddChild(&panel);
  panel.AddChild(button);
  WidgetEvent event;
  event.Set(3, 7, 0, -1, -1, -1, -1, 0);
  // Only a window's own handler counts as handled by it.
  EXPECT_FALSE(button->SendEvent(&event));
  EXPECT_TRUE(frame.SendEvent(&event));
  // Two entries although the first send returned false: that event climbed from the button through
  // the panel to the frame's handler, while the return value spoke for the button alone.
  EXPECT_EQ(events, (std::vector<std::string>{"handled 3", "handled 3"}));
  cWindow orphan;
  EXPECT_FALSE(orphan.SendEvent(&event));
  // Children are unlinked before their storage goes, so no list keeps a pointer to a dead window.
  panel.RemoveChild(button);
  delete button;
  frame.RemoveChild(&panel);
  // The vector is a local of this test, so the pointer must not outlive it.
  g_events = nullptr;
}

TEST(cWindowTest, DestroyingAWidgetClearsFocusCaptureAndHoverAndItsChildren) {
  cWindow* parent = new cWindow();
  cWindow* child = new cWindow();
  parent->AddChild(child);
  child->m_State = 2;
  InputState::SetFocus(child);
  InputState::SetCapture(child);
  InputState::SetHover(parent);
  // Focus and capture belong to the child, so they are cleared only if deleting the parent also
  // destroys the child.
  delete parent;
  EXPECT_EQ(InputState::GetFocus(), nullptr);
  EXPECT_EQ(InputState::GetCapture(), nullptr);
  EXPECT_EQ(InputState::GetHover(), nullptr);
}

TEST(cWindowTest, RemovingChildrenKeepsTheListConsistent) {
  cWindow root;
  cWindow a, b, c;
  root.AddChild(&a);
  root.AddChild(&b);
  root.AddChild(&c);
  root.RemoveChild(&b);
  // New children go in at the head, so the list ran c, b, a. Taking out the middle one must join c
  // and a in both directions.
  EXPECT_EQ(root.m_FirstChild, &c);
  EXPECT_EQ(c.m_Next, &a);
  EXPECT_EQ(a.m_Prev, &c);
  root.RemoveChild(&c);
  root.RemoveChild(&a);
  EXPECT_EQ(root.m_FirstChild, nullptr);
  EXPECT_EQ(root.m_LastChild, nullptr);
  EXPECT_EQ(a.m_Parent, nullptr);
}

}  // namespace QM_FILE_LOCAL
