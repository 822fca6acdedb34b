#pragma once
// A small XML document object for building a tree top-down and serialising it once:
// processing instructions, elements with attributes in insertion order, text set from
// typed values, append child, and the whole document as UTF-8 or UTF-16 text.
//
// Example:
//   Document doc;
//   doc.appendChild(doc.document(), doc.createProcessingInstruction("xml", "version=\"1.0\""));
//   NodeId book = doc.createElement("Workbook");
//   doc.setAttribute(book, "xmlns", "urn:schemas-microsoft-com:office:spreadsheet");
//   NodeId data = doc.createElement("Data");
//   doc.setText(data, 1.5);
//   doc.appendChild(book, data);
//   doc.appendChild(doc.document(), book);
//   doc.toUtf8();  // <?xml version="1.0"?>\n<Workbook xmlns="urn:..."><Data>1.5</Data></Workbook>
//
// Output: no indentation; document-level nodes are separated by one line feed; an element
// without content is written "<Name/>"; a processing instruction "<?target data?>".
// Values are escaped as escape.h shows and numbers written as number_text.h shows, so the
// text is well-formed XML 1.0 once the root element is appended.
//
// Storage: nodes and attributes live in two vectors and every value is escaped into one
// byte arena when it is set, so building costs no allocation per node and serialising is
// a walk that copies bytes into one reused output buffer (output.h). Names are interned
// per document; `name()` returns a handle that saves the lookup on hot paths.
//
// Runs: content too large to hold as nodes (the cells of a big sheet) is a run, a function
// the document keeps and calls each time it is serialised, which writes its elements
// straight as markup into the output. A run is a child of the element it was appended to
// and is serialised as the elements it writes; it can be detached and appended again like
// an element, but not looked into. What the function reads must stay alive and unchanged
// until the document is serialised.
//
//   doc.appendRun(row, [](Document::Run& run) {
//     run.start(cell);                // <Cell ss:Index="1">2.5</Cell>
//     run.attribute(index, 1);
//     run.text(2.5);
//     run.end();
//   });
//
// An element whose children write nothing is written "<Name/>", as one without children.
//
// Rules enforced with E_INVALIDARG (the tree stays as it was): node ids and names of
// another document; a name that is not an XML name; processing-instruction data holding
// "?>"; an XML declaration ("xml" target) whose data is not version="1.x" with optional
// encoding and standalone, or that is not the document's first child; a second root
// element; appending a node that already has a parent, the document itself, or an
// ancestor of the new parent; attributes, text or a run on anything but an element.
// E_OUTOFMEMORY when the document passes 4 GiB of values or 2^32 nodes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/platform/xmldom/escape.h"
#include "kelda/platform/xmldom/name_table.h"
#include "kelda/platform/xmldom/output.h"
#include "kelda/platform/xmldom/value.h"

namespace kelda::xmldom {

enum class NodeId : uint32_t {};

// An interned name of one document.
class Name {
 public:
  uint32_t id() const { return id_; }

 private:
  friend class Document;
  explicit Name(uint32_t id) : id_(id) {}
  uint32_t id_;
};

class Document {
 public:
  Document();

  // The document node: parent of the processing instructions and the root element.
  NodeId document() const { return NodeId{0}; }

  Name name(std::string_view qualifiedName) { return Name(names_.intern(qualifiedName)); }

  // A processing instruction, not yet in the tree. Target "xml" makes the XML
  // declaration. Data characters XML cannot carry become U+FFFD.
  NodeId createProcessingInstruction(std::string_view target, std::string_view data);
  // An element, not yet in the tree.
  NodeId createElement(Name name);
  NodeId createElement(std::string_view name) { return createElement(this->name(name)); }

  // Sets the attribute; an existing one of the same name keeps its place and gets the value.
  void setAttribute(NodeId element, Name name, const Value& value);
  void setAttribute(NodeId element, std::string_view name, const Value& value) {
    setAttribute(element, this->name(name), value);
  }
  // Replaces the element's content by the value as text (nothing for an empty string).
  // Former children are detached and may be appended elsewhere.
  void setText(NodeId element, const Value& value);
  // Appends child as the last child of parent (an element or the document).
  void appendChild(NodeId parent, NodeId child);

  // Elements written straight as markup by a run (see "Runs" above). The run's names
  // must be this document's. Misuse raises E_INVALIDARG: an attribute outside an element's
  // start tag or given twice, text outside an element, end() with no element open. What is
  // still open when the function returns is closed.
  class Run {
   public:
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Opens an element inside the innermost open one.
    void start(Name name);
    // An attribute of the element just started, before any content.
    void attribute(Name name, const Value& value);
    // Text inside the innermost open element (nothing for an empty string).
    void text(const Value& value);
    // Closes the innermost open element: "<Name/>" when it got no content.
    void end();

   private:
    friend class Document;
    Run(const Document& doc, Output& out) : doc_(doc), out_(out) {}
    // Ends the start tag left open, before the first content of its element.
    void closeStartTag() {
      if (!tagOpen_) return;
      char* p = out_.room(1);
      *p = '>';
      out_.commit(p + 1);
      tagOpen_ = false;
    }
    const Document& doc_;
    Output& out_;
    // Whether the last start tag written (the run's own or its parent's) is still open.
    bool tagOpen_ = false;
    std::vector<uint32_t> open_;           // names of the run's open elements
    std::vector<uint32_t> tagAttributes_;  // attributes of the innermost start tag so far
  };
  using RunFunction = std::function<void(Run&)>;
  // Appends a run as the last child of parent (an element).
  void appendRun(NodeId parent, RunFunction write);

  // Room for this many more nodes, attributes and value bytes.
  void reserve(size_t nodes, size_t attributes, size_t valueBytes);

  // Writes the serialised document to out (out.flush() is left to the caller), or
  // appends it to a string.
  void serialize(Output& out) const;
  void serialize(std::string& out) const;
  std::string toUtf8() const;
  std::u16string toUtf16() const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  enum class Kind : unsigned char { Document, Element, Text, Instruction, Declaration, Run };

  // Bytes of the arena: escaped text ready to be copied out.
  struct Span {
    uint32_t offset;
    uint32_t length;
  };
  // Children and attributes are circular singly linked lists: the owner keeps the last
  // one, whose `next` is the first, so appending is O(1) and needs no second pointer.
  struct ElementLinks {
    uint32_t lastChild;
    uint32_t lastAttribute;
  };
  struct Node {
    uint32_t parent = kNone;
    uint32_t next = kNone;
    uint32_t name = 0;  // element name or instruction target
    union {
      ElementLinks links = {kNone, kNone};  // Document, Element
      Span bytes;                           // Text, Instruction, Declaration: the data
      uint32_t run;                         // Run: its function in runs_
    };
    Kind kind;
  };
  struct Attribute {
    uint32_t name;
    uint32_t next;
    Span value;
  };

  Node& node(NodeId id);
  Node& element(NodeId id);
  uint32_t newNode(Kind kind, uint32_t name);
  Span store(const Value& value, Context context);
  Span finishSpan(size_t start);
  uint32_t checkedName(Name name) const {
    if (name.id() >= names_.size()) throwForeignName();
    return name.id();
  }
  [[noreturn]] static void throwForeignName();
  void writeSubtree(Run& out, uint32_t root) const;

  NameTable names_;
  std::vector<Node> nodes_;
  std::vector<Attribute> attributes_;
  std::string arena_;
  bool hasRoot_ = false;

  std::vector<RunFunction> runs_;
};

}  // namespace kelda::xmldom
