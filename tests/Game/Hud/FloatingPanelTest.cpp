// Panels and the floating manager: anchors, children, slides and attached placement; the texture
// table; the mouse, update and draw passes over real textures, with priorities, the pixel test,
// click-through, the hidden flag, panels leaving during a pass, and the manager's teardown.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Text/TextTestDisplay.h"
#include "Game/Hud/cAttachedPanel.h"
#include "Game/Hud/cFloatingManager.h"
#include "Game/Hud/cFloatingPanel.h"
#include "Game/Scripting/ScriptingEngine.h"
#include "Game/ScriptingApp/HostAPIRegistration.h"
#include "HudTextureFiles.h"

namespace QM_FILE_LOCAL {

// Exercises HUD panels through the manager that lists them: a panel registers when it is
// constructed and leaves the list when it is deleted. Test panels write the mouse passes and
// closes that reach them into this shared list, so a test can compare the order of calls as well
// as the resulting states. The manager asks panels for the mouse from the highest priority down
// and draws them from the lowest up. SetUp starts from a new manager and an empty list, and the
// manager's teardown closes the panels still registered, which then delete themselves.
std::vector<std::string> g_Events;

// A concrete panel as every HUD panel is one: it disposes of itself when the HUD closes. It notes
// the mouse passes that reach it, and may leave in the middle of one.
class TestPanel : public cFloatingPanel {
public:
  TestPanel(const std::string& name, int16_t x, int16_t y, int16_t w, int16_t h, int32_t anchor = 0)
      : cFloatingPanel(PackPosition(x, y), w, h, anchor), m_name(name) {
    Show();
  }
  bool OnMouse(int32_t position, int32_t button) override {
    g_Events.push_back("mouse " + m_name);
    const bool held = cFloatingPanel::OnMouse(position, button);
    // The result is held in a local, because no member may be touched once the panel has deleted
    // itself. The manager must cope with its list shrinking at this point of the pass.
    if (m_leaveOnMouse) delete this;
    return held;
  }
  // Closing frees the panel, so a registered one has to come from new, and a test must not delete
  // it again after the manager's teardown.
  void OnClose() override {
    g_Events.push_back("close " + m_name);
    delete this;
  }
  std::string m_name;
  bool m_leaveOnMouse = false;
};

class TestAttachedPanel : public cAttachedPanel {
public:
  using cAttachedPanel::cAttachedPanel;
  void OnClose() override { delete this; }
};

class FloatingPanelTest : public TextDisplayTest {
protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    // The manager lives as long as the process: these cases count its panels from an empty one,
    // whatever a level of an earlier test left registered.
    cFloatingManager::DestroyInstance();
    g_Events.clear();
    ASSERT_TRUE(temp.Enter());
    // Opaque everywhere; opaque only in its right half; two plain colours to tell draws apart.
    ASSERT_TRUE(WriteHudTexture(temp.Path(), "Solid.tga", Tga(16, 16, 0xFF)));
    ASSERT_TRUE(
        WriteHudTexture(temp.Path(), "Half.tga", TgaWithAlpha(16, 16, [](int x, int) { return x < 8 ? 0 : 255; })));
    ASSERT_TRUE(WriteHudTexture(temp.Path(), "Other.tga", Tga(16, 16, 0xFF)));
  }
  void TearDown() override {
    cFloatingManager::DestroyInstance();
    EXPECT_TRUE(temp.Leave());
    TextDisplayTest::TearDown();
  }
  static cFloatingManager* Hud() { return cFloatingManager::GetInstance(); }
  // A panel with the texture as its background over its whole rectangle.
  static TestPanel* Panel(const std::string& name, const char* texture, int16_t x, int16_t y, int16_t priority) {
    TestPanel* panel = new TestPanel(name, x, y, 100, 100);
    // The 16 x 16 texture is stretched over 100 x 100, so a point on the panel maps to a texel by
    // 16 / 100.
    panel->SetImage(Hud()->LoadTexture(texture), 0, 0, 16, 16, kImageBase, 255, 0, 0, 100, 100);
    panel->SetPriority(priority);
    return panel;
  }
  // A child button over the panel's whole rectangle.
  static cFloatingButton* ChildButton(cFloatingPanel* panel) {
    cFloatingButton* button = new cFloatingButton(PackPosition(0, 0), 100, 100);
    // A refused child gives -1 and would stay with the caller. Once added, the button belongs to
    // the panel, which frees it.
    EXPECT_GE(panel->AddChild(button), 0);
    return button;
  }
  std::vector<IDirect3DTexture9*> DrawnTextures() {
    sprite->draws.clear();
    Hud()->Draw();
    std::vector<IDirect3DTexture9*> out;
    for (const SpriteDraw& d : sprite->draws) out.push_back(d.texture);
    return out;
  }
  // Loading a name that is already in the table returns its existing entry, so the pointer can be
  // compared with the ones that were drawn.
  IDirect3DTexture9* Device(const char* name) { return Hud()->GetTexture(Hud()->LoadTexture(name))->GetTexture(); }
};

