/*
 * Loads the XML file that a menu names and fills the menu from it in one pass. Build first
 * collects the shared asset tags under Menu/Assets into a Declarations list, then copies the
 * frame's own attributes, then walks the children of Menu and hands each to the builder that
 * kBuilders pairs with its element name. Builders read attributes through a Reader and resolve
 * graphic and sound names through Declarations, whose tag pointers last no longer than that list,
 * which is local to Build. Child order matters: a list box can link only to a scroll bar that the
 * menu already holds.
 */
#include "Framework/Core/ScreenFactory.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Framework/Base/cXMLFile.h"
#include "Framework/Core/cVorlMenu.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"
#include "Framework/Widgets/cButton.h"
#include "Framework/Widgets/cCheckBox.h"
#include "Framework/Widgets/cDropList.h"
#include "Framework/Widgets/cEditor.h"
#include "Framework/Widgets/cHorizontalScrollbar.h"
#include "Framework/Widgets/cIconButton.h"
#include "Framework/Widgets/cListBox.h"
#include "Framework/Widgets/cPad.h"
#include "Framework/Widgets/cRadioButton.h"
#include "Framework/Widgets/cStaticIcon.h"
#include "Framework/Widgets/cStaticString.h"
#include "Framework/Widgets/cTextButton.h"
#include "Framework/Widgets/cUserDrawListBox.h"
#include "Framework/Widgets/cVerticalScrollbar.h"
#include "Platform/win32/CRuntime.h"

namespace {

// Text format bits.
enum : uint32_t {
  // Each alignment group has its own mask: kFormatHorizontal is 1 | 2 | 4 = 7 and kFormatVertical
  // is 8 | 0x10 | 0x20 = 0x38, so one group can be cleared without touching the other.
  kFormatLeft = 1,
  kFormatRight = 2,
  kFormatCentre = 4,
  kFormatHorizontal = 7,
  kFormatTop = 8,
  kFormatMiddle = 0x10,
  kFormatBottom = 0x20,
  kFormatVertical = 0x38,
  kFormatEllipsis = 0x40,
  kFormatSingleLine = 0x800,
};

// These values index the three tables below, so their order must match the rows of each table.
enum DeclarationKind { kDeclButton = 0, kDeclSound = 1, kDeclScroll = 2, kDeclDrop = 3, kDeclKinds = 4 };

const char* const kDeclarationElements[kDeclKinds] = {"Button", "Sound", "Scroll", "Drop"};
const int kMemberCounts[kDeclKinds] = {4, 2, 8, 4};
// The place in a row becomes the index into Declaration::members, and builders use it as a plain
// number, such as look[3] for "grayed". Short rows end in null pointers, which kMemberCounts keeps
// from being used as attribute names.
const char* const kMemberNames[kDeclKinds][8] = {
    {"active", "highlight", "pressed", "grayed"},
    {"pressed", "released"},
    {"background", "thumb", "inc_active", "inc_pressed", "inc_grayed", "dec_active", "dec_pressed", "dec_grayed"},
    {"top", "bottom", "center", "center_hi"},
};
// Positions in the "Scroll" row above; a change to either order has to be made in both.
enum { kScrollBackground, kScrollThumb, kIncActive, kIncPressed, kIncGrayed, kDecActive, kDecPressed, kDecGrayed };

// A named set of asset tags that widgets of the description share. Names and tags are kept
// whole, however long.
struct Declaration {
  std::string name;
  int32_t kind;
  std::string members[8];
  // Tells a missing attribute from one given as empty text, since both leave an empty string in
  // members.
  bool present[8];
};

// A view of one XML element. It owns nothing, so the document and the element must outlive it.
class Reader {
public:
  Reader(cXMLFile& xml, XmlElement* element) : m_Xml(xml), m_Element(element) {}

