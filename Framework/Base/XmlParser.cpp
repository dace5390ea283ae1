/*
 * Turns XML text into a tree of elements and back, and lets callers search, extend and free such
 * trees. Next cuts the text into tokens; ParseElement reads a tag's attributes and ParseContent
 * what follows the tag, calling each other and sharing one Parser for the position, the first
 * error and tag names left for an outer call. An element keeps its attributes, children, texts and
 * marked sections in one array, in document order. The tree owns its malloc memory, and
 * FreeXmlElement releases it with everything below. Writing walks the tree twice, first to
 * measure, then to fill.
 */
#include "Framework/Base/XmlParser.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

// Sections whose content is not searched for tags. Openers match in any letter case, but closers
// are looked up with strstr and must be spelled exactly as here. Parsed sections point into this
// table, so its strings must outlive every tree.
const XmlClearMarkers kXmlClearMarkers[kXmlClearMarkerCount] = {
    {"<![CDATA[", "]]>"}, {"<PRE>", "</PRE>"}, {"<Script>", "</Script>"}, {"<!--", "-->"}, {"<!DOCTYPE", ">"},
};

namespace {

const char kDeclarationLine[] = "<?xml version=\"1.0\"?>\n";

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Does not stop at a terminator, so both sides must have n readable characters; callers compare
// lengths first.
bool SameNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The copy comes from malloc because the element that receives it releases it with free.
char* CopyRange(const char* text, size_t n) {
  char* copy = static_cast<char*>(malloc(n + 1));
  if (!copy) return nullptr;
  memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

// Replaces the five predefined references and drops bare quotes and angle brackets, which is how a
// quoted token loses its quotes: "a &lt; b" with its quotes becomes a < b without them. Decoding
// happens once, so &amp;lt; gives &lt; and not a bracket.
char* DecodeRange(const char* text, size_t n) {
  static const struct {
    const char* ref;
    char c;
  } kRefs[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  // Each step writes at most as many characters as it reads, so n + 1 bytes are enough.
  char* out = static_cast<char*>(malloc(n + 1));
  if (!out) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    char c = text[i];
    if (c == '&') {
      bool replaced = false;
      for (const auto& r : kRefs) {
        size_t len = strlen(r.ref);
        if (i + len <= n && memcmp(text + i, r.ref, len) == 0) {
          out[o++] = r.c;
          i += len;
          replaced = true;
          break;
        }
      }
      // Any other "&" stays as it is and decoding moves on.
      if (!replaced) out[o++] = text[i++];
      continue;
    }
    if (c != '"' && c != '\'' && c != '<' && c != '>') out[o++] = c;
    ++i;
  }
  out[o] = 0;
  return out;
}

// ---- tokens ----

enum TokenKind {
  kEnd,
  kClearToken,
  kQuoted,
  kShortClose,
  kEndMarker,
  kDeclMarker,
  kStartMarker,
  kEquals,
  kClose,
  kWord
};

// A piece of the text given by offset and length; nothing is copied until the token is decoded.
struct Token {
  TokenKind kind;
  int start;
  int length;
  // Index into kXmlClearMarkers for a kClearToken, otherwise -1.
  int clear;
};

// State shared by the nested parse calls of one text. A nested call can return true without having
// read its own end tag, and the flags here tell its caller why.
struct Parser {
  const char* text;
  int length;
  int pos;
  int code;
  int errorPos;
  // Set when the text ran out; the open elements then all return and count as closed.
  bool atEnd;
  bool hasPendingEnd;
  // Name from an end tag that did not match the element that read it, passed outwards until an
  // element claims it.
  Token pendingEnd;
  bool hasHandBack;
  // Name from a start tag that closed the element that read it; an outer element still has to
  // create the child, and its attributes are not yet read.
  Token handBack;
};

// Only the first error is kept, with the position reached at that moment. The false result lets a
// parse function fail in a single return statement.
bool Fail(Parser& p, int code) {
  if (p.code == 0) {
    p.code = code;
    p.errorPos = p.pos;
  }
  return false;
}

void SkipBlanks(Parser& p) {
  while (p.pos < p.length && IsBlank(p.text[p.pos])) ++p.pos;
}

// Reads one token and moves past it. Blanks before a token are skipped, and kEnd with length 0
// means that the text ran out or a quote had no partner; p.code tells the two apart.
Token Next(Parser& p) {
  Token t = {kEnd, 0, 0, -1};
  SkipBlanks(p);
  t.start = p.pos;
  if (p.pos >= p.length) return t;
  const char* at = p.text + p.pos;
  int left = p.length - p.pos;
  // Tested before the single characters, since these openers begin with "<" and would otherwise be
  // read as a start marker followed by a word.
  for (int i = 0; i < kXmlClearMarkerCount; ++i) {
    int n = static_cast<int>(strlen(kXmlClearMarkers[i].open));
    if (n <= left && SameNoCase(at, kXmlClearMarkers[i].open, static_cast<size_t>(n))) {
      t.kind = kClearToken;
      t.clear = i;
      t.length = n;
      p.pos += n;
      return t;
    }
  }
  // Only the first character of a token is tested for a quote, so the apostrophe in don't stays
  // part of the word.
  char c = at[0];
  if (c == '"' || c == '\'') {
    const char* close = static_cast<const char*>(memchr(at + 1, c, static_cast<size_t>(left - 1)));
    if (!close) {
      // Moved before Fail is called, so the reported position is the end of the text and not the
      // opening quote.
      p.pos = p.length;
      Fail(p, kXmlUnmatchedQuote);
      t.start = p.pos;
      return t;
    }
    t.kind = kQuoted;
    // The length covers both quotes; DecodeRange removes them later.
    t.length = static_cast<int>(close - at) + 1;
    p.pos += t.length;
    SkipBlanks(p);
    return t;
  }
  char d = left > 1 ? at[1] : 0;
  if (c == '/' && d == '>')
    t.kind = kShortClose, t.length = 2;
  else if (c == '<' && d == '/')
    t.kind = kEndMarker, t.length = 2;
  else if (c == '<' && d == '?')
    t.kind = kDeclMarker, t.length = 2;
  else if (c == '<')
    t.kind = kStartMarker, t.length = 1;
  else if (c == '=')
    t.kind = kEquals, t.length = 1;
  else if (c == '>')
    t.kind = kClose, t.length = 1;
  // kEnd still standing here means that none of the markers matched, so the token is a word.
  if (t.kind != kEnd) {
    p.pos += t.length;
    return t;
  }
  t.kind = kWord;
  while (p.pos < p.length) {
    char w = p.text[p.pos];
    if (IsBlank(w)) {
      t.length = p.pos - t.start;
      // The blank is consumed but not counted in the length, whereas the delimiters below stay in
      // place for the next call.
      ++p.pos;
      return t;
    }
    // A slash ends a word only when ">" follows, so a/b is one word and a/b/> is that word
    // followed by a short close.
    if (w == '<' || w == '=' || w == '>' || (w == '/' && p.pos + 1 < p.length && p.text[p.pos + 1] == '>')) break;
    ++p.pos;
  }
  t.length = p.pos - t.start;
  return t;
}

// An element's name matches a tag when the tag begins with it: 'Unit' matches 'UnitType'.
bool NameMatches(const char* elementName, const Parser& p, const Token& word) {
  if (!elementName) return false;
  size_t n = strlen(elementName);
  return static_cast<size_t>(word.length) >= n && SameNoCase(elementName, p.text + word.start, n);
}

char* DecodeToken(const Parser& p, const Token& t) {
  return DecodeRange(p.text + t.start, static_cast<size_t>(t.length));
}

// Ends the run of text that began at pending, where -1 means that no run is open. The whole range
// is taken from the source, so blanks between words survive while those before the next marker are
// trimmed. Leading blanks are already gone, because pending is the start of a token.
void FlushText(Parser& p, XmlElement* element, int& pending, int end) {
  if (pending < 0) return;
  while (end > pending && IsBlank(p.text[end - 1])) --end;
  if (end > pending) AddXmlText(element, DecodeRange(p.text + pending, static_cast<size_t>(end - pending)), kXmlGrowth);
  pending = -1;
}

bool ParseElement(Parser& p, XmlElement* element, int depth);

// Reads what follows a start tag until the element closes. True can also mean that the text ended,
// or that pendingEnd or handBack holds a tag name the caller has to deal with, so callers look at
// the flags before they go on. The root is the one element without a name, so no tag can close it.
bool ParseContent(Parser& p, XmlElement* element, int depth) {
  int pending = -1;
  for (;;) {
    Token t = Next(p);
    if (p.code) return false;
    switch (t.kind) {
      case kWord:
      case kQuoted:
      case kEquals:
        // Words, quoted pieces and equals signs only extend the run; the text is copied once, when
        // a marker or the end of the text closes it.
        if (pending < 0) pending = t.start;
        break;

      case kStartMarker:
      case kDeclMarker: {
        FlushText(p, element, pending, t.start);
        Token name = Next(p);
        if (p.code) return false;
        if (name.kind != kWord) return Fail(p, kXmlMissingStartTagName);
        if (NameMatches(element->name, p, name)) {
          // A tag that begins with this element's own name closes it and opens a sibling.
          p.hasHandBack = true;
          p.handBack = name;
          return true;
        }
        XmlElement* child = AddXmlChild(element, DecodeToken(p, name), t.kind == kDeclMarker ? 1 : 0, kXmlGrowth);
        // Runs again for each sibling handed back. With an li open inside ul, a second li start
        // tag makes the first li return with handBack set; ul does not match that name, so it adds
        // a new li and parses it, starting at its attributes.
        for (;;) {
          if (!ParseElement(p, child, depth + 1)) return false;
          // Checked first, since at the end of the text there is no further token to interpret.
          if (p.atEnd) return true;
          if (p.hasPendingEnd) {
            // The name has come out as far as the root, so no open element matched the end tag.
            if (!element->name) return Fail(p, kXmlUnmatchedEndTag);
            // If this element is the one meant, it clears the flag and closes; otherwise it
            // returns with the flag still set. An end tag for a, read inside c within b within a,
            // closes c, b and a in turn.
            if (NameMatches(element->name, p, p.pendingEnd)) p.hasPendingEnd = false;
            return true;
          }
          if (!p.hasHandBack) break;
          // The handed-back name closes this element as well; the flag stays set so that the
          // parent adds the sibling.
          if (NameMatches(element->name, p, p.handBack)) return true;
          child = AddXmlChild(element, DecodeToken(p, p.handBack), 0, kXmlGrowth);
          p.hasHandBack = false;
        }
        break;
      }

      case kEndMarker: {
        FlushText(p, element, pending, t.start);
        Token name = Next(p);
        if (p.code) return false;
        if (name.kind != kWord) return Fail(p, kXmlMissingEndTagName);
        // Blanks are allowed before the ">" of an end tag, since Next skips them, but attributes
        // are not.
        Token close = Next(p);
        if (p.code) return false;
        if (close.kind != kClose) return Fail(p, kXmlMissingEndTagName);
        if (!element->name) return Fail(p, kXmlUnmatchedEndTag);
        if (!NameMatches(element->name, p, name)) {
          // The element closes all the same; an outer element has to claim the name.
          p.hasPendingEnd = true;
          p.pendingEnd = name;
        }
        return true;
      }

      case kClearToken: {
        FlushText(p, element, pending, t.start);
        const XmlClearMarkers* markers = &kXmlClearMarkers[t.clear];
        const char* from = p.text + p.pos;
        // Searching with strstr is possible because the text is zero-terminated and p.length is
        // its strlen.
        const char* found = strstr(from, markers->close);
        if (!found) return Fail(p, kXmlUnmatchedEndTag);
        AddXmlClear(element, DecodeRange(from, static_cast<size_t>(found - from)), markers, kXmlGrowth);
        p.pos = static_cast<int>(found - p.text) + static_cast<int>(strlen(markers->close));
        break;
      }

      case kClose:
      // A bare ">" or "/>" outside a tag is an error and not text.
      case kShortClose: return Fail(p, kXmlUnexpectedToken);

      case kEnd:
        // Elements still open at the end of the text are accepted with what they hold.
        FlushText(p, element, pending, p.pos);
        p.atEnd = true;
        return true;
    }
  }
}

// A value or name of a declaration element loses its final "?" (the one of "?>").
int WithoutQuestionMark(const Parser& p, const XmlElement* element, const Token& t) {
  if (element->declaration && t.length > 0 && p.text[t.start + t.length - 1] == '?') return t.length - 1;
  return t.length;
}

// Starts just after the tag name and reads attributes as a three-state machine: name, equals sign,
// value. On ">" it goes on to the content; on "/>" the element is complete. Running out of text
// inside the tag is an error here, unlike in ParseContent.
bool ParseElement(Parser& p, XmlElement* element, int depth) {
  // Each nesting level uses stack for two calls, so the limit bounds the recursion; children of
  // the root have depth 1.
  if (depth > kXmlMaxDepth) return Fail(p, kXmlUnexpectedToken);
  enum { kName, kEqualsNext, kValue } state = kName;
  // Holds the attribute name until the following token shows whether it has a value.
  Token name = {kEnd, 0, 0, -1};
  for (;;) {
    Token t = Next(p);
    if (p.code) return false;
    switch (state) {
      case kName:
        if (t.kind == kWord) {
          name = t;
          state = kEqualsNext;
          continue;
        }
        if (t.kind == kClose) return ParseContent(p, element, depth);
        if (t.kind == kShortClose) return true;
        return Fail(p, kXmlUnexpectedToken);

      case kEqualsNext:
        if (t.kind == kWord) {
          // A second word in a row means that the first had no value: it is stored with a null
          // value and the new word becomes the pending name.
          AddXmlAttribute(element, DecodeToken(p, name), nullptr, kXmlGrowth);
          name = t;
          continue;
        }
        if (t.kind == kClose || t.kind == kShortClose) {
          int n = WithoutQuestionMark(p, element, name);
          // In a declaration the "?" of the closing "?>" arrives as a word of its own after a
          // blank or a quoted value; it shrinks to length 0 and is not stored.
          if (n > 0)
            AddXmlAttribute(element, DecodeRange(p.text + name.start, static_cast<size_t>(n)), nullptr, kXmlGrowth);
          if (t.kind == kClose) return ParseContent(p, element, depth);
          return true;
        }
        if (t.kind == kEquals) {
          state = kValue;
          continue;
        }
        return Fail(p, kXmlUnexpectedToken);

      case kValue:
        if (t.kind == kWord || t.kind == kQuoted) {
          int n = WithoutQuestionMark(p, element, t);
          AddXmlAttribute(element, DecodeToken(p, name), DecodeRange(p.text + t.start, static_cast<size_t>(n)),
                          kXmlGrowth);
          state = kName;
          continue;
        }
        return Fail(p, kXmlUnexpectedToken);
    }
  }
}

// Appends an entry and returns it for the caller to fill. The array may move when it grows, so an
// entry pointer is good only until the next one is added. If growing fails, the old array and its
// count stay unchanged.
XmlEntry* AddEntry(XmlElement* element, int32_t kind, int growth) {
  if (!element) return nullptr;
  if (element->count >= element->capacity) {
    int grow = growth > 0 ? growth : kXmlGrowth;
    XmlEntry* entries = static_cast<XmlEntry*>(
        realloc(element->entries, sizeof(XmlEntry) * static_cast<size_t>(element->capacity + grow)));
    if (!entries) return nullptr;
    element->entries = entries;
    element->capacity += grow;
  }
  XmlEntry* entry = &element->entries[element->count++];
  entry->kind = kind;
  entry->element = nullptr;
  return entry;
}

// Frees what the entry owns but not its slot in the array. Child elements are freed recursively,
// and a section's open and close strings are left alone because they belong to the marker table.
void FreeEntry(XmlEntry& entry) {
  switch (entry.kind) {
    case kXmlAttribute:
      if (entry.attribute) {
        free(entry.attribute->name);
        free(entry.attribute->value);
        free(entry.attribute);
      }
      break;
    case kXmlElement: FreeXmlElement(entry.element); break;
    case kXmlText: free(entry.text); break;
    case kXmlClear:
      if (entry.clear) {
        free(entry.clear->value);
        free(entry.clear);
      }
      break;
    default: break;
  }
}

// ---- writing ----

struct Sink {
  char* out;
  size_t n;
  void Put(const char* s, size_t len) {
    if (out) memcpy(out + n, s, len);
    n += len;
  }
  void Put(const char* s) { Put(s, strlen(s)); }
  void Tabs(int depth) {
    for (int i = 0; i < depth; ++i) Put("\t", 1);
  }
  void LineEnd(int depth) {
    if (depth >= 0) Put("\n", 1);
  }
};

// Writes one element and everything below it. Depth is the indentation in tabs, and -1 writes
// without tabs or line breaks. An element with children or sections gets its end tag on a line of
// its own, one with only texts stays on one line, and one with neither ends in "/>".
void WriteElement(Sink& s, const XmlElement* e, int depth) {
  bool named = e->name != nullptr;
  bool block = false;
  bool texts = false;
  for (int i = 0; i < e->count; ++i) {
    if (e->entries[i].kind == kXmlElement || e->entries[i].kind == kXmlClear) block = true;
    if (e->entries[i].kind == kXmlText) texts = true;
  }
  // Kept at -1 for unformatted output; adding one would give 0 and switch line breaks back on
  // below this level.
  int inner = depth < 0 ? -1 : depth + 1;
  if (named) {
    s.Tabs(depth);
    s.Put("<");
    s.Put(e->name);
    for (int i = 0; i < e->count; ++i) {
      const XmlEntry& entry = e->entries[i];
      if (entry.kind != kXmlAttribute || !entry.attribute->name || !entry.attribute->name[0]) continue;
      s.Put(" ");
      s.Put(entry.attribute->name);
      char* value = entry.attribute->value ? EncodeXmlEntities(entry.attribute->value, 0) : nullptr;
      // A null or empty value is written as the bare attribute name, without an equals sign.
      if (value && value[0]) {
        s.Put("=\"");
        s.Put(value);
        s.Put("\"");
      }
      free(value);
    }
    if (block) {
      s.Put(">");
      s.LineEnd(depth);
    } else if (texts) {
      s.Put(">");
    }
  }
  for (int i = 0; i < e->count; ++i) {
    const XmlEntry& entry = e->entries[i];
    if (entry.kind == kXmlElement) {
      // A nameless element, such as the root of a parsed text, writes no tag, so its children stay
      // at its own depth.
      WriteElement(s, entry.element, named ? inner : depth);
    } else if (entry.kind == kXmlText) {
      char* text = EncodeXmlEntities(entry.text, 0);
      if (text) s.Put(text);
      free(text);
    } else if (entry.kind == kXmlClear) {
      s.Tabs(inner);
      s.Put(entry.clear->open);
      if (entry.clear->value) s.Put(entry.clear->value);
      s.Put(entry.clear->close);
      s.LineEnd(depth);
    }
  }
  if (named) {
    if (block) {
      s.Tabs(depth);
      s.Put("</");
      s.Put(e->name);
      s.Put(">");
    } else if (texts) {
      s.Put("</");
      s.Put(e->name);
      s.Put(">");
    } else {
      s.Put("/>");
    }
    s.LineEnd(depth);
  }
}

int32_t SegmentLength(const char* path) {
  const char* slash = strchr(path, '/');
  return static_cast<int32_t>(slash ? slash - path : static_cast<ptrdiff_t>(strlen(path)));
}

// Returns the first child whose name begins with the segment, in any letter case: Unit finds
// UnitType if that comes first.
XmlElement* FindSegment(XmlElement* element, const char* segment, size_t n) {
  int index = 0;
  while (XmlElement* child = NextXmlChild(element, &index)) {
    if (child->name && strlen(child->name) >= n && SameNoCase(child->name, segment, n)) return child;
  }
  return nullptr;
}

}  // namespace

// Returns a nameless root that the caller frees with FreeXmlElement, or null on an error. A null
// text is parsed as an empty one and gives an empty root.
XmlElement* ParseXmlText(const char* text, XmlParseResult* result) {
  if (result) *result = {0, 0, 0};
  XmlElement* root = static_cast<XmlElement*>(calloc(1, sizeof(XmlElement)));
  if (!root) return nullptr;
  Parser p;
  memset(&p, 0, sizeof p);
  p.text = text ? text : "";
  p.length = static_cast<int>(strlen(p.text));

  // Leading declarations are skipped whole; one without its ">" ends the parse.
  bool ok = true;
  for (;;) {
    // The first token that is not a declaration is read again by ParseContent, so the position is
    // put back to where it began.
    int save = p.pos;
    Token t = Next(p);
    if (p.code) {
      ok = false;
      break;
    }
    if (t.kind != kDeclMarker) {
      p.pos = save;
      break;
    }
    do {
      // A ">" inside quotes does not end the declaration, because it is part of a quoted token.
      t = Next(p);
    } while (!p.code && t.kind != kClose && t.kind != kEnd);
    if (p.code) {
      ok = false;
      break;
    }
    if (t.kind == kEnd) {
      p.atEnd = true;
      break;
    }
  }
  if (ok && !p.atEnd) ok = ParseContent(p, root, 0);

  if (!ok || p.code) {
    FreeXmlElement(root);
    if (result) {
      result->code = p.code;
      result->line = 1;
      result->column = 1;
      for (int i = 0; i < p.errorPos && i < p.length; ++i) {
        if (p.text[i] == '\n') {
          ++result->line;
          result->column = 1;
        } else {
          ++result->column;
        }
      }
    }
    return nullptr;
  }
  return root;
}

// Returns a zero-terminated malloc buffer that the caller frees. The length handed back includes
// the terminator.
char* WriteXmlText(const XmlElement* element, int depth, int* length) {
  if (!element) return nullptr;
  if (depth < -1) depth = -1;
  Sink measure = {nullptr, 0};
  measure.Put(kDeclarationLine);
  WriteElement(measure, element, depth);
  char* text = static_cast<char*>(malloc(measure.n + 1));
  if (!text) return nullptr;
  Sink fill = {text, 0};
  fill.Put(kDeclarationLine);
  WriteElement(fill, element, depth);
  text[fill.n] = 0;
  if (length) *length = static_cast<int>(fill.n + 1);
  return text;
}

// The texts are indexed by error code, so their order has to follow the codes.
const char* XmlErrorText(int code) {
  static const char* const kTexts[] = {"No error",
                                       "No XML data",
                                       "First token not start tag",
                                       "Missing start tag name",
                                       "Missing end tag name",
                                       "Unmatched quote",
                                       "Unmatched end tag",
                                       "Unexpected token found",
                                       "Invalid tag found",
                                       "No elements found",
                                       "File not found"};
  if (code < 0 || code >= static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return "Unknown";
  return kTexts[code];
}

// Follows a path such as a/b one level per segment, taking the first match at each level without
// trying others later. An empty path gives the element itself.
XmlElement* FindXmlChild(XmlElement* element, const char* path) {
  if (!element || !path) return nullptr;
  XmlElement* at = element;
  while (*path) {
    int32_t n = SegmentLength(path);
    at = FindSegment(at, path, static_cast<size_t>(n));
    if (!at) return nullptr;
    path += n;
    if (*path == '/') ++path;
  }
  return at;
}

// Like FindXmlChild, but a missing segment is added as a child, so later segments are created
// below it. Existing children are matched by the beginning of their names here too.
XmlElement* FindOrAddXmlChild(XmlElement* element, const char* path) {
  if (!element || !path) return nullptr;
  XmlElement* at = element;
  while (*path) {
    int32_t n = SegmentLength(path);
    XmlElement* found = FindSegment(at, path, static_cast<size_t>(n));
    if (!found) found = AddXmlChild(at, CopyRange(path, static_cast<size_t>(n)), 0, kXmlGrowth);
    if (!found) return nullptr;
    at = found;
    path += n;
    if (*path == '/') ++path;
  }
  return at;
}

XmlAttribute* FindXmlAttribute(XmlElement* element, const char* name) {
  if (!element || !name) return nullptr;
  size_t n = strlen(name);
  int index = 0;
  while (XmlAttribute* a = NextXmlAttribute(element, &index)) {
    // Unlike children, attributes must match in full length, though letter case is still ignored.
    if (a->name && strlen(a->name) == n && SameNoCase(a->name, name, n)) return a;
  }
  return nullptr;
}

XmlEntry* NextXmlEntry(XmlElement* element, int* index) {
  if (!element || !index || *index < 0 || *index >= element->count) return nullptr;
  return &element->entries[(*index)++];
}

// The index is a cursor over entries of every kind, not a child number. Start it at 0 and pass it
// back unchanged; it is left just past the entry returned.
XmlElement* NextXmlChild(XmlElement* element, int* index) {
  if (!element || !index || *index < 0) return nullptr;
  for (; *index < element->count; ++*index) {
    if (element->entries[*index].kind == kXmlElement) return element->entries[(*index)++].element;
  }
  return nullptr;
}

XmlAttribute* NextXmlAttribute(XmlElement* element, int* index) {
  if (!element || !index || *index < 0) return nullptr;
  for (; *index < element->count; ++*index) {
    if (element->entries[*index].kind == kXmlAttribute) return element->entries[(*index)++].attribute;
  }
  return nullptr;
}

// Takes over name, which must come from malloc and is freed even when adding fails. The child is
// allocated before the entry, so running out of memory for it leaves no half-filled entry in the
// parent.
XmlElement* AddXmlChild(XmlElement* element, char* name, int declaration, int growth) {
  XmlElement* child = static_cast<XmlElement*>(calloc(1, sizeof(XmlElement)));
  XmlEntry* entry = child ? AddEntry(element, kXmlElement, growth) : nullptr;
  if (!entry) {
    free(child);
    free(name);
    return nullptr;
  }
  child->name = name;
  child->declaration = declaration ? 1 : 0;
  child->parent = element;
  entry->element = child;
  return child;
}

XmlAttribute* AddXmlAttribute(XmlElement* element, char* name, char* value, int growth) {
  XmlAttribute* attribute = static_cast<XmlAttribute*>(calloc(1, sizeof(XmlAttribute)));
  XmlEntry* entry = attribute ? AddEntry(element, kXmlAttribute, growth) : nullptr;
  if (!entry) {
    free(attribute);
    free(name);
    free(value);
    return nullptr;
  }
  attribute->name = name;
  attribute->value = value;
  entry->attribute = attribute;
  return attribute;
}

// Takes over text in the same way; a null result means that the text is not in the tree.
char* AddXmlText(XmlElement* element, char* text, int growth) {
  XmlEntry* entry = AddEntry(element, kXmlText, growth);
  if (!entry) {
    free(text);
    return nullptr;
  }
  entry->text = text;
  return text;
}

XmlClear* AddXmlClear(XmlElement* element, char* value, const XmlClearMarkers* markers, int growth) {
  XmlClear* clear = static_cast<XmlClear*>(calloc(1, sizeof(XmlClear)));
  XmlEntry* entry = clear && markers ? AddEntry(element, kXmlClear, growth) : nullptr;
  if (!entry) {
    free(clear);
    free(value);
    return nullptr;
  }
  // Open and close are borrowed from the markers; only value is owned.
  clear->open = markers->open;
  clear->value = value;
  clear->close = markers->close;
  entry->clear = clear;
  return clear;
}

// Returns a new string, or null for empty text, which callers must allow for. A length of 0 or
// less means up to the terminator. The first pass adds up the exact size: a<b&c needs 1 + 4 + 1 +
// 5 + 1 = 12 bytes plus the terminator.
char* EncodeXmlEntities(const char* text, int length) {
  if (!text) return nullptr;
  size_t n = length > 0 ? static_cast<size_t>(length) : strlen(text);
  if (n == 0) return nullptr;
  size_t size = 0;
  for (size_t i = 0; i < n; ++i) {
    switch (text[i]) {
      case '&': size += 5; break;
      case '<':
      case '>': size += 4; break;
      case '"':
      case '\'': size += 6; break;
      default: size += 1; break;
    }
  }
  char* out = static_cast<char*>(malloc(size + 1));
  if (!out) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < n; ++i) {
    const char* ref = nullptr;
    switch (text[i]) {
      case '&': ref = "&amp;"; break;
      case '<': ref = "&lt;"; break;
      case '>': ref = "&gt;"; break;
      case '"': ref = "&quot;"; break;
      case '\'': ref = "&apos;"; break;
      default: break;
    }
    if (ref) {
      size_t len = strlen(ref);
      memcpy(out + o, ref, len);
      o += len;
    } else {
      out[o++] = text[i];
    }
  }
  out[o] = 0;
  return out;
}

// Empty text gives an empty string here, not null as in EncodeXmlEntities.
char* DecodeXmlEntities(const char* text, int length) {
  if (!text) return nullptr;
  size_t n = length > 0 ? static_cast<size_t>(length) : strlen(text);
  return DecodeRange(text, n);
}

// Empties the element but keeps its name and parent, so it can be filled again; the null array and
// zero capacity let AddEntry start afresh.
void ClearXmlElement(XmlElement* element) {
  if (!element) return;
  for (int i = 0; i < element->count; ++i) FreeEntry(element->entries[i]);
  free(element->entries);
  element->entries = nullptr;
  element->count = 0;
  element->capacity = 0;
}

// Does not remove the element from its parent's entries, so it is meant for a root or for an
// element that no entry refers to any more.
void FreeXmlElement(XmlElement* element) {
  if (!element) return;
  ClearXmlElement(element);
  free(element->name);
  free(element);
}
