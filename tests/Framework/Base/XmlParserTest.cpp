/*
 * Checks the XML parser, the entity helpers, the writer and the tree functions. Parsed trees are
 * turned into short strings by Dump, so that a whole document can be compared in one line; the
 * writer is checked on its exact output, and then by parsing that output again. The parser is
 * lenient about some malformed input, and the document table records which oddities it accepts and
 * which it refuses. Trees are released with FreeXmlElement and returned strings with free, through
 * Owned.
 */
#include "Framework/Base/XmlParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

// A compact picture of a tree: name(entries) with @attribute=value, 'text' and
// [open|value|close] for clear sections; '?' before the name of a declaration element.
std::string Dump(const XmlElement* e);

// Calls Dump for child elements, which calls back here, so the output follows the tree in document
// order. An attribute without a value shows its name alone, which keeps z apart from z with an
// empty value.
std::string DumpEntries(const XmlElement* e) {
  std::string s;
  for (int i = 0; i < e->count; ++i) {
    if (i) s += ",";
    const XmlEntry& entry = e->entries[i];
    switch (entry.kind) {
      case kXmlAttribute:
        s += std::string("@") + entry.attribute->name;
        if (entry.attribute->value) s += std::string("=") + entry.attribute->value;
        break;
      case kXmlElement: s += Dump(entry.element); break;
      case kXmlText: s += std::string("'") + entry.text + "'"; break;
      case kXmlClear:
        s += std::string("[") + entry.clear->open + "|" + entry.clear->value + "|" + entry.clear->close + "]";
        break;
    }
  }
  return s;
}

std::string Dump(const XmlElement* e) {
  // The root has no name and shows only its entries, so two top-level elements come out side by
  // side, as in a(),g().
  if (!e->name) return DumpEntries(e);
  return std::string(e->declaration ? "?" : "") + e->name + "(" + DumpEntries(e) + ")";
}

// Holds copies, so the tree can be freed before anything is compared.
struct Parsed {
  int code;
  std::string tree;
  int line;
  int column;
};

Parsed Parse(const char* text) {
  // Starts at -1 so that a field the parser leaves unset cannot pass for success.
  XmlParseResult result = {-1, -1, -1};
  XmlElement* root = ParseXmlText(text, &result);
  // On an error there is no tree at all, not a partial one. The free below is then called with
  // null.
  Parsed p = {result.code, root ? Dump(root) : "<null>", result.line, result.column};
  if (root) {
    EXPECT_EQ(root->name, nullptr);
    EXPECT_EQ(root->parent, nullptr);
  }
  FreeXmlElement(root);
  return p;
}

// Some rows look surprising. A tag that begins with its parent's name closes the parent: the
// second item becomes a sibling of the first, and UnitType closes Unit, which leaves the end tag
// unmatched (6). Unit inside Units nests normally because it is the shorter name. Elements still
// open at the end of the text are accepted.
TEST(XmlParser, Documents) {
  struct Case {
    const char* text;
    // The same numbers that XmlErrorText takes, such as 5 for an unmatched quote and 6 for an
    // unmatched end tag.
    int code;
    // An empty string means a root without entries, while <null> means that no root was returned.
    const char* tree;
  } cases[] = {
      {"", 0, ""},
      {"  \r\n\t ", 0, ""},
      {"<a><b/></a>", 0, "a(b())"},
      {"<item>x<item>y</item>", 0, "item('x'),item('y')"},
      {"<Unit><UnitType/></Unit>", 6, "<null>"},
      {"<Units><Unit/></Units>", 0, "Units(Unit())"},
      {"<a><b></a>", 0, "a(b())"},
      {"<A>t</a>", 0, "A('t')"},
      {"</a>", 6, "<null>"},
      {"<a x=1 y=\"2\" z>", 0, "a(@x=1,@y=2,@z)"},
      {"<a b='c d' e = \"f\"/><g/>", 0, "a(@b=c d,@e=f),g()"},
      {"<a>1 &lt; 2</a>", 0, "a('1 < 2')"},
      {"<a>&quot;q&quot; &apos;&gt;&amp;</a>", 0, "a('\"q\" '>&')"},
      {"<a>  several   words  \n</a>", 0, "a('several   words')"},
      {"<a>say \"hi\"</a>", 0, "a('say hi')"},
      {"<a>x = y</a>", 0, "a('x = y')"},
      {"<a><!-- note --></a>", 0, "a([<!--| note |-->])"},
      {"<a><![CDATA[x &amp; y]]></a>", 0, "a([<![CDATA[|x & y|]]>])"},
      {"<a>t<pre>  kept </PRE></a>", 0, "a('t',[<PRE>|  kept |</PRE>])"},
      {"<a><!DOCTYPE a></a>", 0, "a([<!DOCTYPE| a|>])"},
      {"<!-- top -->", 0, "[<!--| top |-->]"},
      {"<a><!-- never closed </a>", 6, "<null>"},
      {"<a b=\"x", 5, "<null>"},
      {"<a>\"open", 5, "<null>"},
      {"<a><>", 3, "<null>"},
      {"<a></>", 4, "<null>"},
      {"<a></a", 4, "<null>"},
      {"<a></a b>", 4, "<null>"},
      {"< a>", 0, "a()"},
      {"<a>x > y</a>", 7, "<null>"},
      {"/>", 7, "<null>"},
      {"<a =1>", 7, "<null>"},
      {"<a b=>", 7, "<null>"},
      {"<a b", 7, "<null>"},
      {"<?xml version=\"1.0\"?><a/>", 0, "a()"},
      {"<?xml version=\"1.0\"?>\n<?style x?>\n<a/>", 0, "a()"},
      {"<?xml version=\"1.0\"", 0, ""},
      {"<a><?pi x?></a>", 0, "a(?pi(@x))"},
      {"<a><?pi v=1?></a>", 0, "a(?pi(@v=1))"},
      {"<a>&bogus; &amp</a>", 0, "a('&bogus; &amp')"},
      {"<a>&</a>", 0, "a('&')"},
      {"<a><b>unclosed", 0, "a(b('unclosed'))"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.code, c.code) << c.text;
    EXPECT_EQ(p.tree, c.tree) << c.text;
  }
}