TEST_F(FloatingPanelTest, PositionsAreReadThroughTheAnchor) {
  // Positions are measured on a screen of 1024 x 768. Anchors 4, 6 and 12 count x from the right
  // edge, and 8, 9 and 12 count y from the bottom: -208 gives 1024 - 208 = 816, and -221 gives 768
  // - 221 = 547. Anchors 5, 7, 10 and 11 contain the same bits but leave the position as given, so
  // the values are matched whole and not bit by bit.
  const struct {
    int16_t x, y;
    int32_t anchor;
    int16_t atX, atY;
  } cases[] = {{-208, -221, 12, 816, 547},
               {188, -183, 9, 188, 585},
               {-100, 5, 4, 924, 5},
               {-100, 5, 6, 924, 5},
               {5, -100, 8, 5, 668},
               {7, 9, 0, 7, 9},
               {7, 9, 1, 7, 9},
               {7, 9, 2, 7, 9},
               {7, 9, 3, 7, 9},
               {7, 9, 5, 7, 9},
               {7, 9, 7, 7, 9},
               {7, 9, 10, 7, 9},
               {7, 9, 11, 7, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchor);
    TestPanel* panel = new TestPanel("p", c.x, c.y, 10, 10, c.anchor);
    EXPECT_EQ(panel->X(), c.atX);
    EXPECT_EQ(panel->Y(), c.atY);
    EXPECT_NE(panel->m_registered, 0);
    delete panel;
  }
  EXPECT_EQ(Hud()->PanelCount(), 0) << "a panel leaves the manager when it goes";
}

// A tutorial script makes a panel's button run its own function; the panel is found by its id,
// the button by its index among the panel's children.
TEST_F(FloatingPanelTest, AScriptSetsTheFunctionOfAButtonItFindsByPanelAndIndex) {
  ScriptingEngine::DestroyInstance();
  ScriptingEngine::GetInstance()->Initialize(RegisterHostAPI);
  TestPanel* panel = Panel("a", "Solid.tga", 0, 0, 50);
  cFloatingButton* first = ChildButton(panel);
  cFloatingButton* second = ChildButton(panel);
  const std::string id = std::to_string(panel->m_id);
  // The panel has children 0 and 1, so the first call names the second button, while 2 and -1 fall
  // off either end. The last call uses a valid index with an id that no panel has, so it would
  // reach the first button if the id were ignored. None of the three misses may raise a script
  // error.
  const std::string chunk = "HOST_SET_FLOATING_BUTTON_MOUSEDOWN_CALLBACK(" + id + ", 1, 'OnPressed')\n" +
                            "HOST_SET_FLOATING_BUTTON_MOUSEDOWN_CALLBACK(" + id + ", 2, 'Past')\n" +
                            "HOST_SET_FLOATING_BUTTON_MOUSEDOWN_CALLBACK(" + id + ", -1, 'Before')\n" +
                            "HOST_SET_FLOATING_BUTTON_MOUSEDOWN_CALLBACK(" + std::to_string(panel->m_id + 1) +
                            ", 0, 'NoPanel')";
  lua_State* L = ScriptingEngine::GetInstance()->GetState();
  ASSERT_EQ(lua_dobuffer(L, chunk.data(), chunk.size(), "test"), 0) << lua4_lasterror(L);
  EXPECT_TRUE(first->m_scriptCall.IsEmpty());
  EXPECT_STREQ(second->m_scriptCall.GetFunction().GetText(), "OnPressed");
  ScriptingEngine::DestroyInstance();
}