  bool Has(const char* name) const { return m_Xml.HasAttribute(m_Element, name); }
  const char* Text(const char* name) const { return m_Xml.GetAttribute(m_Element, name); }
  // Narrows to 16 bits, so a number beyond that range wraps: 40000 becomes -25536.
  int16_t Int(const char* name) const { return static_cast<int16_t>(m_Xml.GetAttributeInt(m_Element, name)); }
  // Words of the description compared without regard to case.
  bool Is(const char* name, const char* word) const {
    // A missing attribute compares as false, so callers may test for a word without calling Has
    // first.
    const char* text = Text(name);
    return text && _stricmp(text, word) == 0;
  }
  // The text library's text for a tag (the tag itself when the library lacks it).
  const char* Caption(const char* name) const {
    // A missing attribute gives an empty string without asking the library.
    const char* tag = Text(name);
    return tag ? cTextLibrary::GetInstance()->GetText(tag) : "";
  }

private:
  cXMLFile& m_Xml;
  XmlElement* m_Element;
};

class Declarations {
public:
  void Read(cXMLFile& xml, XmlElement* assets) {
    for (int kind = 0; kind < kDeclKinds; ++kind) {
      // NextChildNamed takes no argument, so the document itself keeps the place in this walk. The
      // body reads attributes only and starts no other walk on the same document.
      for (XmlElement* e = xml.FirstChildNamed(assets, kDeclarationElements[kind]); e; e = xml.NextChildNamed()) {
        Declaration d;
        d.kind = kind;
        const char* name = xml.GetAttribute(e, "name");
        d.name = name ? name : "";
        for (int m = 0; m < 8; ++m) {
          const char* tag = m < kMemberCounts[kind] ? xml.GetAttribute(e, kMemberNames[kind][m]) : nullptr;
          d.present[m] = tag != nullptr;
          d.members[m] = tag ? tag : "";
        }
        m_List.push_back(d);
      }
    }
  }

