/*
 * Checks the dialog frame as a container, covering its size, place, input and draw order, together
 * with the pad and static widgets that live in it. Keys and ticks are offered to the children
 * first, and what they leave goes to the frame's handler, which is EventSink or a TestScreen.
 * Drawing is checked through the log of the fake graphics and, for real textures and glyphs,
 * through the quads recorded by the sprite batch. The screen size and the HUD hooks are globals,
 * so the tests that change them put them back before they end.
 */
#include "Framework/Widgets/cDialog.h"

#include "Framework/Core/cVorl.h"
#include "Framework/Widgets/ScreenWidgetTest.h"
#include "Framework/Widgets/cButton.h"
#include "Framework/Widgets/cPad.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Framework/Widgets/cStaticString.h"
#include "Framework/Widgets/cTextButton.h"
#include "tools/fontgen/FontGen.h"

namespace QM_FILE_LOCAL {

using namespace screen_test;

// The display mode is 1024 by 768 in these tests.
using DialogTest = WidgetTest;

// Differs from EventSink::Handler, so a second Attach that replaced the handler would show.
int16_t OtherHandler(WidgetEvent*) { return 0; }

TEST_F(DialogTest, ConstructionTakesTheBackgroundSizeUnlessGivenOne) {
  FakeGraphic background("bg", 640, 480);
  cDialog sized(&background, 0, 0);
  EXPECT_EQ(sized.m_Width, 640);
  EXPECT_EQ(sized.m_Height, 480);
  // The sides fall back separately: the width of 400 is kept while the height of -1 takes the
  // background's 480. Zero and negative sizes both count as not given.
  cDialog given(&background, 400, -1);
  EXPECT_EQ(given.m_Width, 400);
  EXPECT_EQ(given.m_Height, 480);
  cDialog plain;
  EXPECT_TRUE(plain.m_Input);
  // A frame takes input by default but has to ask for pointer moves through m_WantsMove.
  EXPECT_FALSE(plain.WantsMove());
  EXPECT_EQ(plain.m_Background, nullptr);
}

TEST_F(DialogTest, AttachCentresOnceAndDetachGivesUpTheFocus) {
  const struct {
    int32_t screenWidth, screenHeight;
    int16_t x, y;
  } cases[] = {// the layout is 1024x768 whatever the display mode, and the frame is centred in it
               {1024, 768, 312, 234},
               {800, 600, 312, 234},
               {1280, 1024, 312, 234},
               {1600, 1200, 312, 234}};
  // The expected corner is (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234 in every row, so using
  // the display mode in place of the layout would fail three of the four.
  for (const auto& c : cases) {
    g_ScreenWidth = c.screenWidth;
    g_ScreenHeight = c.screenHeight;
    // The cast chooses the graphic constructor; a bare nullptr would fit the one that takes a tag
    // as well.
    cDialog frame(static_cast<cGraphicAsset*>(nullptr), 400, 300);
    // The position -1, -1 asks for centring.
    frame.Attach(-1, -1, &EventSink::Handler);
    EXPECT_EQ(frame.m_X, c.x);
    EXPECT_EQ(frame.m_Y, c.y);
    EXPECT_EQ(m_Root->m_FirstChild, &frame);
    // The frame is a local variable, so it has to leave the root window before it goes out of
    // scope, or the root would keep a pointer to a dead child.
    frame.Detach();
  }
  // These globals outlive the test, and other tests count on this mode.
  g_ScreenWidth = 1024;
  g_ScreenHeight = 768;

  cDialog* frame = OpenFrame(10, 20, 400, 300);
  frame->Attach(50, 60, &OtherHandler);  // already attached: nothing changes
  EXPECT_EQ(frame->m_X, 10);
  EXPECT_EQ(frame->m_Handler, &EventSink::Handler);
  EXPECT_EQ(frame->m_Attached, 1);

  cWindow* child = new cWindow();
  frame->AddChild(child);
  // The focus is on a child, not on the frame, so Detach has to give it up for the windows below
  // the frame too.
  InputState::SetFocus(child);
  frame->Detach();
  EXPECT_EQ(InputState::GetFocus(), nullptr);
  EXPECT_EQ(m_Root->m_FirstChild, nullptr);
  EXPECT_EQ(frame->m_Parent, nullptr);
  // Detaching a frame that has no parent changes nothing and does not stop a later Attach. That
  // one centres the frame afresh, replacing its old place at 10, 20.
  frame->Detach();
  frame->Attach(-1, -1, &EventSink::Handler);
  EXPECT_EQ(frame->m_X, 312);
}

TEST_F(DialogTest, KeysAndTicksNoChildTookGoToTheScreen) {
  // Through a screen: a key a child button takes is its click; any other reaches the screen.
  TestScreen screen(true);
  cButton* button = new cButton(1, 0, 0, 10, 10, kNoGraphic, nullptr, nullptr, nullptr, nullptr, nullptr);
  button->m_HotKey = 'Q';
  screen.AddWidget(button);
  screen.Open(0, 0);
  // The test screen's reply to keys. The frame returns it unchanged: 1 for this F1, 0 for the
  // later F10.
  screen.keyAnswer = 1;
  EXPECT_EQ(screen.m_Frame->OnKey('Q'), 1);
  EXPECT_EQ(screen.clicks, std::vector<int32_t>{1});
  // The button's hot key was used up as a click, so the screen never saw it as a key.
  EXPECT_TRUE(screen.keys.empty());
  EXPECT_EQ(screen.m_Frame->OnKey(KEY_F1), 1);
  EXPECT_EQ(screen.keys, std::vector<int16_t>{KEY_F1});
  screen.keyAnswer = 0;
  EXPECT_EQ(screen.m_Frame->OnKey(KEY_F10), 0);

  // The events themselves.
  cDialog* frame = OpenFrame(0, 0, 400, 300);
  EXPECT_EQ(frame->OnKey(KEY_F1), 0);
  ASSERT_EQ(EventSink::Count(kEventKey), 1);
  // The key code travels in source, and a tick carries its number there too; value and position
  // are unused.
  EXPECT_EQ(EventSink::Events().back().source, KEY_F1);
  EXPECT_EQ(EventSink::Events().back().value, 0);
  EXPECT_EQ(EventSink::Events().back().x, -1);
  EXPECT_EQ(frame->OnTimer(1234), 0);
  EXPECT_EQ(EventSink::Events().back().kind, kEventTimer);
  EXPECT_EQ(EventSink::Events().back().source, 1234);

  // Without a handler of its own the frame reports nothing and sends nothing.
  cDialog* bare = new cDialog();
  // The parent has a handler but this frame has none of its own, and keys and ticks do not climb
  // to the parent's. Pointer events do, as the last check shows.
  frame->AddChild(bare);
  EventSink::Events().clear();
  EXPECT_EQ(bare->OnKey('Z'), 0);
  EXPECT_EQ(bare->OnTimer(5), 0);
  EXPECT_EQ(EventSink::Count(kEventKey) + EventSink::Count(kEventTimer), 0);
  // Its pointer event goes on up to the nearest handler, but it did not take it itself.
  EXPECT_EQ(bare->OnMove(1, 2), 0);
  EXPECT_EQ(EventSink::Count(kEventPointer), 1);
}

TEST_F(DialogTest, PointerMovesReachOnlyFramesThatWantThem) {
  for (bool wants : {true, false}) {
    cDialog* frame = OpenFrame(100, 100, 400, 300);
    frame->m_WantsMove = wants;
    RouteMove(150, 170);
    ASSERT_EQ(EventSink::Count(kEventPointer), wants ? 1 : 0);
    if (wants) {
      const WidgetEvent& e = EventSink::Events().back();
      EXPECT_EQ(e.source, 0);
      // Positions are relative to the frame: 150 - 100 = 50 and 170 - 100 = 70.
      EXPECT_EQ(e.x, 50);
      EXPECT_EQ(e.y, 70);
    }
    TearDown();
    SetUp();
  }
}

// A widget that asks to be drawn over its siblings while it is drawn.
class OverlayWindow : public DrawnWindow {
public:
  using DrawnWindow::DrawnWindow;
  // Draws itself in its turn and then asks the parent for a second draw. That second draw runs
  // this method again and so registers again; the frame has to end the pass after one extra draw
  // and leave its overlay list empty.
  int16_t Draw() override {
    DrawnWindow::Draw();
    if (m_Parent) m_Parent->AddOverlay(this);
    return 0;
  }
};

TEST_F(DialogTest, DrawsBackgroundThenChildrenOldestFirstThenOverlays) {
  FakeGraphic background("background", 400, 300);
  cDialog* frame = new cDialog(&background, 0, 0);
  frame->Attach(-1, -1, &EventSink::Handler);
  m_Frames.push_back(frame);

  cWindow* old = new DrawnWindow("old");
  old->SetPos(10, 20);
  old->SetSize(30, 40);
  frame->AddChild(old);
  cWindow* list = new OverlayWindow("list");
  list->SetPos(50, 60);
  frame->AddChild(list);
  cWindow* holder = new DrawnWindow("holder");
  frame->AddChild(holder);
  cWindow* grandchild = new DrawnWindow("grandchild");
  // The grandchild is missing from the expected calls: the frame draws its direct children, and
  // the holder does not draw its own child.
  holder->AddChild(grandchild);
  FakeGraphic hiddenPicture("hidden");
  cWindow* hidden = new cStaticIcon(0, 0, 5, 5, &hiddenPicture);
  hidden->m_Visible = false;
  frame->AddChild(hidden);
  cWindow* newest = new DrawnWindow("newest");
  frame->AddChild(newest);

  RootWindow::Draw();
  // Children are offset from the centred frame at 312, 234, so "old" at 10, 20 is drawn at 322,
  // 254. "list" appears twice, once in its turn and once after "newest", which puts it on top.
  const std::vector<DrawCall> expected = {
      {"background", 312, 234, 0, 400, 300}, {"old", 322, 254, 0, 30, 40},  {"list", 362, 294, 0, 0, 0},
      {"holder", 312, 234, 0, 0, 0},         {"newest", 312, 234, 0, 0, 0}, {"list", 362, 294, 0, 0, 0},
  };
  EXPECT_EQ(DrawLog(), expected);
  // Overlays last for one draw; a widget left here would be drawn on top in the next one without
  // having asked.
  EXPECT_TRUE(frame->m_Overlays.empty());

  // A second frame draws again the same way, and nothing while hidden.
  DrawLog().clear();
  frame->m_Visible = false;
  RootWindow::Draw();
  EXPECT_TRUE(DrawLog().empty());
}

struct PadCase {
  const char* name;
  // Lambdas without captures convert to this pointer type, so each row can call its own handler of
  // the pad.
  int16_t (*act)(cPad*);
  int32_t action;
  // 2 after a button goes down, 0 after the other actions in the table.
  int16_t stateAfter;
  // Whether the pad holds the pointer capture afterwards, which is so for the three down actions.
  bool captured;
};

TEST_F(DialogTest, PadReportsEveryMouseAction) {
  // Two mappings are easy to miss: a wheel delta of 0 counts as down, since up needs a positive
  // one, and left and right drags share one action code.
  const PadCase cases[] = {
      {"left down", [](cPad* p) { return p->OnLDown(3, 4); }, kPadLeftDown, 2, true},
      {"left up", [](cPad* p) { return p->OnLUp(3, 4); }, kPadLeftUp, 0, false},
      {"right down", [](cPad* p) { return p->OnRDown(3, 4); }, kPadRightDown, 2, true},
      {"right up", [](cPad* p) { return p->OnRUp(3, 4); }, kPadRightUp, 0, false},
      {"middle down", [](cPad* p) { return p->OnMDown(3, 4); }, kPadMiddleDown, 2, true},
      {"middle up", [](cPad* p) { return p->OnMUp(3, 4); }, kPadMiddleUp, 0, false},
      {"wheel -120", [](cPad* p) { return p->OnWheel(3, 4, -120); }, kPadWheelDown, 0, false},
      {"wheel 0", [](cPad* p) { return p->OnWheel(3, 4, 0); }, kPadWheelDown, 0, false},
      {"wheel +120", [](cPad* p) { return p->OnWheel(3, 4, 120); }, kPadWheelUp, 0, false},
      {"move", [](cPad* p) { return p->OnMove(3, 4); }, kPadMove, 0, false},
      {"left drag", [](cPad* p) { return p->OnLDrag(3, 4); }, kPadDrag, 0, false},
      {"right drag", [](cPad* p) { return p->OnRDrag(3, 4); }, kPadDrag, 0, false},
      {"double click", [](cPad* p) { return p->OnLDbl(3, 4); }, kPadDouble, 0, false},
  };
  cDialog* frame = OpenFrame(0, 0, 400, 300);
  cPad* pad = new cPad(21, 10, 10, 100, 100);
  frame->AddChild(pad);
  EXPECT_TRUE(pad->WantsMove());
  for (const PadCase& c : cases) {
    EventSink::Events().clear();
    // The down rows leave the capture and state 2 behind; resetting both keeps a row independent
    // of the one before it.
    InputState::SetCapture(nullptr);
    pad->m_State = 0;
    EXPECT_EQ(c.act(pad), 0) << c.name;
    ASSERT_EQ(EventSink::Events().size(), 1u) << c.name;
    const WidgetEvent& e = EventSink::Events()[0];
    EXPECT_EQ(e.kind, kEventPad) << c.name;
    EXPECT_EQ(e.source, 21) << c.name;
    EXPECT_EQ(e.value, c.action) << c.name;
    // The handler's coordinates go into the event as they are.
    EXPECT_EQ(e.x, 3) << c.name;
    EXPECT_EQ(e.y, 4) << c.name;
    EXPECT_EQ(pad->m_State, c.stateAfter) << c.name;
    EXPECT_EQ(InputState::GetCapture() == pad, c.captured) << c.name;
  }

  // While a button is down the pad reports no plain moves; hover changes no state.
  EventSink::Events().clear();
  // State 2 is what a press leaves behind. Motion is then reported by the drag handlers, so a
  // plain move stays silent.
  pad->m_State = 2;
  pad->OnMove(1, 1);
  EXPECT_TRUE(EventSink::Events().empty());
  pad->m_State = 0;
  EXPECT_EQ(pad->OnHover(true), 0);
  ASSERT_EQ(EventSink::Count(kEventHover), 1);
  EXPECT_EQ(EventSink::Events().back().value, 1);
  // In state 3 hovering is silent as well: the count stays at the one event from before.
  pad->m_State = 3;
  pad->OnHover(false);
  EXPECT_EQ(EventSink::Count(kEventHover), 1);
  EXPECT_EQ(pad->m_State, 3);
}

TEST_F(DialogTest, PadThroughTheRouters) {
  cDialog* frame = OpenFrame(100, 100, 400, 300);
  cPad* pad = new cPad(5, 10, 10, 100, 100);
  frame->AddChild(pad);
  RouteMove(120, 130);                   // move: the pad wants it
  EXPECT_TRUE(RouteLeftDown(120, 130));  // down: the pad takes the pointer
  RouteMove(400, 400);                   // drag, even outside
  RouteLeftUp(400, 400);                 // up
  // Other kinds of event may land in the same sink, so the list keeps the pad's own actions, in
  // order.
  std::vector<int32_t> actions;
  for (const WidgetEvent& e : EventSink::Events())
    if (e.kind == kEventPad) actions.push_back(e.value);
  EXPECT_EQ(actions, (std::vector<int32_t>{kPadMove, kPadLeftDown, kPadDrag, kPadLeftUp}));
  EXPECT_EQ(InputState::GetCapture(), nullptr);
}

TEST_F(DialogTest, StaticIconAndStringDrawAtTheirAbsolutePlace) {
  cDialog* frame = OpenFrame(100, 50, 400, 300);
  FakeGraphic picture("picture");
  cStaticIcon* icon = new cStaticIcon(10, 20, 64, 32, &picture);
  frame->AddChild(icon);
  cStaticIcon* empty = new cStaticIcon(0, 0, 8, 8, static_cast<cGraphicAsset*>(nullptr));
  // An image naming an empty or impossible entry of the HUD table is passed over.
  empty->SetFloatingImage({7, 0, 0, 8, 8, 255, 255, 255, 128, 0, 0, 8, 8});
  empty->AddFloatingImage({-3, 0, 0, 8, 8, 255, 255, 255, 255, 0, 0, 8, 8});
  empty->AddFloatingImage({600, 0, 0, 8, 8, 255, 255, 255, 255, 0, 0, 8, 8});
  frame->AddChild(empty);
  // Unusable indexes are stored like the rest and skipped when the icon draws.
  EXPECT_EQ(empty->m_Images.size(), 3u);
  // SetFloatingImage replaces the whole list, here three images by one, where AddFloatingImage
  // appends.
  empty->SetFloatingImage({1, 0, 0, 8, 8, 255, 255, 255, 255, 0, 0, 8, 8});
  EXPECT_EQ(empty->m_Images.size(), 1u);

  TestFont font;
  cStaticString* label = new cStaticString(30, 40, 200, 20, &font, "Hello", kJustifyCenter);
  label->m_TextXOffset = 3;
  label->m_TextYOffset = -2;
  label->SetColor(10, 20, 30);
  frame->AddChild(label);
  cStaticString* fontless = new cStaticString(0, 0, 10, 10, static_cast<cAssetFont*>(nullptr), "x", 0);
  frame->AddChild(fontless);

  frame->Draw();
  // The icon's place is 100 + 10 and 50 + 20. The icon without a picture logs nothing.
  EXPECT_EQ(DrawLog(), (std::vector<DrawCall>{{"picture", 110, 70, 0, 64, 32}}));
  // Drawn out by the frame: the queue is empty again and the glyphs went to the sprite batch.
  EXPECT_EQ(cFontSystem::GetInstance()->GetQueueCount(), 0);
  // Five also shows that the label without a font and the icon with unusable images added no
  // quads.
  EXPECT_EQ(sprite->draws.size(), 5u);  // one quad per glyph of "Hello"

  sprite->draws.clear();
  // Drawn directly and not through the frame, the label leaves its request in the queue, where it
  // can be read.
  label->Draw();
  const std::vector<TextDrawRequest> queued = QueuedText();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_STREQ(queued[0].text, "Hello");
  // The label starts at 100 + 30 = 130; the offset of 3 and half the width of 200 lead to the
  // middle, and half the text width is taken off.
  EXPECT_EQ(queued[0].x, 130 + 3 + 200 / 2 - font.m_Font->GetTextWidth("Hello") / 2);
  // The top is 50 + 40 = 90, moved by the offset of -2. The text is centred across but not down:
  // the height of 20 plays no part.
  EXPECT_EQ(queued[0].y, 90 - 2);
  EXPECT_EQ(queued[0].alpha, 255);
  EXPECT_EQ(queued[0].red, 10);
  EXPECT_EQ(queued[0].green, 20);
  EXPECT_EQ(queued[0].blue, 30);
}

// The HUD's texture table as the widgets reach it: one entry, at index 3.
cVorlTexture* g_hudTexture3 = nullptr;
// Returns null for an index other than 3, which is how an empty table entry looks to a widget.
cVorlTexture* HudTextureDouble(int16_t index) { return index == 3 ? g_hudTexture3 : nullptr; }

TEST_F(DialogTest, StaticIconImagesComeFromTheHudTextures) {
  cVorlTexture texture;
  texture.Create(64, 64, 1, false, 0, true);
  g_hudTexture3 = &texture;
  g_VorlHudHooks.texture = &HudTextureDouble;
  cDialog* frame = OpenFrame(100, 50, 400, 300);
  cStaticIcon* icon = new cStaticIcon(10, 20, 64, 32, kNoGraphic);
  frame->AddChild(icon);
  // A record holds the texture index, the source x, y, width and height, then red, green, blue and
  // alpha, and last the offset in the icon and the drawn size.
  icon->SetFloatingImage({3, 8, 4, 16, 12, 255, 255, 255, 255, 5, 6, 32, 24});
  icon->AddFloatingImage({3, 0, 0, 16, 16, 255, 255, 255, 128, 0, 0, 16, 16});
  icon->AddFloatingImage({4, 0, 0, 16, 16, 255, 255, 255, 255, 0, 0, 16, 16});  // empty entry
  icon->AddFloatingImage({3, 0, 0, 8, 8, 10, 20, 30, 255, 1, 1, 8, 8});

  icon->Draw();
  EXPECT_TRUE(texture.IsCreated());  // created on first use
  const std::vector<SpriteDraw>& d = sprite->draws;
  // Four images but three draws: index 4 has no texture and is skipped without stopping the image
  // after it.
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(d[0].source.left, 8);
  EXPECT_EQ(d[0].Width(), 16);
  // The frame's 100, the icon's 10 and the image's offset of 5; down the screen it is 50 + 20 + 6
  // = 76.
  EXPECT_NEAR(d[0].At(0, 0).x, 115.0f, 1e-3);
  EXPECT_NEAR(d[0].At(0, 0).y, 76.0f, 1e-3);
  EXPECT_NEAR(d[0].At(16, 12).x, 115.0f + 32, 1e-3);  // stretched to the record's size
  // The alpha of 128 is the top byte, 0x80. In the last image 10, 20, 30 become 0A, 14, 1E below
  // an alpha of FF.
  EXPECT_EQ(d[1].colour, 0x80FFFFFFu);
  EXPECT_NEAR(d[1].At(0, 0).x, 110.0f, 1e-3);
  EXPECT_EQ(d[2].colour, 0xFF0A141Eu);
  // The hooks are global and the texture is local, so the hook and the pointer are cleared before
  // the texture goes away.
  g_VorlHudHooks = VorlHudHooks();
  g_hudTexture3 = nullptr;
  texture.Release();
}

// A screen built from asset names over the null device: the frame's background, a button that
// takes its graphic's size and its caption.
TEST_F(DialogTest, FrameDrawsItsPiecesThroughTheSpriteBatch) {
  cVorlAssetSystem::Open();
  WriteFile(temp / "Sheet.tga", fontgen::tga_image(64, 32, std::vector<uint8_t>(64 * 32 * 4, 0xFF)));
  WriteText(temp / "Assets.xml",
            "<Assets>\n<Bitmap tag=\"sheet\">" + temp.Path() +
                "\\Sheet.tga</Bitmap>\n"
                "<BitmapImage tag=\"frame_bg\" bitmap=\"sheet\" width=\"64\" height=\"32\" destwidth=\"400\" "
                "destheight=\"300\"/>\n"
                "<BitmapImage tag=\"button_up\" bitmap=\"sheet\" x=\"8\" width=\"16\" height=\"8\" destwidth=\"100\" "
                "destheight=\"30\"/>\n"
                "<Font tag=\"font_small\" index=\"0\"/>\n</Assets>\n");
  // The library has to be loaded and resolved before the frame is built, because the constructors
  // look up their tags at once.
  ASSERT_TRUE(cVorlAssetSystem::AddLibrary((temp / "Assets.xml").c_str()));
  ASSERT_TRUE(cVorlAssetSystem::Resolve());

  cDialog* frame = new cDialog("frame_bg", 0, 0);
  m_Frames.push_back(frame);
  // With 0, 0 given, the size comes from destwidth and destheight, not from the 64 by 32 source.
  EXPECT_EQ(frame->m_Width, 400);
  EXPECT_EQ(frame->m_Height, 300);
  frame->Attach(-1, -1, &EventSink::Handler);
  // The tags after the caption's font are the graphics for active, highlight, pressed and grayed;
  // a null or unusable one leaves its slot empty.
  cTextButton* button = new cTextButton(1, 10, 20, 0, 0, "OK", "font_small", "button_up", "missing", nullptr,
                                        "font_small", nullptr, nullptr);
  frame->AddChild(button);
  EXPECT_EQ(button->m_Width, 100);
  EXPECT_EQ(button->m_Height, 30);
  EXPECT_EQ(button->m_Graphics[kButtonHighlight], nullptr);  // unknown tag
  EXPECT_EQ(button->m_Graphics[kButtonGrayed], nullptr);     // a font is no graphic
  ASSERT_NE(button->m_Font, nullptr);

  // A running total, so the test compares the difference. It is read again after the sprite batch
  // and the scene have ended, which includes quads held back until then.
  const uint64_t before = Triangles();
  device->BeginScene();
  sprite->Begin(0);
  RootWindow::Draw();
  sprite->End();
  device->EndScene();

  const std::vector<SpriteDraw>& d = sprite->draws;
  ASSERT_EQ(d.size(), 4u);  // background, button, then the caption's two glyphs from the text queue
  EXPECT_NEAR(d[0].At(0, 0).x, 312.0f, 1e-3);
  EXPECT_NEAR(d[0].At(0, 0).y, 234.0f, 1e-3);
  // The source corner 64, 32 lands at 312 + 400 and 234 + 300, which proves the stretch to the
  // drawn size.
  EXPECT_NEAR(d[0].At(64, 32).x, 712.0f, 1e-3);
  EXPECT_NEAR(d[0].At(64, 32).y, 534.0f, 1e-3);
  EXPECT_EQ(d[1].source.left, 8);
  // The frame's corner plus 10, 20; the far corner is 100 by 30 further on, at 422, 284.
  EXPECT_NEAR(d[1].At(0, 0).x, 322.0f, 1e-3);
  EXPECT_NEAR(d[1].At(0, 0).y, 254.0f, 1e-3);
  EXPECT_NEAR(d[1].At(16, 8).x, 422.0f, 1e-3);
  EXPECT_NEAR(d[1].At(16, 8).y, 284.0f, 1e-3);
  // Frame and button are cut from the same sheet, so they share a texture, while the glyphs come
  // from another.
  EXPECT_EQ(d[0].texture, d[1].texture);
  EXPECT_NE(d[2].texture, d[0].texture);
  EXPECT_EQ(cFontSystem::GetInstance()->GetQueueCount(), 0);
  // A quad takes two triangles, so four draws need at least eight.
  EXPECT_GE(Triangles() - before, 2u * d.size());
}

}  // namespace QM_FILE_LOCAL