TEST_F(FloatingPanelTest, APanelHoldsFiveHundredChildrenAndRefusesTheNext) {
  TestPanel* panel = new TestPanel("p", 0, 0, 10, 10);
  // AddChild returns the child's index, which also becomes its id, so the last one accepted has id
  // 499.
  for (int i = 0; i < cFloatingPanel::kMaxChildren; ++i) ASSERT_EQ(panel->AddChild(new cFloatingGraphic(0, 1, 1)), i);
  // The refused child still belongs to the test, so a smart pointer frees it here, while the
  // accepted ones go with the panel.
  std::unique_ptr<cFloatingGraphic> extra(new cFloatingGraphic(0, 1, 1));
  EXPECT_EQ(panel->AddChild(extra.get()), -1);
  EXPECT_EQ(extra->m_parent, nullptr) << "the caller keeps the child it could not add";
  EXPECT_EQ(panel->m_children[499]->m_id, 499);
  delete panel;  // frees the 500 it holds; the sanitizer sees a double or missing free
}

TEST_F(FloatingPanelTest, ASlideMovesLinearlyAndAHiddenPanelStaysVisibleUntilItEnds) {
  TestPanel* panel = new TestPanel("p", 0, 0, 10, 10);
  panel->Slide(PackPosition(0, 0), PackPosition(100, 0), 1000, nullptr);
  // Update takes the time as an argument, so the test reads the slide's own start and steps from
  // there without waiting.
  const uint32_t start = static_cast<uint32_t>(panel->m_slide.startTime);
  panel->Hide();
  panel->Update(start + 500);
  // The span is 1001 ms, as the end time counts in: 100 x 500 / 1001 = 49.95, cut to 49.
  EXPECT_EQ(panel->X(), 49);
  EXPECT_EQ(panel->m_visible, 1) << "hidden during a slide, it shows to the end";
  panel->Update(start + 1001);  // the span counts the end time in
  EXPECT_EQ(panel->X(), 100);
  EXPECT_EQ(panel->m_slide.active, 0);
  // The hide asked for during the slide is carried out by an update that comes after the slide has
  // ended.
  panel->Update(start + 1100);
  EXPECT_EQ(panel->m_visible, 0);
  delete panel;
}

TEST_F(FloatingPanelTest, AnAttachedPanelIsAlignedOnItsPointAndHiddenOffTheScreen) {
  const float point[3] = {0.0f, 0.0f, 0.0f};
  cAttachedPanel* panel = new TestAttachedPanel(80, 60, point, 0);
  EXPECT_EQ(panel->m_offset[0], 0) << "the offset is (0, 0) after the first projection";
  // For a panel of 80 x 60, each pair is what the alignment adds to the point. Alignment 0 centres
  // the panel by half its size, 5 leaves its corner on the point, and 8 moves it by its whole
  // size, to (420, 340) for the point (500, 400).
  const int corrections[9][2] = {{-40, -30}, {0, -30}, {-80, -30}, {-40, 0},  {-40, -60},
                                 {0, 0},     {0, -60}, {-80, 0},   {-80, -60}};
  for (int alignment = 0; alignment < 9; ++alignment) {
    panel->m_alignment = alignment;
    int32_t x = 0, y = 0;
    EXPECT_TRUE(panel->PlaceAt(500, 400, &x, &y));
    EXPECT_EQ(x, 500 + corrections[alignment][0]) << alignment;
    EXPECT_EQ(y, 400 + corrections[alignment][1]) << alignment;
  }
  // Alignment 5 adds nothing, so the edge cases below depend only on the point and the width of
  // 80.
  panel->m_alignment = 5;
  int32_t x = 0, y = 0;
  EXPECT_FALSE(panel->PlaceAt(-81, 100, &x, &y)) << "x + width = -1 lies off the left edge";
  EXPECT_TRUE(panel->PlaceAt(-80, 100, &x, &y)) << "x + width = 0 still counts";
  // On the right the limit lies a panel's width beyond the screen: 1024 + 80 = 1104 is the first x
  // refused.
  EXPECT_TRUE(panel->PlaceAt(1103, 100, &x, &y));
  EXPECT_FALSE(panel->PlaceAt(1104, 100, &x, &y));
  // The sum -90 + 10 = -80 is the last position that still counts on the left, so the same point
  // without the offset would be refused.
  panel->m_offset[0] = 10;
  EXPECT_TRUE(panel->PlaceAt(-90, 100, &x, &y)) << "the offset comes before the test";
  panel->AttachToObject(nullptr);
  panel->Update(0);
  EXPECT_EQ(panel->m_visible, 0) << "attached to nothing, hidden at every update";
  delete panel;
}