  // The tags of a declaration by name, exact and case-sensitive; the later of two of one
  // name wins. Members of a missing declaration, or absent from it, are null.
  void Tags(const char* name, int count, const char* tags[8]) const {
    // Clears all eight slots whatever the count, so a caller can read every slot even after a null
    // or unknown name.
    for (int m = 0; m < 8; ++m) tags[m] = nullptr;
    if (!name) return;
    // Kinds share one set of names, because only the name is compared. Read appends kind by kind,
    // so "later" means a later kind first and a later place in the file second: a Sound is found
    // before a Button of the same name.
    for (auto d = m_List.rbegin(); d != m_List.rend(); ++d) {
      if (d->name != name) continue;
      // These pointers lead into the stored strings and hold until m_List changes or is destroyed,
      // so no Read may come between this call and their last use.
      for (int m = 0; m < count && m < 8; ++m) tags[m] = d->present[m] ? d->members[m].c_str() : nullptr;
      return;
    }
  }

private:
  std::vector<Declaration> m_List;
};

// Zero stands for a missing or unknown word; no real choice is zero, so callers can tell the two
// apart.
uint32_t HorizontalBits(const Reader& r) {
  if (r.Is("justify", "left")) return kFormatLeft;
  if (r.Is("justify", "center")) return kFormatCentre;
  if (r.Is("justify", "right")) return kFormatRight;
  return 0;
}

uint32_t VerticalBits(const Reader& r) {
  if (r.Is("vjustify", "top")) return kFormatTop;
  if (r.Is("vjustify", "center")) return kFormatMiddle;
  if (r.Is("vjustify", "bottom")) return kFormatBottom;
  return 0;
}

// Links a list box with the scroll bar its description names, when that scroll bar was
// built before it. A name that belongs to a widget of another kind links nothing.
void LinkScrollbar(cVorlMenu* menu, const Reader& r, cListBox* list) {
  const char* name = r.Text("scrollbar");
  if (!name) return;
  // The cast also gives null when no widget was found, so one test covers both cases.
  cScrollbar* bar = dynamic_cast<cScrollbar*>(menu->FindWidget(name));
  if (!bar) return;
  list->AttachScrollbar(bar);
  bar->SetOwnerList(list);
}

// "graphic" names a button's four looks (normal, highlighted, pressed, greyed), "sound" its two
// sounds.
struct ButtonTags {
  ButtonTags(const Reader& r, const Declarations& declarations) {
    // Tags nulls the slots past the count, so look[4] to look[7] and sound[2] to sound[7] are null
    // here.
    declarations.Tags(r.Text("graphic"), 4, look);
    declarations.Tags(r.Text("sound"), 2, sound);
  }
  const char* look[8];
  const char* sound[8];
};

// A widget that answers a key takes it from "key".
template <class W>
W* WithHotKey(W* w, const Reader& r) {
  // Null passes straight through, which lets the builders wrap a nothrow allocation without
  // testing it first.
  if (w) w->m_HotKey = r.Int("key");
  return w;
}

// One builder per element of a screen description; each reads the attributes its widget
// takes and returns null when the widget cannot be made.
typedef cWindow* (*WidgetBuilder)(cVorlMenu* menu, const Reader& r, const Declarations& declarations);

// Text is single-line unless "multiline" is "on", since a missing attribute fails the test. For
// example, justify="center" with ellipsis="on" and no "multiline" gives 0x800 | 4 | 0x40 = 0x844.
cWindow* BuildString(cVorlMenu*, const Reader& r, const Declarations&) {
  uint32_t format = 0;
  if (!r.Is("multiline", "on")) format |= kFormatSingleLine;
  format |= HorizontalBits(r);
  if (r.Has("ellipsis") && r.Is("ellipsis", "on")) format |= kFormatEllipsis;
  if (r.Has("vjustify")) format |= VerticalBits(r);
  auto* w = new (std::nothrow)
      cStaticString(r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"), r.Text("font"), r.Caption("text"), format);
  if (!w) return nullptr;
  // The offsets are written only when given, so otherwise the value set by the constructor stands.
  if (r.Has("textoffy")) w->m_TextYOffset = r.Int("textoffy");
  if (r.Has("textoffx")) w->m_TextXOffset = r.Int("textoffx");
  return w;
}

cWindow* BuildIcon(cVorlMenu*, const Reader& r, const Declarations&) {
  return new (std::nothrow) cStaticIcon(r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"), r.Text("graphic"));
}

// A look or sound without a tag reaches the widget as a null pointer; the button is still built.
cWindow* BuildButton(cVorlMenu*, const Reader& r, const Declarations& declarations) {
  const ButtonTags t(r, declarations);
  return WithHotKey(new (std::nothrow) cButton(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"),
                                               t.look[0], t.look[1], t.look[2], t.look[3], t.sound[0], t.sound[1]),
                    r);
}

cWindow* BuildTextButton(cVorlMenu*, const Reader& r, const Declarations& declarations) {
  const ButtonTags t(r, declarations);
  auto* w = WithHotKey(new (std::nothrow) cTextButton(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"),
                                                      r.Int("height"), r.Caption("text"), r.Text("font"), t.look[0],
                                                      t.look[1], t.look[2], t.look[3], t.sound[0], t.sound[1]),
                       r);
  if (!w) return nullptr;
  if (r.Has("textoffy")) w->m_TextYOffset = r.Int("textoffy");
  if (r.Has("textoffx")) w->m_TextXOffset = r.Int("textoffx");
  if (r.Has("justify")) {
    const uint32_t bits = HorizontalBits(r);
    // Replaces one alignment group and keeps the other bits: a format of 0x14 (centre, middle)
    // with justify="left" becomes 0x10 | 1 = 0x11. An unknown word gives zero bits and changes
    // nothing.
    if (bits) w->m_TextFormat = (w->m_TextFormat & ~kFormatHorizontal) | bits;
  }
  if (r.Has("vjustify")) {
    const uint32_t bits = VerticalBits(r);
    if (bits) w->m_TextFormat = (w->m_TextFormat & ~kFormatVertical) | bits;
  }
  return w;
}

cWindow* BuildIconButton(cVorlMenu*, const Reader& r, const Declarations& declarations) {
  const ButtonTags t(r, declarations);
  return WithHotKey(new (std::nothrow) cIconButton(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"),
                                                   r.Text("icon"), r.Int("iconx"), r.Int("icony"), r.Int("iconwidth"),
                                                   r.Int("iconheight"), t.look[0], t.look[1], t.look[2], t.look[3],
                                                   t.sound[0], t.sound[1]),
                    r);
}

// "graphic_off" draws the box unchecked, "graphic_on" checked.
struct BoxTags {
  BoxTags(const Reader& r, const Declarations& declarations) {
    declarations.Tags(r.Text("graphic_on"), 4, on);
    declarations.Tags(r.Text("graphic_off"), 4, off);
    declarations.Tags(r.Text("sound"), 2, sound);
  }
  const char* on[8];
  const char* off[8];
  const char* sound[8];
};

// The constructor takes the four unchecked looks before the four checked ones, the reverse of the
// order in BoxTags. All of them are plain string pointers, so the compiler would not notice a
// swap.
cWindow* BuildCheckbox(cVorlMenu*, const Reader& r, const Declarations& declarations) {
  const BoxTags t(r, declarations);
  return WithHotKey(new (std::nothrow)
                        cCheckBox(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"),
                                  r.Int("buttonwidth"), r.Caption("text"), r.Text("font"), t.off[0], t.off[1], t.off[2],
                                  t.off[3], t.on[0], t.on[1], t.on[2], t.on[3], t.sound[0], t.sound[1]),
                    r);
}

cWindow* BuildRadioButton(cVorlMenu*, const Reader& r, const Declarations& declarations) {
  const BoxTags t(r, declarations);
  return WithHotKey(new (std::nothrow) cRadioButton(
                        r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"), r.Int("buttonwidth"),
                        r.Int("group"), r.Caption("text"), r.Text("font"), t.off[0], t.off[1], t.off[2], t.off[3],
                        t.on[0], t.on[1], t.on[2], t.on[3], t.sound[0], t.sound[1]),
                    r);
}

cWindow* BuildEditor(cVorlMenu*, const Reader& r, const Declarations&) {
  auto* w = new (std::nothrow)
      cEditor(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"), r.Int("caretwidth"),
              r.Int("caretheight"), r.Text("font"), r.Text("graphic"), r.Text("graphic_caret"), r.Int("text_xoffset"));
  if (!w) return nullptr;
  w->SetMaxChars(r.Int("maxchars"));
  w->m_TextYOffset = r.Int("text_yoffset");
  return w;
}

cWindow* BuildPad(cVorlMenu*, const Reader& r, const Declarations&) {
  return new (std::nothrow) cPad(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"));
}

// "keys" brings both the page keys and Home and End; "arrows" the arrow keys.
template <typename Scrollbar>
cWindow* BuildScrollbar(cVorlMenu*, const Reader& r, const Declarations& declarations) {
  // The constructor wants the dec looks before the inc looks, while the declaration lists inc
  // first, so the tags are picked by named index rather than passed in row order.
  const char* g[8];
  declarations.Tags(r.Text("graphic"), 8, g);
  const bool keys = r.Is("keys", "on");
  const bool arrows = r.Is("arrows", "on");
  return new (std::nothrow)
      Scrollbar(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"), r.Int("buttonsize"), r.Int("min"),
                r.Int("max"), r.Int("page"), arrows, keys, keys, g[kScrollBackground], g[kScrollThumb], g[kDecActive],
                g[kDecPressed], g[kDecGrayed], g[kIncActive], g[kIncPressed], g[kIncGrayed]);
}

cWindow* BuildListbox(cVorlMenu* menu, const Reader& r, const Declarations&) {
  auto* w =
      new (std::nothrow) cListBox(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"), r.Int("edge"),
                                  r.Int("lineheight"), r.Text("font"), r.Text("font_hi"), r.Text("graphic"));
  if (!w) return nullptr;
  // Needs a finished list, because the link stores pointers in both the list and the scroll bar.
  LinkScrollbar(menu, r, w);
  if (r.Has("maxLineLength")) w->SetLineWidth(r.Int("maxLineLength"));
  return w;
}

cWindow* BuildUserDrawListbox(cVorlMenu* menu, const Reader& r, const Declarations&) {
  auto* w = new (std::nothrow) cUserDrawListBox(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"),
                                                r.Int("edge"), r.Int("lineheight"), r.Text("graphic"));
  if (!w) return nullptr;
  LinkScrollbar(menu, r, w);
  return w;
}

cWindow* BuildDroplist(cVorlMenu*, const Reader& r, const Declarations& declarations) {
  // Only the first four slots of each array can hold tags. The arrays themselves live on this
  // stack frame and are gone once the builder returns.
  const char* box[8];
  const char* list[8];
  declarations.Tags(r.Text("graphic"), 4, box);
  declarations.Tags(r.Text("drop"), 4, list);
  return new (std::nothrow) cDropList(r.Int("id"), r.Int("x"), r.Int("y"), r.Int("width"), r.Int("height"),
                                      r.Int("leftedge"), r.Int("topedge"), r.Int("topheight"), r.Int("lineheight"),
                                      r.Text("font"), r.Text("font_hi"), box, list);
}

// Element names are matched exactly, with their case; an element not named here builds nothing.
const struct {
  const char* element;
  // The builders share one signature, so a new element needs only a function and a row in this
  // table.
  WidgetBuilder build;
} kBuilders[] = {
    {"String", BuildString},
    {"Icon", BuildIcon},
    {"Button", BuildButton},
    {"TextButton", BuildTextButton},
    {"IconButton", BuildIconButton},
    {"Checkbox", BuildCheckbox},
    {"RadioButton", BuildRadioButton},
    {"Editor", BuildEditor},
    {"Pad", BuildPad},
    {"VScrollbar", BuildScrollbar<cVerticalScrollbar>},
    {"HScrollbar", BuildScrollbar<cHorizontalScrollbar>},
    {"Listbox", BuildListbox},
    {"UserDrawListbox", BuildUserDrawListbox},
    {"Droplist", BuildDroplist},
};

cWindow* BuildWidget(cVorlMenu* menu, const char* element, const Reader& r, const Declarations& declarations) {
  // The element name goes to strcmp and so must not be null; Build skips nameless nodes before
  // calling.
  for (const auto& entry : kBuilders) {
    if (std::strcmp(element, entry.element) == 0) return entry.build(menu, r, declarations);
  }
  return nullptr;
}

}  // namespace

int16_t ScreenFactory::Build(cVorlMenu* menu) {
  if (!menu) return kUnreadable;
  cXMLFile xml;
  if (!xml.SetFileName(menu->m_ScreenFile.GetText()) || !xml.Load()) return kUnreadable;

  Declarations declarations;
  // This has to come before the widgets, which look their tags up by name while being built. The
  // element is optional: without it every lookup gives null tags.
  if (XmlElement* assets = xml.FindRoot("Menu/Assets")) declarations.Read(xml, assets);

  XmlElement* screen = xml.FindRoot("Menu");
  // A readable file without a "Menu" element counts as success and leaves the menu's fields as
  // they were.
  if (!screen) return 0;
  const Reader r(xml, screen);
  cAsset* asset = cVorlAssetSystem::GetInstance()->FindAsset(r.Text("graphic"));
  // IsGraphic guards the static_cast, which checks nothing itself; an asset of another kind leaves
  // the frame without a graphic.
  menu->m_FrameGraphic = asset && asset->IsGraphic() ? static_cast<cGraphicAsset*>(asset) : nullptr;
  menu->m_X = r.Int("x");
  menu->m_Y = r.Int("y");
  menu->m_Width = r.Int("width");
  menu->m_Height = r.Int("height");
  // These three words are compared with their case.
  const char* modal = r.Text("modal");
  // Each of the three flags can be moved in one direction only: "modal" can be turned off, "timer"
  // and "draw" on. With a missing or different word the menu keeps the value it came with.
  if (modal && std::strcmp(modal, "off") == 0) menu->m_Modal = false;
  const char* timer = r.Text("timer");
  if (timer && std::strcmp(timer, "on") == 0) menu->m_Timer = true;
  const char* draw = r.Text("draw");
  if (draw && std::strcmp(draw, "on") == 0) menu->m_UpdateDraw = true;

  for (XmlElement* element = xml.FirstChild(screen); element; element = xml.NextChild()) {
    if (!element->name) continue;
    const Reader widget(xml, element);
    // Null is normal here: the "Assets" element is a child of "Menu" too and has no builder. A
    // failed allocation is passed over the same way, and the rest of the screen is still built.
    cWindow* w = BuildWidget(menu, element->name, widget, declarations);
    if (!w) continue;
    const char* name = widget.Text("name");
    // strncpy writes no terminator when the source fills the space, so the last byte is set by
    // hand. A longer name is cut to fit m_Name.
    std::strncpy(w->m_Name, name ? name : "", sizeof(w->m_Name) - 1);
    w->m_Name[sizeof(w->m_Name) - 1] = '\0';
    // The name is set before the widget joins the menu, so that a list box later in the file can
    // find its scroll bar by name.
    menu->AddWidget(w);
  }
  return 0;
}
