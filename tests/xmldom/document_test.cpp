/*
 * Builds small XML trees through node ids and compares the serialised text exactly. The usual path
 * is to create nodes, set their attributes and text, append them to their parents and append the
 * root to doc.document(), because a node left unattached does not appear in the output. Runs are
 * callbacks that add elements during serialisation, so their effects and their errors show up only
 * then. A table of misuse cases expects an Error with E_INVALIDARG, and the last test gives the
 * output to Python as an independent reader. Each test makes its own Document, so no nodes or
 * names carry over between tests.
 */
#include "kelda/platform/xmldom/document.h"

#include <gtest/gtest.h>

#include <functional>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "tests/xmldom/python_runner.h"

namespace kelda::xmldom {
namespace {

constexpr const char* kSpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";

// A miniature workbook built the way the export builds it: each element is appended to
// its parent once its own content is complete.
Document miniatureWorkbook() {
  Document doc;
  // The xml declaration has to go in before any other child of the document; the misuse test below
  // shows that a later one is refused.
  doc.appendChild(doc.document(), doc.createProcessingInstruction("xml", "version=\"1.0\""));
  doc.appendChild(doc.document(),
                  doc.createProcessingInstruction("mso-application", "progid=\"Excel.Sheet\""));
  NodeId book = doc.createElement("Workbook");
  // Namespace declarations are set like ordinary attributes, and a prefix such as ss: is simply
  // part of the name passed in.
  doc.setAttribute(book, "xmlns", kSpreadsheetNs);
  doc.setAttribute(book, "xmlns:ss", kSpreadsheetNs);

  NodeId styles = doc.createElement("Styles");
  NodeId style = doc.createElement("Style");
  doc.setAttribute(style, "ss:ID", "Default");
  // Narrow and UTF-16 strings are mixed on purpose of coverage: both kinds of value must end up as
  // the same UTF-8 text.
  doc.setAttribute(style, "ss:Name", u"Normal");
  doc.appendChild(styles, style);
  doc.appendChild(book, styles);

  NodeId sheet = doc.createElement("Worksheet");
  // In an attribute the < becomes &lt; while > stays as it is, and U+5B8B becomes the bytes E5 AE
  // 8B.
  doc.setAttribute(sheet, "ss:Name", u"Sheet1 <\u5B8B>");
  NodeId table = doc.createElement("Table");
  NodeId row = doc.createElement("Row");
  doc.setAttribute(row, "ss:Index", 1);
  doc.setAttribute(row, "ss:Height", 13.5);
  // A Name is looked up once and then reused for every cell; the calls take either a Name or a
  // string.
  Name cellName = doc.name("Cell"), index = doc.name("ss:Index"), type = doc.name("ss:Type");
  // The const char* is written as the ss:Type attribute and the Value as the text of Data, so the
  // number 1.5 and the text a&b take different ways through setText.
  const std::pair<const char*, Value> cells[] = {{"Number", 1.5}, {"String", u"a&b"}};
  int column = 1;
  for (const auto& [kind, value] : cells) {
    NodeId cell = doc.createElement(cellName);
    // The column is passed before it is increased, so the two cells get ss:Index 1 and 2.
    doc.setAttribute(cell, index, column++);
    NodeId data = doc.createElement("Data");
    doc.setAttribute(data, type, kind);
    doc.setText(data, value);
    doc.appendChild(cell, data);
    doc.appendChild(row, cell);
  }
  doc.appendChild(table, row);
  doc.appendChild(sheet, table);
  NodeId options = doc.createElement("WorksheetOptions");
  doc.setAttribute(options, "xmlns", "urn:schemas-microsoft-com:office:excel");
  doc.appendChild(options, doc.createElement("Selected"));
  NodeId protect = doc.createElement("ProtectObjects");
  doc.setText(protect, "False");
  doc.appendChild(options, protect);
  doc.appendChild(sheet, options);
  doc.appendChild(book, sheet);
  doc.appendChild(doc.document(), book);
  return doc;
}

// The expected bytes. A newline separates each instruction from the node after it, but nothing is
// put between elements, since added white space would become part of the content. Elements without
// content use the short form, as in <Selected/>.
constexpr const char* kMiniatureText =
    "<?xml version=\"1.0\"?>\n"
    "<?mso-application progid=\"Excel.Sheet\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
    "<Styles><Style ss:ID=\"Default\" ss:Name=\"Normal\"/></Styles>"
    "<Worksheet ss:Name=\"Sheet1 &lt;\xE5\xAE\x8B>\"><Table>"
    "<Row ss:Index=\"1\" ss:Height=\"13.5\">"
    "<Cell ss:Index=\"1\"><Data ss:Type=\"Number\">1.5</Data></Cell>"
    "<Cell ss:Index=\"2\"><Data ss:Type=\"String\">a&amp;b</Data></Cell>"
    "</Row></Table>"
    "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">"
    "<Selected/><ProtectObjects>False</ProtectObjects></WorksheetOptions>"
    "</Worksheet></Workbook>";

TEST(Document, SerializesProcessingInstructionsAndNestedElements) {
  Document doc = miniatureWorkbook();
  EXPECT_EQ(doc.toUtf8(), kMiniatureText);
  // The UTF-16 output must be the same characters as the UTF-8 output, with no byte order mark or
  // changed declaration.
  EXPECT_EQ(doc.toUtf16(), fromUtf8(kMiniatureText));
}

TEST(Document, SerializeAppendsToTheBuffer) {
  Document doc = miniatureWorkbook();
  // The text already in the buffer must survive, so a caller can write a document after other
  // output.
  std::string out = "head:";
  doc.serialize(out);
  EXPECT_EQ(out, std::string("head:") + kMiniatureText);
}

TEST(Document, EmptyDocumentIsEmptyText) {
  Document doc;
  // The element is created but never appended, so it must not reach the output.
  doc.createElement("Detached");
  EXPECT_EQ(doc.toUtf8(), "");
}

TEST(Document, AttributesKeepInsertionOrderAndReplaceInPlace) {
  Document doc;
  NodeId e = doc.createElement("E");
  doc.setAttribute(e, "b", 1);
  doc.setAttribute(e, "a", 2u);
  doc.setAttribute(e, "c", int16_t{-3});
  // The second value for a replaces 2 with 2.25 but keeps its place between b and c. The values
  // also cover int, unsigned, int16_t and float; 2.25 is exact in binary, so its text has no
  // rounding digits.
  doc.setAttribute(e, "a", 2.25f);
  doc.appendChild(doc.document(), e);
  EXPECT_EQ(doc.toUtf8(), "<E b=\"1\" a=\"2.25\" c=\"-3\"/>");
}

TEST(Document, SetTextReplacesContent) {
  Document doc;
  NodeId root = doc.createElement("R");
  NodeId child = doc.createElement("C");
  doc.appendChild(root, child);
  // Setting text removes the existing child C, and the second call replaces the first text instead
  // of adding to it.
  doc.setText(root, u"first");
  doc.setText(root, "second");
  NodeId other = doc.createElement("O");
  // Appending a node that still has a parent is refused, so this call succeeds only if setText
  // cleared C's link to root.
  doc.appendChild(other, child);  // the replaced child was detached
  // Children can still be appended after text has been set; they follow it, giving second and then
  // <O>.
  doc.appendChild(root, other);
  doc.appendChild(doc.document(), root);
  EXPECT_EQ(doc.toUtf8(), "<R>second<O><C/></O></R>");
  // Empty text removes both the text and the child O and leaves no content, so the element is
  // written in its short form.
  doc.setText(root, "");
  EXPECT_EQ(doc.toUtf8(), "<R/>");
}

TEST(Document, DeepNestingNeedsNoRecursion) {
  Document doc;
  Name n = doc.name("n");
  NodeId top = doc.createElement(n);
  NodeId parent = top;
  // Each step hangs a new element below the last one, giving 200001 nested elements with top
  // included. A serialiser that called itself once per level would risk running out of stack here.
  for (int i = 0; i < 200000; ++i) {
    NodeId child = doc.createElement(n);
    doc.appendChild(parent, child);
    parent = child;
  }
  doc.appendChild(doc.document(), top);
  std::string expected;
  for (int i = 0; i < 200000; ++i) expected += "<n>";
  // The innermost element has no children and takes the short form, so there are 200000 opening
  // and closing tags around one <n/>.
  expected += "<n/>";
  for (int i = 0; i < 200000; ++i) expected += "</n>";
  EXPECT_EQ(doc.toUtf8(), expected);
}

// A run writes its elements in its place among the children each time the document is
// serialised, closing what it leaves open; an element whose run writes nothing is empty.
TEST(Document, RunsWriteInPlaceWhenSerialised) {
  Document doc;
  // The names are made before the run is added, because the run only uses them. The lambda holds
  // them and calls by reference, so they must outlive every serialisation of doc.
  const Name cell = doc.name("Cell"), index = doc.name("ss:Index"), data = doc.name("Data");
  NodeId row = doc.createElement("Row");
  doc.appendChild(row, doc.createElement("First"));
  int calls = 0;
  // Adding the run does not call it; the count checked at the end shows when it is called.
  doc.appendRun(row, [&](Document::Run& run) {
    ++calls;
    run.start(cell);
    run.attribute(index, 1);
    run.start(data);
    run.text(u"a<b");
    run.end();
    run.end();
    // This second Cell and its Data are never ended. The serialiser closes them before it goes on
    // to the next child, and Data, having no content, becomes <Data/>.
    run.start(cell);
    run.attribute(index, 2.5);
    run.start(data);
  });
  NodeId empty = doc.createElement("Empty");
  // A run that writes nothing must not force a separate end tag, so the result is <Empty/>.
  doc.appendRun(empty, [](Document::Run&) {});
  doc.appendChild(row, empty);
  doc.appendChild(doc.document(), row);
  const std::string expected =
      "<Row><First/><Cell ss:Index=\"1\"><Data>a&lt;b</Data></Cell>"
      "<Cell ss:Index=\"2.5\"><Data/></Cell><Empty/></Row>";
  // Serialising twice must give the same text and call the run both times, which shows that its
  // output is not kept from the first call.
  EXPECT_EQ(doc.toUtf8(), expected);
  EXPECT_EQ(doc.toUtf8(), expected);
  EXPECT_EQ(calls, 2);
}

// Text far larger than the output's buffer reaches the sink in order, in pieces.
TEST(Document, OutputHandsLargeTextToTheSinkInOrder) {
  Document doc;
  const Name cell = doc.name("c");
  NodeId root = doc.createElement("r");
  NodeId big = doc.createElement("big");
  // 1 << 20 is 1048576 characters in a single text value, while the run below adds many very short
  // pieces. Together they cover both a value larger than the buffer and a buffer filled bit by
  // bit.
  doc.setText(big, std::string(1 << 20, 'x'));
  doc.appendChild(root, big);
  doc.appendRun(root, [&](Document::Run& run) {
    for (int i = 0; i < 100000; ++i) {
      run.start(cell);
      run.text(i);
      run.end();
    }
  });
  doc.appendChild(doc.document(), root);
  std::string expected = "<r><big>" + std::string(1 << 20, 'x') + "</big>";
  for (int i = 0; i < 100000; ++i) expected += "<c>" + std::to_string(i) + "</c>";
  expected += "</r>";
  std::string text;
  size_t pieces = 0;
  // The sink copies each piece at once, so it does not depend on the view staying valid after the
  // call.
  Output out([&](std::string_view piece) {
    text += piece;
    ++pieces;
  });
  doc.serialize(out);
  // Flush before comparing, as the end of the text may still be in the output's buffer.
  out.flush();
  EXPECT_EQ(text, expected);
  // The whole text is about 2.2 million bytes; more than four pieces shows that it was not
  // gathered into one string first.
  EXPECT_GT(pieces, 4u);
}

TEST(Document, MisuseIsRefusedWithInvalidArgument) {
  // Misuse inside a run, found when the document is serialised; the run only looks up the
  // names made here.
  auto inRun = [](std::function<void(Document::Run&, Document&)> misuse) {
    // Wraps a misuse of a run as a case that takes a Document, like the others in the table. The
    // misuse is captured by copy because the returned function is called after inRun has ended.
    return [misuse](Document& d) {
      d.name("a");
      d.name("c");
      NodeId e = d.createElement("e");
      d.appendRun(e, [&d, misuse](Document::Run& run) { misuse(run, d); });
      d.appendChild(d.document(), e);
      // The run is called here, so this is where the error must come out.
      d.toUtf8();
    };
  };
  // Each case makes one forbidden call, and the calls before it are valid, so that the refusal
  // comes from the rule named in the text.
  const std::pair<const char*, std::function<void(Document&)>> cases[] = {
      {"invalid element name", [](Document& d) { d.createElement("1st"); }},
      {"name with space", [](Document& d) { d.createElement("a b"); }},
      {"empty name", [](Document& d) { d.createElement(""); }},
      {"non-ASCII name", [](Document& d) { d.createElement("\xC3\xA9"); }},
      {"invalid attribute name",
       [](Document& d) { d.setAttribute(d.createElement("e"), "x=y", 1); }},
      {"unknown node", [](Document& d) { d.setText(NodeId{99}, "x"); }},
      {"attribute on instruction",
       [](Document& d) { d.setAttribute(d.createProcessingInstruction("pi", ""), "a", 1); }},
      {"text on document", [](Document& d) { d.setText(d.document(), "x"); }},
      {"instruction data with end",
       [](Document& d) { d.createProcessingInstruction("pi", "a?>b"); }},
      {"reserved target", [](Document& d) { d.createProcessingInstruction("XmL", ""); }},
      {"target with colon", [](Document& d) { d.createProcessingInstruction("a:b", ""); }},
      {"declaration without version",
       [](Document& d) { d.createProcessingInstruction("xml", ""); }},
      {"declaration version 2",
       [](Document& d) { d.createProcessingInstruction("xml", "version=\"2.0\""); }},
      {"declaration unquoted",
       [](Document& d) { d.createProcessingInstruction("xml", "version=1.0"); }},
      {"declaration out of order",
       [](Document& d) {
         // XML fixes the order as version, encoding, standalone, so each part here is valid and
         // only the order is wrong.
         d.createProcessingInstruction("xml",
                                       "version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"");
       }},
      {"declaration not first",
       [](Document& d) {
         // Even another instruction ahead of the declaration is enough to make it invalid.
         d.appendChild(d.document(), d.createProcessingInstruction("pi", ""));
         d.appendChild(d.document(), d.createProcessingInstruction("xml", "version=\"1.0\""));
       }},
      {"declaration inside element",
       [](Document& d) {
         d.appendChild(d.createElement("e"),
                       d.createProcessingInstruction("xml", "version=\"1.0\""));
       }},
      {"second root",
       [](Document& d) {
         // A well-formed document has exactly one root element, so the second append must fail.
         d.appendChild(d.document(), d.createElement("a"));
         d.appendChild(d.document(), d.createElement("b"));
       }},
      {"append twice",
       [](Document& d) {
         NodeId c = d.createElement("c");
         // This append is valid and gives c a parent; the next one would put the same node in two
         // places.
         d.appendChild(d.createElement("a"), c);
         d.appendChild(d.createElement("b"), c);
       }},
      {"append to itself",
       [](Document& d) {
         NodeId a = d.createElement("a");
         d.appendChild(a, a);
       }},
      {"append an ancestor",
       [](Document& d) {
         NodeId a = d.createElement("a"), b = d.createElement("b");
         // After b is placed below a, appending a to b would close a loop that no walk over the
         // tree could finish.
         d.appendChild(a, b);
         d.appendChild(b, a);
       }},
      {"append the document",
       [](Document& d) { d.appendChild(d.createElement("a"), d.document()); }},
      {"append below instruction",
       [](Document& d) {
         d.appendChild(d.createProcessingInstruction("pi", ""), d.createElement("a"));
       }},
      {"name of another document",
       [](Document& d) {
         Document other;
         // The fresh document d has been given no names, so n2 can only belong to other. A Name is
         // valid only with the Document that made it.
         for (int i = 0; i < 3; ++i) other.name("n" + std::to_string(i));
         d.createElement(other.name("n2"));
       }},
      {"run on the document", [](Document& d) { d.appendRun(d.document(), {}); }},
      {"run attribute on its parent",
       inRun([](Document::Run& r, Document& d) { r.attribute(d.name("a"), 1); })},
      {"run text outside its elements", inRun([](Document::Run& r, Document&) { r.text("x"); })},
      {"run end past its elements", inRun([](Document::Run& r, Document&) { r.end(); })},
      {"run attribute twice", inRun([](Document::Run& r, Document& d) {
         r.start(d.name("c"));
         r.attribute(d.name("a"), 1);
         // Unlike setAttribute, which replaces a value, a run refuses a repeated attribute.
         r.attribute(d.name("a"), 2);
       })},
      {"run attribute after content", inRun([](Document::Run& r, Document& d) {
         r.start(d.name("c"));
         // The text ends the start tag of c, so an attribute can no longer be added to it.
         r.text("x");
         r.attribute(d.name("a"), 1);
       })},
      {"run name of another document", inRun([](Document::Run& r, Document&) {
         Document other;
         // d has been given just a, c and e, while other makes nine names, so n8 matches none of
         // them.
         for (int i = 0; i < 9; ++i) other.name("n" + std::to_string(i));
         r.start(other.name("n8"));
       })},
  };
  for (const auto& [what, misuse] : cases) {
    // A fresh Document for each case keeps nodes left by one misuse from affecting the next.
    Document doc;
    try {
      misuse(doc);
      // Reached only when nothing was thrown. ADD_FAILURE records the case and lets the loop go
      // on, so one run reports every rule that fails.
      ADD_FAILURE() << what << ": accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), E_INVALIDARG) << what;
    }
  }
}

TEST(Document, AcceptedDeclarationForms) {
  // Covers both kinds of quote, version 1.1, and spaces around the equals sign and at either end.
  for (const char* data :
       {"version=\"1.0\"", "version='1.1'", " version = \"1.0\" encoding=\"UTF-8\"",
        "version=\"1.0\" standalone='no' "}) {
    Document doc;
    doc.appendChild(doc.document(), doc.createProcessingInstruction("xml", data));
    // The data is written unchanged, so a leading space in it gives two spaces after xml. No
    // newline follows the instruction here, because no other node comes after it.
    EXPECT_EQ(doc.toUtf8(), std::string("<?xml ") + data + "?>");
  }
}

// Two lower-case digits per byte, matching Python's bytes.hex(): the byte C3 gives c and 3.
// Reading each byte as unsigned char keeps the index from going negative for bytes above 7F.
std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Python's ElementTree parses the output and gives back every value as it was set, with
// the characters XML cannot carry replaced.
TEST(Document, PythonElementTreeReadsValuesBack) {
  // The lone D800 is followed by the high half of U+1F600, so it stays unpaired and must not
  // swallow the character after it. A raw \r would be read back as a newline, and raw tabs and
  // newlines in an attribute as spaces, so they survive only if written as references.
  const std::u16string nasty = std::u16string(u"&<>\"'\t\n\r\r\n x ") + char16_t(1) +
                               char16_t(0xFFFE) + char16_t(0xD800) + u"\U0001F600\u5B8B\u00E9";
  // The three U+FFFD stand in for U+0001, U+FFFE and the unpaired D800; everything else must come
  // back unchanged.
  const std::string expected = toUtf8(std::u16string(u"&<>\"'\t\n\r\r\n x ") +
                                      u"\uFFFD\uFFFD\uFFFD" + u"\U0001F600\u5B8B\u00E9");
  Document doc;
  doc.appendChild(doc.document(), doc.createProcessingInstruction("xml", "version=\"1.0\""));
  doc.appendChild(doc.document(),
                  doc.createProcessingInstruction("mso-application", "progid=\"Excel.Sheet\""));
  NodeId root = doc.createElement("Workbook");
  doc.setAttribute(root, "xmlns:ss", kSpreadsheetNs);
  doc.setAttribute(root, "a", nasty);
  NodeId cell = doc.createElement("ss:Cell");
  doc.setAttribute(cell, "ss:Index", 7);
  doc.setText(cell, nasty);
  doc.appendChild(root, cell);
  NodeId number = doc.createElement("N");
  doc.setText(number, -1.25e-300);
  doc.appendChild(root, number);
  doc.appendChild(doc.document(), root);

  // The script prints tag, attributes and text for each element. Values are printed in hex so that
  // the newlines and spaces inside them cannot be confused with the layout of the lines.
  auto result = test::runPython(
      "xmldom_etree",
      "import sys, xml.etree.ElementTree as ET\n"
      "h = lambda s: s.encode('utf-8', 'surrogatepass').hex()\n"
      "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
      "    print(e.tag, ' '.join(k + '=' + h(v) for k, v in e.attrib.items()), h(e.text or ''))\n",
      doc.toUtf8());
  if (!result) GTEST_SKIP() << "python3 is absent";
  ASSERT_EQ(result->status, 0) << result->output;
  std::string ns = std::string("{") + kSpreadsheetNs + "}";
  // ElementTree replaces the ss: prefix with the namespace in braces and does not list xmlns:ss as
  // an attribute. Workbook has no text, so its line ends in a space, and N has no attributes,
  // which leaves two spaces after its tag.
  EXPECT_EQ(result->output, "Workbook a=" + hex(expected) + " \n" + ns + "Cell " + ns +
                                "Index=" + hex("7") + " " + hex(expected) + "\n" + "N  " +
                                hex("-1.25e-300") + "\n");
}

}  // namespace
}  // namespace kelda::xmldom