TEST_F(FloatingPanelTest, TheTextureTableLoadsEachNameOnceAndReusesAFailedEntry) {
  const int16_t solid = Hud()->LoadTexture("Solid.tga");
  ASSERT_EQ(solid, 0);
  cVorlTexture* first = Hud()->GetTexture(solid);
  EXPECT_EQ(Hud()->LoadTexture("Solid.tga"), solid);
  EXPECT_EQ(Hud()->GetTexture(solid), first) << "loaded once";
  // The path layer would find "solid.tga" as well; the table still counts it a name of its own.
  EXPECT_EQ(Hud()->LoadTexture("solid.tga"), 1);
  EXPECT_EQ(Hud()->LoadTexture("Missing.tga"), -1);
  // The failed name is not counted, so its place, index 2, is free for the next texture that
  // loads.
  EXPECT_EQ(Hud()->m_textureCount, 2);
  EXPECT_EQ(Hud()->LoadTexture("Half.tga"), 2) << "the next good name takes the failed entry";
  // Only a plain file name is accepted: a folder part with either slash, a drive prefix and an
  // empty name are each refused.
  for (const char* unsafe : {"../Solid.tga", "VQR/Solid.tga", "..\\Solid.tga", "C:Solid.tga", ""})
    EXPECT_EQ(Hud()->LoadTexture(unsafe), -1) << unsafe;
  EXPECT_EQ(Hud()->GetTexture(-1), nullptr);
  // Entries 0 to 2 are filled by now, so 3 is the first index past the end and gives null, as -1
  // does.
  EXPECT_EQ(Hud()->GetTexture(3), nullptr);
  EXPECT_EQ(cFloatingManager::TableTexture(2), Hud()->GetTexture(2)) << "the widgets' hook reads the same table";
}

TEST_F(FloatingPanelTest, TheTableHoldsFiveHundredTextures) {
  ASSERT_TRUE(WriteHudTexture(temp.Path(), "Tiny.tga", Tga(1, 1, 0xFF)));
  for (int i = 0; i < cFloatingManager::kMaxTextures; ++i) {
    const std::string name = "T" + std::to_string(i) + ".tga";
    // Hard links give 500 different names to one tiny file, which fills the table without writing
    // 500 textures.
    ASSERT_EQ(link((temp.Path() + "/Assets/VQR/Tiny.tga").c_str(), (temp.Path() + "/Assets/VQR/" + name).c_str()), 0);
  }
  // The links were made with a system call behind the path layer's back, so what it remembers of
  // the folder has to be dropped before the names are looked up.
  win32::ClearPathCache();
  for (int i = 0; i < cFloatingManager::kMaxTextures; ++i)
    ASSERT_EQ(Hud()->LoadTexture(("T" + std::to_string(i) + ".tga").c_str()), i);
  EXPECT_EQ(Hud()->LoadTexture("Solid.tga"), -1) << "the 501st name";
  EXPECT_EQ(Hud()->LoadTexture("T7.tga"), 7) << "names in the table are still found";
}

