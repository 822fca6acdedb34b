/*
 * Builds an XML tree in flat vectors and writes it out as text. Nodes, attributes and runs refer
 * to each other by index, and values are turned into their final escaped text in one shared arena
 * as soon as they are set, so serializing mostly copies bytes. Children and attributes form
 * circular lists: the owner keeps only the last item, whose `next` is the first. A run is a
 * callback that writes its content straight to the output during serialize, sharing the state of
 * the open start tag with the tree walk.
 */
#include "kelda/platform/xmldom/document.h"

#include <algorithm>
#include <cstring>

#include "kelda/platform/failure.h"
#include "kelda/platform/xmldom/number_text.h"

namespace kelda::xmldom {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isVersion(std::string_view v) {
  // The length test demands a digit after the point: "1.0" and "1.10" pass, "1." does not.
  if (v.size() < 3 || v.substr(0, 2) != "1.") return false;
  for (char c : v.substr(2))
    if (!isDigit(c)) return false;
  return true;
}
bool isEncodingName(std::string_view v) {
  if (v.empty() || !isLetter(v[0])) return false;
  for (char c : v)
    if (!isLetter(c) && !isDigit(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}
bool isYesNo(std::string_view v) {
  return v == "yes" || v == "no";
}

// The data of an XML declaration: version="1.x", then optionally encoding="..." and
// standalone="yes|no", in that order, each value in single or double quotes.
bool isDeclarationData(std::string_view d) {
  size_t i = 0;
  auto skipSpace = [&] {
    size_t start = i;
    while (i < d.size() && isSpace(d[i])) ++i;
    return i > start;
  };
  // On success `i` stands just past the closing quote. On failure it may be left midway, so the
  // callers give up at once.
  auto pseudoAttribute = [&](std::string_view name, bool (*valid)(std::string_view)) {
    if (d.substr(i, name.size()) != name) return false;
    i += name.size();
    skipSpace();
    if (i >= d.size() || d[i] != '=') return false;
    ++i;
    skipSpace();
    if (i >= d.size() || (d[i] != '"' && d[i] != '\'')) return false;
    size_t end = d.find(d[i], i + 1);
    if (end == std::string_view::npos || !valid(d.substr(i + 1, end - i - 1))) return false;
    i = end + 1;
    return true;
  };
  skipSpace();
  if (!pseudoAttribute("version", isVersion)) return false;
  // White space must separate the parts: in version="1.0"encoding="UTF-8" `spaced` is false, both
  // optional parts are skipped and the leftover text fails the final test. An encoding placed
  // after standalone fails the same way.
  bool spaced = skipSpace();
  if (spaced && d.substr(i, 8) == "encoding") {
    if (!pseudoAttribute("encoding", isEncodingName)) return false;
    spaced = skipSpace();
  }
  if (spaced && d.substr(i, 10) == "standalone") {
    if (!pseudoAttribute("standalone", isYesNo)) return false;
    skipSpace();
  }
  return i == d.size();
}

// Only `a` is folded, so `b` must be given in lower case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

char* put(char* out, std::string_view s) {
  std::memcpy(out, s.data(), s.size());
  return out + s.size();
}

// The most bytes writeValue can write for the value.
size_t valueBound(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Utf8:
      return kMaxEscapedPerUnit * value.utf8().size();
    case Value::Kind::Utf16:
      return kMaxEscapedPerUnit * value.utf16().size();
    default:
      return kMaxNumberText;
  }
}

char* writeValue(char* out, const Value& value, Context context) {
  switch (value.kind()) {
    case Value::Kind::Utf8:
      return writeEscaped(out, value.utf8(), context);
    case Value::Kind::Utf16:
      return writeEscaped(out, value.utf16(), context);
    case Value::Kind::Signed:
      return writeNumber(out, value.asSigned());
    case Value::Kind::Unsigned:
      return writeNumber(out, value.asUnsigned());
    case Value::Kind::Double:
      return writeNumber(out, value.asDouble());
    case Value::Kind::Float:
      return writeNumber(out, value.asFloat());
  }
  return out;
}

// Our own output is well-formed UTF-8 by construction, so it is decoded without checks.
// A code unit never needs more than the bytes it came from.
std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string out(s.size(), u'\0');
  char16_t* q = out.data();
  auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* end = b + s.size();
  while (b < end) {
    uint32_t c = *b;
    if (c < 0x80) {
      *q++ = char16_t(c);
      b += 1;
    } else if (c < 0xE0) {
      *q++ = char16_t(((c & 0x1F) << 6) | (b[1] & 0x3F));
      b += 2;
    } else if (c < 0xF0) {
      *q++ = char16_t(((c & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
      b += 3;
    } else {
      uint32_t cp =
          ((c & 0x07) << 18) | ((b[1] & 0x3F) << 12) | ((b[2] & 0x3F) << 6) | (b[3] & 0x3F);
      // Beyond the 16-bit range a character becomes a surrogate pair: U+1F600 less 0x10000 is
      // 0xF600, which gives 0xD83D and 0xDE00.
      cp -= 0x10000;
      *q++ = char16_t(0xD800 + (cp >> 10));
      *q++ = char16_t(0xDC00 + (cp & 0x3FF));
      b += 4;
    }
  }
  out.resize(size_t(q - out.data()));
  return out;
}

}  // namespace

Document::Document() {
  // The document node must be pushed first: serialize finds the top-level nodes through index 0.
  nodes_.push_back(Node{});
  nodes_[0].kind = Kind::Document;
}

// The reference goes stale when newNode grows the vector, so code that adds a node must index
// nodes_ again afterwards.
Document::Node& Document::node(NodeId id) {
  auto i = static_cast<uint32_t>(id);
  if (i >= nodes_.size()) throwInvalidArg("no such XML node");
  return nodes_[i];
}

Document::Node& Document::element(NodeId id) {
  Node& n = node(id);
  if (n.kind != Kind::Element) throwInvalidArg("the XML node is not an element");
  return n;
}

uint32_t Document::newNode(Kind kind, uint32_t name) {
  // kNone stands for "no link", so no node may get it as its index.
  if (nodes_.size() >= kNone) throw Error(status::kOutOfMemory, "too many XML nodes");
  Node& n = nodes_.emplace_back();
  n.kind = kind;
  n.name = name;
  return static_cast<uint32_t>(nodes_.size() - 1);
}

Document::Span Document::finishSpan(size_t start) {
  // Spans hold 32-bit offsets and lengths. Cutting the arena back to `start` drops the new value
  // and leaves the earlier ones intact.
  if (arena_.size() > UINT32_MAX) {
    arena_.resize(start);
    throw Error(status::kOutOfMemory, "XML document values exceed 4 GiB");
  }
  return Span{static_cast<uint32_t>(start), static_cast<uint32_t>(arena_.size() - start)};
}

Document::Span Document::store(const Value& value, Context context) {
  size_t start = arena_.size();
  // The arena grows to the worst case, the value is written in place, and the arena is cut to what
  // was used: 42 stored at offset 100 ends it at 102 and yields the span {100, 2}.
  arena_.resize(start + valueBound(value));
  arena_.resize(size_t(writeValue(arena_.data() + start, value, context) - arena_.data()));
  return finishSpan(start);
}

void Document::throwForeignName() {
  throwInvalidArg("name of another XML document");
}

NodeId Document::createProcessingInstruction(std::string_view target, std::string_view data) {
  // Exactly "xml" makes a declaration, whose data is checked; other spellings such as "XML" are
  // refused.
  bool declaration = target == "xml";
  if (!declaration && equalsIgnoringAsciiCase(target, "xml"))
    throwInvalidArg("processing-instruction target \"" + std::string(target) + "\" is reserved");
  if (target.find(':') != std::string_view::npos)
    throwInvalidArg("processing-instruction target \"" + std::string(target) + "\" holds a colon");
  if (declaration && !isDeclarationData(data))
    throwInvalidArg("XML declaration data \"" + std::string(data) + "\" is not valid");
  uint32_t name = names_.intern(target);
  size_t start = arena_.size();
  appendEscaped(arena_, data, Context::Raw);
  // The search runs over the bytes as stored, and a hit takes them out of the arena again before
  // throwing.
  if (std::string_view(arena_).substr(start).find("?>") != std::string_view::npos) {
    arena_.resize(start);
    throwInvalidArg("processing-instruction data must not hold \"?>\"");
  }
  Span bytes = finishSpan(start);
  uint32_t id = newNode(declaration ? Kind::Declaration : Kind::Instruction, name);
  nodes_[id].bytes = bytes;
  return NodeId{id};
}

NodeId Document::createElement(Name name) {
  return NodeId{newNode(Kind::Element, checkedName(name))};
}

void Document::setAttribute(NodeId element, Name name, const Value& value) {
  uint32_t last = this->element(element).links.lastAttribute;
  // Checked before the value is stored, so that a refused name adds nothing to the arena.
  checkedName(name);
  Span v = store(value, Context::Attribute);
  if (last != kNone) {
    // Starts at the first attribute and stops after the last. A name already present keeps its
    // place and gets the new span; its old bytes stay in the arena unused.
    for (uint32_t a = attributes_[last].next;; a = attributes_[a].next) {
      if (attributes_[a].name == name.id()) {
        attributes_[a].value = v;
        return;
      }
      if (a == last) break;
    }
  }
  if (attributes_.size() >= kNone) throw Error(status::kOutOfMemory, "too many XML attributes");
  auto id = static_cast<uint32_t>(attributes_.size());
  // The new attribute points to the first one, or to itself when alone. With attributes 0 and 1
  // present, number 2 gets next = 0, attribute 1 gets next = 2, and 2 becomes the last.
  attributes_.push_back(Attribute{name.id(), last == kNone ? id : attributes_[last].next, v});
  if (last != kNone) attributes_[last].next = id;
  nodes_[static_cast<uint32_t>(element)].links.lastAttribute = id;
}

void Document::setText(NodeId element, const Value& value) {
  auto parent = static_cast<uint32_t>(element);
  uint32_t last = this->element(element).links.lastChild;
  Span bytes{0, 0};
  // Stored before the old children are let go, so that a throw here leaves the element unchanged.
  if (!value.emptyText()) bytes = store(value, Context::Text);
  if (last != kNone) {
    uint32_t c = nodes_[last].next;
    for (;;) {
      // Read before the links are cleared. The old children stay in nodes_ without a parent, so an
      // element among them can be appended elsewhere.
      uint32_t next = nodes_[c].next;
      nodes_[c].parent = kNone;
      nodes_[c].next = kNone;
      if (c == last) break;
      c = next;
    }
    nodes_[parent].links.lastChild = kNone;
  }
  // Empty text leaves no node at all, and the element is written as one without content.
  if (bytes.length == 0) return;
  uint32_t text = newNode(Kind::Text, 0);
  nodes_[text].bytes = bytes;
  nodes_[text].parent = parent;
  nodes_[text].next = text;
  nodes_[parent].links.lastChild = text;
}

void Document::appendChild(NodeId parentId, NodeId childId) {
  Node& parent = node(parentId);
  Node& child = node(childId);
  auto p = static_cast<uint32_t>(parentId);
  auto c = static_cast<uint32_t>(childId);
  if (parent.kind != Kind::Element && parent.kind != Kind::Document)
    throwInvalidArg("only elements and the document take children");
  // Text nodes come only from setText, which links them itself. Run nodes pass, as appendRun
  // relies on this method.
  if (child.kind == Kind::Document || child.kind == Kind::Text)
    throwInvalidArg("the XML node cannot be appended");
  if (child.parent != kNone) throwInvalidArg("the XML node already has a parent");
  // Only a node with children can be an ancestor of the new parent; a leaf is checked at
  // once, so building a tree top-down stays linear.
  bool cycle = p == c;
  if (!cycle && child.kind == Kind::Element && child.links.lastChild != kNone)
    for (uint32_t a = nodes_[p].parent; a != kNone && !cycle; a = nodes_[a].parent) cycle = a == c;
  if (cycle) throwInvalidArg("an XML node cannot be appended below itself");
  if (child.kind == Kind::Declaration &&
      (parent.kind != Kind::Document || parent.links.lastChild != kNone))
    throwInvalidArg("the XML declaration must be the document's first node");
  if (child.kind == Kind::Element && parent.kind == Kind::Document) {
    // The last of the checks: nothing is changed before it, so a refused append leaves the tree as
    // it was.
    if (hasRoot_) throwInvalidArg("the XML document already has a root element");
    hasRoot_ = true;
  }
  child.parent = p;
  if (parent.links.lastChild == kNone) {
    child.next = c;
  } else {
    // With children 4 and 6, the last (6) points to 4. Appending 9 sets 9 to point to 4 and 6 to
    // point to 9, and makes 9 the last.
    child.next = nodes_[parent.links.lastChild].next;
    nodes_[parent.links.lastChild].next = c;
  }
  parent.links.lastChild = c;
}

void Document::Run::start(Name name) {
  uint32_t id = doc_.checkedName(name);
  // Ends the start tag of the enclosing element, which may be the run's parent in the tree, now
  // that it has content.
  closeStartTag();
  out_.put(doc_.names_[id].open);
  open_.push_back(id);
  tagOpen_ = true;
  tagAttributes_.clear();
}

void Document::Run::attribute(Name name, const Value& value) {
  uint32_t id = doc_.checkedName(name);
  // An open tag the run did not start is its parent's, which it must not change.
  if (!tagOpen_ || open_.empty()) throwInvalidArg("an XML attribute must come before the content");
  // A repeated name throws here, whereas setAttribute replaces the value: the earlier one has
  // already gone to the output.
  if (std::find(tagAttributes_.begin(), tagAttributes_.end(), id) != tagAttributes_.end())
    throwInvalidArg("the XML attribute is already given");
  tagAttributes_.push_back(id);
  std::string_view markup = doc_.names_[id].attribute;
  // Room for the markup, the longest form of the value and the closing quote; commit then takes
  // only what was written.
  char* p = out_.room(markup.size() + valueBound(value) + 1);
  p = writeValue(put(p, markup), value, Context::Attribute);
  *p++ = '"';
  out_.commit(p);
}

void Document::Run::text(const Value& value) {
  if (open_.empty()) throwInvalidArg("XML text needs an open element");
  // Returns before the start tag is closed, so attributes may still follow and the element can
  // still end as "/>".
  if (value.emptyText()) return;
  closeStartTag();
  out_.commit(writeValue(out_.room(valueBound(value)), value, Context::Text));
}

void Document::Run::end() {
  if (open_.empty()) throwInvalidArg("no XML element is open");
  out_.put(tagOpen_ ? std::string_view("/>") : std::string_view(doc_.names_[open_.back()].close));
  // Cleared even after "/>": the enclosing element's start tag was closed when this one began.
  tagOpen_ = false;
  open_.pop_back();
}

void Document::appendRun(NodeId parent, RunFunction write) {
  // Throws for a parent that is not an element before a node or a callback is added.
  element(parent);
  if (runs_.size() >= kNone) throw Error(status::kOutOfMemory, "too many XML runs");
  uint32_t id = newNode(Kind::Run, 0);
  nodes_[id].run = static_cast<uint32_t>(runs_.size());
  // Kept, not called: the callback runs each time the document is serialized, so what it uses must
  // live until then.
  runs_.push_back(std::move(write));
  appendChild(parent, NodeId{id});
}

void Document::reserve(size_t nodes, size_t attributes, size_t valueBytes) {
  // The arguments count what is still to come, on top of what is already held.
  nodes_.reserve(nodes_.size() + nodes);
  attributes_.reserve(attributes_.size() + attributes);
  arena_.reserve(arena_.size() + valueBytes);
}

// The start tag of an element with children is left open (out.tagOpen_) until its first
// content, so that an element whose runs write nothing still comes out as "<Name/>".
void Document::writeSubtree(Run& out, uint32_t root) const {
  Output& o = out.out_;
  uint32_t n = root;
  // Walks without recursion, so depth costs no call stack: an element with children moves `n` down
  // to its first child, and the inner loop below climbs back through the parent links.
  for (;;) {
    const Node& x = nodes_[n];
    switch (x.kind) {
      case Kind::Document:
        break;
      case Kind::Text:
        out.closeStartTag();
        o.put(std::string_view(arena_).substr(x.bytes.offset, x.bytes.length));
        break;
      case Kind::Run:
        // Elements the callback left open are ended for it, so the next node starts at the
        // parent's level.
        runs_[x.run](out);
        while (!out.open_.empty()) out.end();
        break;
      case Kind::Instruction:
      case Kind::Declaration:
        out.closeStartTag();
        o.put("<?");
        o.put(names_[x.name].name());
        if (x.bytes.length) {
          o.put(" ");
          o.put(std::string_view(arena_).substr(x.bytes.offset, x.bytes.length));
        }
        o.put("?>");
        break;
      case Kind::Element: {
        out.closeStartTag();
        o.put(names_[x.name].open);
        if (uint32_t last = x.links.lastAttribute; last != kNone) {
          for (uint32_t a = attributes_[last].next;; a = attributes_[a].next) {
            const Attribute& attr = attributes_[a];
            o.put(names_[attr.name].attribute);
            o.put(std::string_view(arena_).substr(attr.value.offset, attr.value.length));
            o.put("\"");
            if (a == last) break;
          }
        }
        if (x.links.lastChild != kNone) {
          out.tagOpen_ = true;
          n = nodes_[x.links.lastChild].next;
          continue;
        }
        o.put("/>");
        break;
      }
    }
    // Done with n: move to its next sibling, closing each parent whose last child it was.
    for (;;) {
      // Tested before the links are followed, so the walk never leaves the subtree for the root's
      // siblings.
      if (n == root) return;
      uint32_t parent = nodes_[n].parent;
      if (nodes_[parent].links.lastChild != n) {
        n = nodes_[n].next;
        break;
      }
      // A tag still open here means that no child wrote anything.
      o.put(out.tagOpen_ ? std::string_view("/>")
                         : std::string_view(names_[nodes_[parent].name].close));
      out.tagOpen_ = false;
      n = parent;
    }
  }
}

void Document::serialize(Output& out) const {
  Run writer(*this, out);
  if (uint32_t last = nodes_[0].links.lastChild; last != kNone) {
    uint32_t first = nodes_[last].next;
    for (uint32_t c = first;; c = nodes_[c].next) {
      // A line break goes between top-level nodes only, with none after the last.
      if (c != first) out.put("\n");
      writeSubtree(writer, c);
      if (c == last) break;
    }
  }
}

void Document::serialize(std::string& out) const {
  Output output([&out](std::string_view piece) { out.append(piece); });
  serialize(output);
  // Passes on what `output` may still hold; without it the end of the text could be missing from
  // `out`.
  output.flush();
}

std::string Document::toUtf8() const {
  std::string out;
  serialize(out);
  return out;
}

std::u16string Document::toUtf16() const {
  return utf8ToUtf16(toUtf8());
}

}  // namespace kelda::xmldom