TEST(XmlParser, ErrorPositions) {
  Parsed p = Parse("<a>\n  <b>\n  <>");
  EXPECT_EQ(p.code, kXmlMissingStartTagName);
  EXPECT_EQ(p.line, 3);
  // Lines and columns count from one. The third line is four characters long, so column 5 is just
  // past the closing bracket.
  EXPECT_EQ(p.column, 5);
  p = Parse("<a>ok</a>");
  EXPECT_EQ(p.code, 0);
  // The result pointer is optional, for good input and bad alike.
  XmlElement* root = ParseXmlText("<a/>", nullptr);
  EXPECT_NE(root, nullptr);
  FreeXmlElement(root);
  EXPECT_EQ(ParseXmlText("</a>", nullptr), nullptr);
}

TEST(XmlParser, DeepNestingIsAnErrorNotACrash) {
  // Alternating names: a tag that begins with its parent's name would close the parent.
  std::string deep;
  // This makes 200,000 open levels, which must give an error code instead of using up the stack.
  // The 400 levels below must still parse, so the limit lies between the two.
  for (int i = 0; i < 100000; ++i) deep += "<x><y>";
  EXPECT_EQ(Parse(deep.c_str()).code, kXmlUnexpectedToken);
  std::string fine;
  for (int i = 0; i < 200; ++i) fine += "<x a=\"1\"><y>";
  EXPECT_EQ(Parse(fine.c_str()).code, 0);
}

TEST(XmlParser, ErrorTexts) {
  EXPECT_STREQ(XmlErrorText(0), "No error");
  EXPECT_STREQ(XmlErrorText(5), "Unmatched quote");
  EXPECT_STREQ(XmlErrorText(6), "Unmatched end tag");
  // The last known code. The checks on 11 and -1 cover both sides of the table.
  EXPECT_STREQ(XmlErrorText(10), "File not found");
  EXPECT_STREQ(XmlErrorText(11), "Unknown");
  EXPECT_STREQ(XmlErrorText(-1), "Unknown");
}

// Takes over a string the library allocated: copies it, frees it, and turns null into <null> so
// that it can be compared like any other result.
std::string Owned(char* text) {
  std::string s = text ? text : "<null>";
  free(text);
  return s;
}