TEST_F(FloatingPanelTest, TheHigherPriorityIsAskedFirstAndDrawnLast) {
  // Made in the other order, so that the list's sort does the work.
  TestPanel* top = Panel("top", "Other.tga", 50, 50, 2000);
  TestPanel* low = Panel("low", "Solid.tga", 0, 0, 50);
  cFloatingButton* lowChild = ChildButton(low);
  EXPECT_EQ(Hud()->PanelAt(0), low);
  // The point lies in both panels: the lower one covers 0 to 100 and the upper one 50 to 150 on
  // each axis.
  EXPECT_TRUE(Hud()->OnMouse(90, 90, 0));
  EXPECT_EQ(g_Events, (std::vector<std::string>{"mouse top", "mouse low"}));
  EXPECT_EQ(top->m_mouseState, cFloatingObject::kStateHover);
  EXPECT_EQ(lowChild->m_mouseState, cFloatingObject::kStateIdle) << "the top panel took the mouse first";
  EXPECT_EQ(low->m_mouseState, cFloatingObject::kStateHover) << "covered, the lower panel still counts as hovered";
  EXPECT_EQ(DrawnTextures(), (std::vector<IDirect3DTexture9*>{Device("Solid.tga"), Device("Other.tga")}));

  // Re-prioritised, the order turns.
  low->SetPriority(3000);
  g_Events.clear();
  Hud()->OnMouse(90, 90, 0);
  EXPECT_EQ(g_Events.front(), "mouse low");
  EXPECT_EQ(lowChild->m_mouseState, cFloatingObject::kStateHover);
}

TEST_F(FloatingPanelTest, ATransparentTexelOrClickThroughLetsTheMouseToWhatLiesBelow) {
  TestPanel* low = Panel("low", "Solid.tga", 0, 0, 50);
  cFloatingButton* lowChild = ChildButton(low);
  TestPanel* top = Panel("top", "Half.tga", 0, 0, 100);
  // Left half of the top panel: transparent texels.
  EXPECT_TRUE(Hud()->OnMouse(20, 50, 0));
  EXPECT_EQ(top->m_mouseState, cFloatingObject::kStateIdle);
  EXPECT_EQ(lowChild->m_mouseState, cFloatingObject::kStateHover);
  // Right half: opaque.
  Hud()->OnMouse(80, 50, 0);
  EXPECT_EQ(top->m_mouseState, cFloatingObject::kStateHover);
  EXPECT_EQ(lowChild->m_mouseState, cFloatingObject::kStateIdle);
  // Click-through: only the panel's children take it.
  top->m_clickThrough = 1;
  Hud()->OnMouse(80, 50, 0);
  EXPECT_EQ(top->m_mouseState, cFloatingObject::kStateIdle);
  EXPECT_EQ(lowChild->m_mouseState, cFloatingObject::kStateHover);
  // Click-through exempts only the panel's own surface, so a child added to it still takes the
  // mouse from what lies below.
  cFloatingButton* topChild = ChildButton(top);
  Hud()->OnMouse(80, 50, 0);
  EXPECT_EQ(topChild->m_mouseState, cFloatingObject::kStateHover);
  EXPECT_EQ(lowChild->m_mouseState, cFloatingObject::kStateIdle);
  // A piece whose source reaches past its texture reads nothing there: transparent.
  top->m_clickThrough = 0;
  // This frees the button that topChild points to, so the pointer must not be used from here on.
  top->DeleteChildren();
  // The source starts at (8, 8) and spans 64 texels over 100 pixels. Position 90 maps to 8 + 57 =
  // 65, outside the 16-texel texture, while position 1 stays at texel 8.
  top->SetImage(Hud()->LoadTexture("Solid.tga"), 8, 8, 64, 64, kImageBase, 255, 0, 0, 100, 100);
  EXPECT_TRUE(top->IsTransparentAt(PackPosition(90, 90)));
  EXPECT_FALSE(top->IsTransparentAt(PackPosition(1, 1)));
}

TEST_F(FloatingPanelTest, APanelLeavingDuringTheMousePassSkipsNoOtherAndRepeatsNone) {
  // Priorities are 0, 10 and 20, so panel 2 is asked first and panel 0 last. The three rounds
  // remove the last, the middle and the first panel of the pass.
  for (const int leaving : {0, 1, 2}) {
    SCOPED_TRACE(leaving);
    TestPanel* panels[3];
    for (int i = 0; i < 3; ++i) panels[i] = Panel(std::to_string(i), "Solid.tga", 0, 0, static_cast<int16_t>(10 * i));
    panels[leaving]->m_leaveOnMouse = true;
    g_Events.clear();
    // The point is outside every panel, so none takes the mouse, yet each must be passed exactly
    // once.
    Hud()->OnMouse(500, 500, 0);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"mouse 2", "mouse 1", "mouse 0"}));
    EXPECT_EQ(Hud()->PanelCount(), 2);
    // The leaving panel has already deleted itself, so only the other two are freed here.
    for (int i = 0; i < 3; ++i)
      if (i != leaving) delete panels[i];
  }
}

TEST_F(FloatingPanelTest, WhileHiddenNothingIsDrawnUpdatedOrTakenAndTheTeardownClosesEveryPanel) {
  TestPanel* panel = Panel("a", "Solid.tga", 0, 0, 50);
  Panel("b", "Other.tga", 0, 0, 60);
  panel->Slide(PackPosition(0, 0), PackPosition(100, 0), 1000, nullptr);
  Hud()->m_hidden = true;
  EXPECT_TRUE(DrawnTextures().empty());
  // Halfway through the slide the panel would stand at 49, so an x still at 0 shows that the
  // hidden manager passed no update on.
  Hud()->Update(static_cast<uint32_t>(panel->m_slide.startTime) + 500);
  EXPECT_EQ(panel->X(), 0);
  // With the slide switched off, the hidden flag alone accounts for the refusal at (50, 50), a
  // point inside both panels.
  panel->m_slide.active = 0;
  EXPECT_FALSE(Hud()->OnMouse(50, 50, 0));
  EXPECT_TRUE(g_Events.empty());
  Hud()->m_hidden = false;
  EXPECT_EQ(DrawnTextures().size(), 2u);

  // Both panels are freed by this call through OnClose, so neither pointer may be used afterwards.
  // Panel b has the higher priority, stands last in the list and closes first.
  cFloatingManager::DestroyInstance();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"close b", "close a"})) << "the last panel first";
  // Asking for the instance again makes a new manager, whose texture count starts at 0.
  EXPECT_EQ(cFloatingManager::GetInstance()->m_textureCount, 0) << "the next game starts with an empty table";
}

// Draws a panel of its own in its draw pass, which the manager refuses.
class EagerPanel : public TestPanel {
public:
  using TestPanel::TestPanel;
  void DrawPanel(int32_t offset) override {
    // The constructor tries to register the new panel while the manager is walking its list. The
    // null check keeps it to one panel however often this one is drawn.
    if (!m_made) m_made = new TestPanel("late", 0, 0, 10, 10);
    TestPanel::DrawPanel(offset);
  }
  TestPanel* m_made = nullptr;
};

TEST_F(FloatingPanelTest, APanelMadeOrResortedDuringTheDrawPassIsRefused) {
  EagerPanel* eager = new EagerPanel("eager", 0, 0, 10, 10);
  eager->m_id = 7;
  Hud()->Draw();
  ASSERT_NE(eager->m_made, nullptr);
  EXPECT_EQ(eager->m_made->m_registered, 0);
  EXPECT_EQ(Hud()->PanelCount(), 1);
  // The lookup goes by the id set above, and an id that no registered panel has gives null.
  EXPECT_EQ(Hud()->FindObjectById(7), eager);
  EXPECT_EQ(Hud()->FindObjectById(8), nullptr);
  // The refused panel is not in the manager's list, so its teardown would not close it and the
  // test has to free it. The eager panel is registered and goes with the teardown.
  delete eager->m_made;
}

}  // namespace QM_FILE_LOCAL