// The second argument limits how much text is read, and 0 means up to the terminator. With 2,
// "a&b" loses its last letter. Empty text gives null instead of an empty string. Decoding also
// drops bare quotes and angle brackets.
TEST(XmlParser, Entities) {
  EXPECT_EQ(Owned(EncodeXmlEntities("a<b>&\"c'", 0)), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(Owned(EncodeXmlEntities("", 0)), "<null>");
  EXPECT_EQ(Owned(EncodeXmlEntities("a&b", 2)), "a&amp;");
  EXPECT_EQ(Owned(DecodeXmlEntities("&lt;&gt;&quot;&apos;&amp;", 0)), "<>\"'&");
  EXPECT_EQ(Owned(DecodeXmlEntities("\"x\" <y> 'z'", 0)), "x y z");
  EXPECT_EQ(Owned(DecodeXmlEntities("&amp;lt;", 0)), "&lt;") << "decoded once";
  EXPECT_EQ(Owned(DecodeXmlEntities("a & b &x", 0)), "a & b &x");
  EXPECT_EQ(Owned(DecodeXmlEntities("&lt;tail", 3)), "&lt") << "a reference cut by the length stays";
}

// The zeroed memory gives a root with no name, parent or entries, like the one the parser returns.
XmlElement* NewRoot() { return static_cast<XmlElement*>(calloc(1, sizeof(XmlElement))); }

// The strings are passed in as strdup copies and the test frees none of them itself; releasing the
// root is the only clean-up.
TEST(XmlWriter, ElementWithAttributeAndText) {
  XmlElement* root = NewRoot();
  XmlElement* a = AddXmlChild(root, strdup("a"), 0, kXmlGrowth);
  AddXmlAttribute(a, strdup("b"), strdup("1"), kXmlGrowth);
  AddXmlText(a, strdup("t"), kXmlGrowth);
  int length = 0;
  std::string text = Owned(WriteXmlText(root, 0, &length));
  EXPECT_EQ(text, "<?xml version=\"1.0\"?>\n<a b=\"1\">t</a>\n");
  EXPECT_EQ(length, static_cast<int>(std::string("<a b=\"1\">t</a>\n").size()) + 23);
  FreeXmlElement(root);
  EXPECT_EQ(WriteXmlText(nullptr, 0, &length), nullptr);
}

TEST(XmlWriter, IndentationEscapingAndClearSections) {
  XmlElement* root = NewRoot();
  XmlElement* doc = AddXmlChild(root, strdup("Doc"), 0, kXmlGrowth);
  AddXmlAttribute(doc, strdup("title"), strdup("A & B <\"q\">"), kXmlGrowth);
  // A null value and an empty one are both written as a bare name, so the output cannot tell them
  // apart.
  AddXmlAttribute(doc, strdup("flag"), nullptr, kXmlGrowth);
  AddXmlAttribute(doc, strdup("empty"), strdup(""), kXmlGrowth);
  // An attribute with an empty name is accepted into the tree but left out of the output.
  AddXmlAttribute(doc, strdup(""), strdup("dropped"), kXmlGrowth);
  XmlElement* unit = AddXmlChild(doc, strdup("Unit"), 0, kXmlGrowth);
  AddXmlText(unit, strdup("it's <ok>"), kXmlGrowth);
  AddXmlChild(doc, strdup("Empty"), 0, kXmlGrowth);
  // Clear sections are written as they stand, so the ampersand and brackets here stay unescaped,
  // unlike those in the text above.
  AddXmlClear(doc, strdup(" raw & <kept> "), &kXmlClearMarkers[3], kXmlGrowth);
  XmlElement* outer = AddXmlChild(doc, strdup("Outer"), 0, kXmlGrowth);
  AddXmlChild(outer, strdup("Inner"), 0, kXmlGrowth);

  // An element that holds only text stays on one line, while one with child elements is spread
  // over several.
  EXPECT_EQ(Owned(WriteXmlText(root, 0, nullptr)),
            "<?xml version=\"1.0\"?>\n"
            "<Doc title=\"A &amp; B &lt;&quot;q&quot;&gt;\" flag empty>\n"
            "\t<Unit>it&apos;s &lt;ok&gt;</Unit>\n"
            "\t<Empty/>\n"
            "\t<!-- raw & <kept> -->\n"
            "\t<Outer>\n"
            "\t\t<Inner/>\n"
            "\t</Outer>\n"
            "</Doc>\n");
  // An indent of -1 turns off line breaks and tabs, except for the break after the declaration.
  EXPECT_EQ(Owned(WriteXmlText(root, -1, nullptr)),
            "<?xml version=\"1.0\"?>\n"
            "<Doc title=\"A &amp; B &lt;&quot;q&quot;&gt;\" flag empty>"
            "<Unit>it&apos;s &lt;ok&gt;</Unit><Empty/><!-- raw & <kept> --><Outer><Inner/></Outer></Doc>");
  // Writing can start at an inner element. The indent of 1 puts it one tab in, and the declaration
  // is still added.
  EXPECT_EQ(Owned(WriteXmlText(outer, 1, nullptr)), "<?xml version=\"1.0\"?>\n\t<Outer>\n\t\t<Inner/>\n\t</Outer>\n");
  FreeXmlElement(root);
}

TEST(XmlWriter, RoundTripThroughWriterAndParser) {
  // The source mixes quoted, single-quoted and bare attribute values, which the writer does not
  // preserve, so the trees are compared and not the source text.
  const char* source =
      "<?xml version=\"1.0\"?>\n"
      "<GameData version=\"3\">\n"
      "  <Units>\n"
      "    <Unit name=\"Knight &amp; Squire\" cost=120 hero/>\n"
      "    <Unit name='Imp'>A small &lt;demon&gt;</Unit>\n"
      "    <!-- balance later -->\n"
      "  </Units>\n"
      "  <Text>Line one</Text>\n"
      "</GameData>\n";
  XmlElement* first = ParseXmlText(source, nullptr);
  ASSERT_NE(first, nullptr);
  std::string written = Owned(WriteXmlText(first, 0, nullptr));
  XmlParseResult result;
  XmlElement* second = ParseXmlText(written.c_str(), &result);
  ASSERT_NE(second, nullptr) << written;
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(Dump(first), Dump(second));
  EXPECT_EQ(Dump(first),
            "GameData(@version=3,Units(Unit(@name=Knight & Squire,@cost=120,@hero),"
            "Unit(@name=Imp,'A small <demon>'),[<!--| balance later |-->]),Text('Line one'))");
  // The parser keeps the declaration out of the tree and the writer adds its own, so a second pass
  // does not double it.
  EXPECT_EQ(Owned(WriteXmlText(second, 0, nullptr)), written) << "writing is stable";
  FreeXmlElement(first);
  FreeXmlElement(second);
}

TEST(XmlTree, FindAddAndIterate) {
  // UnitsList comes before the exact name Units on purpose, and its four entries are three
  // elements and one text.
  XmlElement* root = ParseXmlText("<UnitsList><Unit id=1/><x/>text<Unit id=2/></UnitsList><Units/>", nullptr);
  ASSERT_NE(root, nullptr);
  XmlElement* list = FindXmlChild(root, "units");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->name, "UnitsList") << "a segment matches the first name it begins";
  // Segments are separated by slashes and a trailing one is ignored. A segment longer than the
  // element's name, as in UnitsListMore, does not match, and an empty path gives the starting
  // element itself.
  EXPECT_EQ(FindXmlChild(root, "UnitsList/Unit"), list->entries[0].element);
  EXPECT_EQ(FindXmlChild(root, "UnitsList/Unit/"), list->entries[0].element);
  EXPECT_EQ(FindXmlChild(root, "UnitsList/Nothing"), nullptr);
  EXPECT_EQ(FindXmlChild(root, "UnitsListMore"), nullptr);
  EXPECT_EQ(FindXmlChild(root, ""), root);

  // The index is the caller's cursor. Each call moves it past what was returned, so it must be set
  // to 0 before every new walk.
  int index = 0;
  int children = 0;
  while (NextXmlChild(list, &index)) ++children;
  EXPECT_EQ(children, 3);
  index = 0;
  EXPECT_NE(NextXmlChild(list, &index), nullptr);
  EXPECT_EQ(index, 1);
  index = 0;
  int entries = 0;
  while (NextXmlEntry(list, &index)) ++entries;
  EXPECT_EQ(entries, 4);
  XmlElement* unit = list->entries[0].element;
  index = 0;
  XmlAttribute* id = NextXmlAttribute(unit, &index);
  ASSERT_NE(id, nullptr);
  EXPECT_STREQ(id->value, "1");
  EXPECT_EQ(NextXmlAttribute(unit, &index), nullptr);
  // Case is ignored here too, but unlike element paths a prefix is not enough.
  EXPECT_EQ(FindXmlAttribute(unit, "ID"), id);
  EXPECT_EQ(FindXmlAttribute(unit, "i"), nullptr) << "attributes match by whole name";

  // Existing segments are followed and missing ones created: Units leads to UnitsList, then New
  // and Deep are added under it. Asking a second time finds them instead of adding more.
  XmlElement* added = FindOrAddXmlChild(root, "Units/New/Deep");
  ASSERT_NE(added, nullptr);
  EXPECT_STREQ(added->name, "Deep");
  EXPECT_STREQ(added->parent->name, "New");
  EXPECT_STREQ(added->parent->parent->name, "UnitsList") << "found by prefix, not added";
  EXPECT_EQ(FindOrAddXmlChild(root, "Units/New/Deep"), added);
  FreeXmlElement(root);
}

}  // namespace QM_FILE_LOCAL
