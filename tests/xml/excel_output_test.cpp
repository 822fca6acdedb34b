// Our export of each corpus workbook against the XML Spreadsheet Excel itself saved from it
// (expected/<file>/excel2011/workbook.xml2003.xml), element for element: the workbook options,
// the palette entries Excel lists, per worksheet the table's counts, every column, row and cell
// (index, type, value, merge, formula) and what its style means (fonts, alignment, borders,
// interior, number format, protection, whatever the style ids), and the worksheet options.
//
// Every difference has a kind (where it is, what it is, which side has it); each kind that
// stays is in kKnown with the reason, and a kind met that is not there fails, as does an entry
// that no file shows any more.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "kelda/format/palette.h"
#include "kelda/platform/automation/variant.h"
#include "tests/support/paths.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSs = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr std::string_view kX = "urn:schemas-microsoft-com:office:excel";

// Properties by name: "Font@ss:Bold", "Border:Bottom@ss:LineStyle", "Panes/Pane/ActiveRow" ...
using Props = std::map<std::string, std::string>;

// Turns a null string into an empty view, so the callers need no check of their own. The view
// points into libxml2's memory and must be copied before that memory is freed.
std::string_view text(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}
// libxml2 keeps the prefix apart from the name, so ss:Data and Data both give "Data".
std::string localName(xmlNodePtr n) {
  return std::string(text(n->name));
}

// An attribute's name with the prefix its namespace has in the format's documents.
std::string attributeName(xmlAttrPtr a) {
  // The prefix comes from the namespace's URI, not from the document's own choice of prefix. Two
  // documents that bind different prefixes to the same URI therefore still give the same key, such
  // as "ss:Index". An attribute in some other namespace gets "?:", which keeps it from passing for
  // an attribute without one.
  std::string_view ns = a->ns ? text(a->ns->href) : std::string_view();
  std::string prefix = ns == kSs ? "ss:" : ns == kX ? "x:" : ns.empty() ? "" : "?:";
  return prefix + std::string(text(a->name));
}

Props attributes(xmlNodePtr n) {
  Props out;
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    // libxml2 hands over a newly allocated string here, so it is copied into the map before
    // xmlFree. Entity references are replaced by their text (the last argument).
    xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
    out[attributeName(a)] = std::string(text(v));
    xmlFree(v);
  }
  return out;
}

// Joins the text of everything under the node, so a comment whose text is split up by font markup
// comes out as one string. A null node gives "", which lets callers pass the result of child for
// an element that may be absent.
std::string content(xmlNodePtr n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string out(text(v));
  xmlFree(v);
  return out;
}

// Child elements in document order, without the text and comment nodes between them. The name is
// matched without its namespace, and an empty name takes every element. A null parent gives an
// empty list, so a chain of child calls needs no check at each step.
std::vector<xmlNodePtr> children(xmlNodePtr n, std::string_view name = {}) {
  std::vector<xmlNodePtr> out;
  for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && (name.empty() || text(c->name) == name)) out.push_back(c);
  return out;
}

xmlNodePtr child(xmlNodePtr n, std::string_view name) {
  auto found = children(n, name);
  return found.empty() ? nullptr : found.front();
}

// The children of an options element as paths to their text ("" for an empty element).
void flattenOptions(xmlNodePtr n, const std::string& prefix, Props& out) {
  // Recurses until an element has no child elements: a Pane in Panes holding ActiveRow 3 becomes
  // "Panes/Pane/ActiveRow" = "3". Siblings of one name share a path, so the later one's value
  // replaces the earlier one's.
  for (xmlNodePtr c : children(n)) {
    const std::string path = prefix + localName(c);
    if (children(c).empty())
      out[path] = content(c);
    else
      flattenOptions(c, path + "/", out);
  }
}

// A style's own properties.
Props styleProps(xmlNodePtr style) {
  Props out;
  for (xmlNodePtr part : children(style)) {
    const std::string name = localName(part);
    // Borders holds one Border element per side, so the side has to go into the key or the sides
    // would overwrite each other. A Border with Position Bottom and LineStyle Continuous gives
    // "Border:Bottom" = "" and "Border:Bottom@ss:LineStyle" = "Continuous". The position itself is
    // erased, since the key already tells it.
    if (name == "Borders") {
      for (xmlNodePtr border : children(part, "Border")) {
        Props a = attributes(border);
        const std::string position = "Border:" + a["ss:Position"];
        a.erase("ss:Position");
        out[position] = "";  // the border is there, whatever it holds
        for (auto& [k, v] : a) out[position + "@" + k] = v;
      }
      continue;
    }
    for (auto& [k, v] : attributes(part)) out[name + "@" + k] = v;
  }
  return out;
}

struct Cell {
  Props props;  // Data@ss:Type, Data (its text), ss:MergeAcross, ss:Formula, Style:...
};

// One worksheet with its indexes, spans and style ids resolved. Columns, rows and cells are keyed
// from 0, cells by row and then column, and their style is spelled out in their properties, so two
// documents can be compared although they number their styles differently.
struct Sheet {
  std::string name;
  Props table, options, pageBreaks;
  std::map<int64_t, Props> columns, rows;
  std::map<std::pair<int64_t, int64_t>, Props> cells;
};

// What parse takes from a document. The book owns the libxml2 tree and frees it in its destructor,
// so it is handed on by reference: a copy would free the same tree twice. The properties are
// copied strings and do not depend on the tree.
struct Book {
  xmlDocPtr doc = nullptr;
  Props workbook, colors;
  Props defaultStyle;
  std::map<std::string, Props> styles;  // effective: the Default style's and its own
  std::vector<Sheet> sheets;
  ~Book() {
    if (doc) xmlFreeDoc(doc);
  }
};

int64_t indexOr(const Props& a, int64_t next) {
  auto it = a.find("ss:Index");
  // ss:Index counts from 1 and the keys here from 0, so "5" gives 4. Without the attribute the
  // element follows the one before it, at next.
  return it == a.end() ? next : std::atoll(it->second.c_str()) - 1;
}

// What the format takes when a style leaves it out: a property at its default means what its
// absence means, and is compared as absent.
const std::pair<std::string_view, std::string_view> kFormatDefaults[] = {
    {"Font@ss:FontName", "Arial"},
    {"Font@ss:Size", "10"},
    {"Font@x:CharSet", "0"},
    {"Font@ss:Bold", "0"},
    {"Font@ss:Italic", "0"},
    {"Alignment@ss:Vertical", "Bottom"},
    {"Alignment@ss:Horizontal", "General"},
    {"Protection@ss:Protected", "1"},
};

// Removes a property only if its text equals the format's default, ignoring case: Font@ss:Bold "0"
// goes, "1" stays. After this a style that writes the default and one that leaves it out compare
// as equal.
void dropDefaults(Props& props) {
  for (auto [key, value] : kFormatDefaults)
    if (auto it = props.find(std::string(key));
        it != props.end() && strcasecmp(it->second.c_str(), value.data()) == 0)
      props.erase(it);
}

// Copies a style's effective properties in among the element's own. The "Style " prefix keeps the
// two apart and becomes part of the difference kinds, as in "Cell Style Font@ss:Size: differs". An
// id that no style has falls back to the Default style.
void addStyle(Props& props, const Book& book, const std::string& id) {
  auto it = book.styles.find(id);
  const Props& style = it == book.styles.end() ? book.defaultStyle : it->second;
  for (auto& [k, v] : style) props["Style " + k] = v;
}

// Excel for the Mac writes a line break in a text as a carriage return.
std::string normalisedText(std::string s) {
  // A carriage return with a line feed after it counts as one break: both "a\r\nb" and "a\rb"
  // become "a\nb". An XML parser already turns literal carriage returns into line feeds, so those
  // met here were written as character references.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Fills a book in the order its parts depend on each other: the styles first, with inheritance
// worked out, then per sheet the columns, whose styles the cells may take, and then the rows with
// their cells. Returns false if the document did not parse or has no root element.
bool parse(Book& book, xmlDocPtr doc) {
  // Taken over before the checks, so that the book frees the document on the failure path as well.
  book.doc = doc;
  xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!root) return false;
  flattenOptions(child(root, "ExcelWorkbook"), "", book.workbook);
  for (xmlNodePtr color : children(child(child(root, "OfficeDocumentSettings"), "Colors"), "Color"))
    book.colors[content(child(color, "Index"))] = content(child(color, "RGB"));
  xmlNodePtr styles = child(root, "Styles");
  // A pass of its own, because the next loop starts each style from the Default style, wherever in
  // the list that stands.
  for (xmlNodePtr style : children(styles, "Style"))
    if (attributes(style)["ss:ID"] == "Default") book.defaultStyle = styleProps(style);
  for (xmlNodePtr style : children(styles, "Style")) {
    // The effective properties are built in three steps: start from the Default style or the
    // parent, remove what belongs to each part this style has, then lay its own properties on top.
    // A parent is looked up among the styles done so far, so it has to stand earlier in the list.
    Props a = attributes(style);
    Props effective = book.defaultStyle;
    // A style built on a named one (ss:Parent) starts from it.
    if (auto parent = a.find("ss:Parent"); parent != a.end())
      if (auto it = book.styles.find(parent->second); it != book.styles.end())
        effective = it->second;
    // Each part a style has (Font, Alignment ...) is whole: what it leaves out takes the
    // format's default, not the Default style's (Excel leaves out a size of 10 under a Default
    // of 12).
    for (xmlNodePtr part : children(style)) {
      // The prefix has to match the keys styleProps makes: "Font@" for a Font part, but "Border:"
      // for Borders. With a Default font of size 12, a style whose Font gives just a name loses
      // the inherited "Font@ss:Size" here, and its size then counts as the format's 10. A style
      // with no Font part keeps the 12.
      const std::string prefix = localName(part) == "Borders" ? "Border:" : localName(part) + "@";
      for (auto it = effective.begin(); it != effective.end();)
        it = it->first.rfind(prefix, 0) == 0 ? effective.erase(it) : std::next(it);
    }
    for (auto& [k, v] : styleProps(style)) effective[k] = v;
    book.styles[a["ss:ID"]] = effective;
  }
  // Runs on the merged styles, so a default is dropped whether it was inherited or written by the
  // style itself.
  for (auto& [id, props] : book.styles) dropDefaults(props);
  dropDefaults(book.defaultStyle);
  for (xmlNodePtr ws : children(root, "Worksheet")) {
    Sheet sheet;
    sheet.name = attributes(ws)["ss:Name"];
    xmlNodePtr table = child(ws, "Table");
    sheet.table = attributes(table);
    // A cell without a style of its own has its row's, else its column's, else the table's.
    const std::string tableStyle =
        sheet.table.count("ss:StyleID") ? sheet.table["ss:StyleID"] : "Default";
    // Style ids mean something only inside their own document. The table's id is kept in
    // tableStyle for the columns and cells and taken out of the compared properties.
    sheet.table.erase("ss:StyleID");
    std::map<int64_t, std::string> columnStyles;
    int64_t nextCol = 0;
    for (xmlNodePtr col : children(table, "Column")) {
      Props a = attributes(col);
      const int64_t first = indexOr(a, nextCol);
      // ss:Span counts the further columns after the first: a column at 2 with a span of 3 stands
      // for 2 to 5, and the next one without an index is 6.
      const int64_t span = a.count("ss:Span") ? std::atoll(a["ss:Span"].c_str()) : 0;
      a.erase("ss:Index");
      a.erase("ss:Span");
      const std::string id = a.count("ss:StyleID") ? a["ss:StyleID"] : tableStyle;
      a.erase("ss:StyleID");
      addStyle(a, book, id);
      // Writes a range out as one entry per column, so that it compares equal to the same columns
      // written one by one. A span is cut at 256 columns, which bounds the work for an overlong
      // one.
      for (int64_t c = first; c <= first + span && c < first + 256; ++c) {
        sheet.columns[c] = a;
        columnStyles[c] = id;
      }
      nextCol = first + span + 1;
    }
    int64_t nextRow = 0;
    for (xmlNodePtr row : children(table, "Row")) {
      Props a = attributes(row);
      const int64_t r = indexOr(a, nextRow);
      const int64_t span = a.count("ss:Span") ? std::atoll(a["ss:Span"].c_str()) : 0;
      // Works as for columns: a row at 3 with a span of 2 covers 3 to 5 and the next one is 6. The
      // row's cells are stored under its first row.
      nextRow = r + span + 1;
      int64_t nextCell = 0;
      for (xmlNodePtr cell : children(row, "Cell")) {
        Props c = attributes(cell);
        const int64_t col = indexOr(c, nextCell);
        // The cells a merge covers are not written, so the next cell without an index comes after
        // them: a cell at 1 with MergeAcross 2 covers 1 to 3, and the next is 4.
        nextCell =
            col + 1 + (c.count("ss:MergeAcross") ? std::atoll(c["ss:MergeAcross"].c_str()) : 0);
        c.erase("ss:Index");
        std::string id = tableStyle;
        // Each later assignment overrides the one before, so the order runs from the weakest
        // source, the table, to the strongest, the cell itself.
        if (auto it = columnStyles.find(col); it != columnStyles.end()) id = it->second;
        if (a.count("ss:StyleID")) id = a["ss:StyleID"];
        if (c.count("ss:StyleID")) id = c["ss:StyleID"];
        c.erase("ss:StyleID");
        addStyle(c, book, id);
        // A cell without a Data element gets neither of the two keys, so a formatted blank differs
        // from a cell holding an empty text, which has both.
        if (xmlNodePtr data = child(cell, "Data")) {
          Props d = attributes(data);
          c["Data@ss:Type"] = d["ss:Type"];
          c["Data"] = normalisedText(content(data));
        }
        // A comment: its author and its text (Excel's holds the text's fonts as HTML).
        if (xmlNodePtr comment = child(cell, "Comment")) {
          c["Comment@ss:Author"] = attributes(comment)["ss:Author"];
          c["Comment"] = normalisedText(content(child(comment, "Data")));
        }
        sheet.cells[{r, col}] = c;
      }
      a.erase("ss:Index");
      a.erase("ss:Span");
      // Has to follow the cell loop, which reads the row's style id from the same map. A row
      // without a style of its own gets no style properties, whereas a column is always given the
      // one it falls back to.
      if (auto st = a.find("ss:StyleID"); st != a.end()) {
        const std::string id = st->second;
        a.erase(st);
        addStyle(a, book, id);
      }
      // A spanned row is written out as one entry per row, as the columns are, and cut at 65536
      // rows.
      for (int64_t i = r; i <= r + span && i < r + 65536; ++i) sheet.rows[i] = a;
    }
    flattenOptions(child(ws, "WorksheetOptions"), "", sheet.options);
    // Each break by its place: "RowBreak 113" -> "ColEnd 255".
    for (xmlNodePtr list : children(child(ws, "PageBreaks")))
      for (xmlNodePtr b : children(list)) {
        Props fields;
        flattenOptions(b, "", fields);
        // A row break is placed by its Row and a column break by its Column. The place goes into
        // the key, so breaks pair up by where they are and not by their order in the list.
        const std::string at = fields.count("Row") ? fields["Row"] : fields["Column"];
        for (auto& [k, v] : fields)
          if (k != "Row" && k != "Column") sheet.pageBreaks[localName(b) + " " + at + " " + k] = v;
        // Records the break itself, so that one with no fields besides its place is still
        // compared.
        sheet.pageBreaks[localName(b) + " " + at] = "";
      }
    book.sheets.push_back(std::move(sheet));
  }
  return true;
}

// True if both texts are numbers from start to end and differ by no more than 1e-14 of the larger
// one, which lets the same value pass when written with different digits, as 0.5 and 5E-1. Two
// zeros give 0 <= 0 and match. The empty check is needed because strtod reads "" as 0 without
// leaving anything over, which would make it equal to "0".
bool sameNumber(const std::string& a, const std::string& b) {
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA), y = std::strtod(b.c_str(), &endB);
  if (*endA || *endB || a.empty() || b.empty()) return false;
  return std::fabs(x - y) <= 1e-14 * std::max(std::fabs(x), std::fabs(y));
}

// Where a property is compared: a number where both are numbers, else the text.
bool sameValue(const std::string& key, const std::string& ours, const std::string& excel) {
  // Identical text settles most keys' cheapest case. The rules below go by the key, and the first
  // that fits decides: a colour or font name is never tried as a number.
  if (ours == excel) return true;
  // Colours, font names and the protection words are case-blind.
  if (key.find("Color") != std::string::npos || key.find("Protect") != std::string::npos ||
      key.find("FontName") != std::string::npos)
    return strcasecmp(ours.c_str(), excel.c_str()) == 0;
  // Excel for the Mac writes column widths in whole points, measured in its own fonts.
  if (key == "ss:Width" || key == "ss:DefaultColumnWidth") {
    // The difference may be up to one point in either direction: 48 against 48.75 passes, 48
    // against 49.5 does not.
    char* end = nullptr;
    const double x = std::strtod(ours.c_str(), &end), y = std::strtod(excel.c_str(), &end);
    return std::fabs(x - y) <= 1.0;
  }
  return sameNumber(ours, excel);
}

// The differences met, by kind, and how many things were compared.
struct Tally {
  // Counts per kind over all the workbooks. The texts built by compareProps, compareMaps and
  // compareBooks are the keys, and they have to fit the patterns in kKnown, so a change of wording
  // there needs the same change in the table.
  std::map<std::string, size_t> kinds;
  std::map<std::string, std::string> example;
  std::map<std::string, size_t> compared;  // elements by name
  void differ(const std::string& kind, const std::string& where) {
    // Keeps the place where a kind was first met as the example for the failure message. With
    // KELDA_XML_DIFF_ALL set in the environment, every occurrence is printed too.
    if (kinds[kind]++ == 0) example[kind] = where;
    if (getenv("KELDA_XML_DIFF_ALL")) std::cout << "ALL\t" << kind << "\t" << where << "\n";
  }
};

// The kind of a property difference: the area, the property and which side has it.
void compareProps(Tally& tally, const std::string& area, const Props& ours, const Props& excel,
                  const std::string& where) {
  // Goes through the union of both sides' keys, so a property missing on either side is met as
  // well. The values go into the place and not into the kind. This way a thousand cells with
  // different wrong sizes still make one kind, "Cell Style Font@ss:Size: differs".
  std::set<std::string> keys;
  for (auto& [k, v] : ours) keys.insert(k);
  for (auto& [k, v] : excel) keys.insert(k);
  for (const std::string& k : keys) {
    auto o = ours.find(k), e = excel.find(k);
    if (o == ours.end())
      tally.differ(area + " " + k + ": only Excel's", where + " " + k + "=" + e->second);
    else if (e == excel.end())
      tally.differ(area + " " + k + ": only ours", where + " " + k + "=" + o->second);
    else if (!sameValue(k, o->second, e->second))
      tally.differ(area + " " + k + ": differs",
                   where + " " + k + " ours=" + o->second + " Excel=" + e->second);
  }
}

// Column letters have no digit for zero, hence the col + 1 at the start and the c - 1 at each
// step. For row 0 and column 27, c is 28: 27 % 26 is 1, giving B, then c becomes 1 and gives A in
// front, so the name is AB1.
std::string cellName(int64_t row, int64_t col) {
  std::string letters;
  for (int64_t c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

// Pairs the entries of two maps by key and compares the properties of each pair. The name function
// turns a key into the text shown in the place. The compared count goes by Excel's entries, so
// those found only in ours are reported but not counted.
template <typename Key, typename Name>
void compareMaps(Tally& tally, const std::string& area, const std::map<Key, Props>& ours,
                 const std::map<Key, Props>& excel, const std::string& where, Name name) {
  for (auto& [key, props] : excel) {
    ++tally.compared[area];
    auto it = ours.find(key);
    // A missing element is one difference of its own kind. Its properties are not listed as well,
    // which would flood the property kinds with what is really one absence.
    if (it == ours.end()) {
      tally.differ(area + ": only Excel's", where + " " + name(key));
      continue;
    }
    compareProps(tally, area, it->second, props, where + " " + name(key));
  }
  for (auto& [key, props] : ours)
    if (!excel.count(key)) tally.differ(area + ": only ours", where + " " + name(key));
}

// Compares the workbook-wide parts and then the sheets by position. Styles other than the Default
// one are not compared by themselves: they show through the columns, rows and cells that use them.
void compareBooks(Tally& tally, const Book& ours, const Book& excel, const std::string& file) {
  ++tally.compared["ExcelWorkbook"];
  compareProps(tally, "ExcelWorkbook", ours.workbook, excel.workbook, file);
  // Excel lists the palette entries it does not take for granted; each must be ours too.
  for (auto& [index, rgb] : excel.colors) {
    ++tally.compared["Color"];
    auto it = ours.colors.find(index);
    if (it == ours.colors.end() || strcasecmp(it->second.c_str(), rgb.c_str()) != 0)
      tally.differ("Color: differs", file + " " + index);
  }
  ++tally.compared["Style Default"];
  compareProps(tally, "Style Default", ours.defaultStyle, excel.defaultStyle, file);
  // Sheets are paired by their place in the list, so with unequal counts they could be matched
  // with the wrong partner. The file is then left at this one difference, and the loop below can
  // index both lists alike.
  if (ours.sheets.size() != excel.sheets.size()) {
    tally.differ("Worksheet count: differs", file);
    return;
  }
  for (size_t i = 0; i < excel.sheets.size(); ++i) {
    const Sheet& o = ours.sheets[i];
    const Sheet& e = excel.sheets[i];
    const std::string where = file + " [" + e.name + "]";
    ++tally.compared["Worksheet"];
    if (o.name != e.name) tally.differ("Worksheet name: differs", where);
    ++tally.compared["Table"];
    compareProps(tally, "Table", o.table, e.table, where);
    auto index = [](int64_t at) { return std::to_string(at + 1); };
    compareMaps(tally, "Column", o.columns, e.columns, where, index);
    compareMaps(tally, "Row", o.rows, e.rows, where, index);
    compareMaps(tally, "Cell", o.cells, e.cells, where,
                [](const std::pair<int64_t, int64_t>& p) { return cellName(p.first, p.second); });
    ++tally.compared["WorksheetOptions"];
    compareProps(tally, "WorksheetOptions", o.options, e.options, where);
    ++tally.compared["PageBreaks"];
    compareProps(tally, "PageBreaks", o.pageBreaks, e.pageBreaks, where);
  }
}

// The differences that stay, with the reason for each. A kind may hold '*' for any text.
struct Known {
  // Matched by fits against the kinds in the tally, text for text apart from the star.
  std::string_view kind;
  std::string_view reason;
};
// The order matters, as a kind goes to the first pattern that fits. "Cell Style Font@x:Family:
// only Excel's" fits both the first entry and the broad "Cell Style *: only Excel's" further down,
// and counts for the first. A narrow pattern therefore has to stand before a broad one that covers
// it. If it came after, it would take nothing and the test would report it as no longer met.
const Known kKnown[] = {
    // What the model does not hold.
    {"*Font@x:Family: only Excel's",
     "the font family (the FONT record's family byte) is not held by the model"},
    {"ExcelWorkbook FirstVisibleSheet: only Excel's",
     "the first sheet tab shown (WINDOW1's first tab) is not held by the model"},
    {"Column ss:AutoFitWidth: only ours",
     "Excel writes AutoFitWidth=0 only for a width set by hand, a flag the model does not hold; "
     "ours marks every column"},
    {"Row ss:AutoFitHeight: only ours",
     "Excel writes AutoFitHeight=0 only for a height set by hand, a flag the model does not hold; "
     "ours marks every formatted row"},
    {"Cell Style Font@ss:Size: differs",
     "the model holds font sizes in quarter points: a FONT height of 279 twips (13.95 points) is "
     "13.75; and a cell in one of the first 21 formats has the Default style's size in ours"},
    {"Style Default NumberFormat@ss:Format: only Excel's",
     "the Default style has the Normal style's number format in Excel; ours writes none, as our "
     "reader keeps the Default style's number format General"},
    // Not part of our export.
    {"WorksheetOptions Print/*: only Excel's",
     "the file's SETUP marks its printer fields as not valid, which ours keeps (no printer "
     "fields); Excel writes its printer's 600 dpi all the same"},
    {"WorksheetOptions Print/HorizontalResolution: only ours",
     "Excel leaves out a horizontal resolution of 0 (and writes a vertical one of 0); ours writes "
     "both as the SETUP holds them"},
    {"WorksheetOptions Print/PaperSizeIndex: only ours",
     "Excel leaves out a paper size of 0 in one file and writes it in another; ours writes it"},
    {"WorksheetOptions PageSetup/PageMargins: only ours",
     "a file without margin records: the model gives the sheet its own default margins (1.9 cm "
     "left and right, 2.5 cm top and bottom) and ours writes them; Excel takes 0.75 and 1 inch"},
    {"WorksheetOptions FrozenNoSplit: only ours",
     "WINDOW2's frozen-without-split bit is not held by the model: frozen panes are written as "
     "Excel's Freeze Panes makes them"},
    {"WorksheetOptions Panes/Pane/*: only Excel's",
     "the selection (active cell, selected range) of each pane is not held by the model; panes "
     "are written without their Panes list"},
    {"WorksheetOptions PageBreakZoom: only Excel's", "the page-break preview zoom is not exported"},
    {"WorksheetOptions AllowDelete*: only Excel's",
     "the sheet protection's exceptions are not exported"},
    {"WorksheetOptions NoSummary*: only Excel's", "outline settings are not exported"},
    {"ExcelWorkbook SupBook/*: only Excel's",
     "external references and add-in functions' link tables (SUPBOOK, CRN) are not exported"},
    // What Excel for the Mac (Excel 2011, which saved these files) writes its own way.
    {"WorksheetOptions PageLayoutZoom: only Excel's",
     "Excel 2011 writes the page layout view's zoom (0) on every sheet"},
    {"WorksheetOptions ShowPageLayoutZoom: only Excel's",
     "Excel 2011 writes the page layout view's zoom setting"},
    {"ExcelWorkbook Window*: differs",
     "Excel for the Mac moves and sizes the window on its screen (by 20 twips and more)"},
    {"*Color: differs",
     "Excel for the Mac writes the palette's first entries in its own Mac colours (red #DD0806, "
     "magenta #F20884, cyan #00ABEA, navy #000090) where the workbook keeps the default palette; "
     "ours writes the workbook's palette"},
    {"Column ss:Width: differs",
     "Excel for the Mac measures column widths in its own fonts, ours through the width of \"0\" "
     "in font 0 on this screen (a tolerance of one point is allowed)"},
    {"Table ss:DefaultColumnWidth: differs", "as the column widths: measured in Excel's fonts"},
    {"Table ss:DefaultColumnWidth: only ours",
     "Excel leaves the default column width out where it is its own for the font (the files hold "
     "a DEFCOLWIDTH record all the same)"},
    {"Table ss:DefaultRowHeight: differs",
     "Excel for the Mac measures the default row height in its own fonts"},
    {"Table ss:DefaultRowHeight: only ours",
     "Excel leaves the default row height out where it is its own default"},
    {"ExcelWorkbook TabRatio: only ours",
     "Excel for the Mac leaves out a tab ratio of 500 (both files that hold one), writing others"},
    {"Row ss:Height: *",
     "Excel for the Mac writes a row's height only where its fonts do not give it, measured in "
     "its fonts; ours writes the ROW record's height on every formatted row"},
    {"Row: only ours",
     "a ROW record at the default height over no cells: Excel leaves the row out"},
    {"Row: only Excel's",
     "Excel's ss:Span runs over rows of one height, rows the file has no ROW record for included"},
    {"Column: only *",
     "Excel folds a column range that reaches the last column into the table's default width "
     "and style, writing an explicit width for the columns before it; ours writes the COLINFO "
     "records as they are"},
    {"Column ss:Width: only ours", "as above: the folded range's width"},
    {"Table ss:ExpandedColumnCount: differs",
     "as above: the folded range does not count; ours counts every column format"},
    {"*Font@x:CharSet: only ours",
     "Excel writes x:CharSet only for East Asian faces, and never 1 (the default character set); "
     "ours writes the FONT record's character set, which our reader needs back"},
    {"Cell Style NumberFormat@ss:Format: differs",
     "Excel for the Mac puts its [ENG] locale tag before a [$-409] one"},
    {"ExcelWorkbook AcceptLabelsInFormulas: only ours",
     "Excel 2007 and later have no labels in formulas and leave the setting out"},
    {"ExcelWorkbook DoNotCalculateBeforeSave: only ours",
     "the file has no SAVERECALC record, which leaves the model's recalculation before saving "
     "off (as a new workbook has it); Excel takes it as on"},
    // Excel's composed styles.
    {"Cell Style Border:*: only Excel's",
     "Excel gives the first cell of a merged range the borders of the whole range (its m... "
     "styles); ours writes the cell's own format"},
    {"Cell Style Font@ss:Size: only ours",
     "as below: a cell in one of the first 21 formats has the Default style in ours"},
    {"Cell Style *: only Excel's",
     "a cell in one of the first 21 formats has the Default style in ours, as those formats "
     "make no style; Excel writes a style of the cell's format for it"},
    // Values.
    {"Cell Data*: differs",
     "the file's formula results are stale (it was written without recalculating); Excel "
     "recalculated them on opening"},
    {"Cell ss:Formula: differs",
     "in R1C1 a sheet named like an A1 reference (S2) needs no quotes; ours quotes it as A1 "
     "needs, which reads the same"},
    // Sheets.
    {"Worksheet count: differs",
     "chart sheets: Excel's XML leaves them out, ours writes them as empty worksheets"},
    {"ExcelWorkbook ActiveSheet: differs",
     "as above: Excel counts the active sheet without the chart sheets"},
    {"ExcelWorkbook SelectedSheets: only Excel's",
     "as above: the selected chart sheet Excel does not write"},
    {"Worksheet name: differs",
     "the file names the sheet with 55 characters; Excel cuts it to 31, ours keeps it"},
};

// Whether a kind fits a pattern, where '*' is any text.
bool fits(std::string_view kind, std::string_view pattern) {
  // Without a star the whole text has to be equal. With one, the part before it must open the
  // kind, and the rest of the pattern is tried by recursion, which would also handle further
  // stars.
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return kind == pattern;
  if (kind.substr(0, star) != pattern.substr(0, star)) return false;
  const std::string_view rest = pattern.substr(star + 1);
  // Tries each length for the star, beginning with none. For "Cell Data@ss:Type: differs" and
  // "Cell Data*: differs" the star ends up taking "@ss:Type". The loop includes kind.size(), where
  // an empty remainder is left, so a star at the end of a pattern can take everything.
  for (size_t at = star; at <= kind.size(); ++at)
    if (fits(kind.substr(at), rest)) return true;
  return false;
}

// Reads each workbook that has an Excel export beside it, writes it as XML, parses both documents
// into books and adds their differences to one tally. The judgement comes after the loop, because
// kinds and table entries are weighed over the whole corpus and not per file.
TEST(XmlExcelOutput, MatchesExcelsOwnExportOrTheDifferenceIsTabled) {
  const fs::path corpus = corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  machine::ScopedUtcClock clock(fixedTime());
  Tally tally;
  size_t files = 0;
  for (const fs::path& file : corpusFiles()) {
    const fs::path expected =
        corpus / "expected" / file.filename() / "excel2011" / "workbook.xml2003.xml";
    if (!fs::exists(expected)) continue;
    // The palette is the process's: each workbook starts from the default one, as in a
    // process of its own.
    CPalette::process().loadDefaults();
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    ASSERT_TRUE(ctl->Read(automation::Variant::fromString(file.u16string()))) << file;
    const std::string xml = ctl->writeXml();
    // Declared inside the loop, so both trees are freed after each workbook, also when an
    // assertion leaves the test early.
    Book ours, excel;
    ASSERT_TRUE(parse(
        ours, xmlReadMemory(xml.data(), int(xml.size()), "ours.xml", "UTF-8", XML_PARSE_NONET)))
        << file;
    ASSERT_TRUE(parse(excel, xmlReadFile(expected.c_str(), nullptr, XML_PARSE_NONET))) << expected;
    compareBooks(tally, ours, excel, file.filename().string());
    ++files;
  }
  // Without this, an empty tally would make every entry of the table fail as no longer met.
  if (files == 0) GTEST_SKIP() << "no workbook has Excel's own XML beside it";
  size_t compared = 0, differences = 0;
  for (auto& [name, n] : tally.compared) compared += n;
  std::cout << files << " workbooks, " << compared << " elements compared:";
  for (auto& [name, n] : tally.compared) std::cout << " " << name << " " << n;
  std::cout << "\n";
  // Each difference's first pattern, and what each pattern takes.
  std::map<std::string_view, size_t> taken;
  // Gives each kind to a single pattern, so the counts printed below add up to the tabled
  // differences without counting any twice.
  for (auto& [kind, n] : tally.kinds) {
    differences += n;
    const Known* known = nullptr;
    for (const Known& k : kKnown)
      if (!known && fits(kind, k.kind)) known = &k;
    // A kind with no pattern fails here, and the message carries its count and first example. The
    // loop goes on, so one run shows all the new kinds.
    EXPECT_TRUE(known) << n << " x " << kind << ", e.g. " << tally.example[kind];
    if (known) taken[known->kind] += n;
  }
  std::cout << differences << " tabled differences, by reason:\n";
  for (const Known& k : kKnown) {
    std::cout << "  " << taken[k.kind] << "\t" << k.kind << "\n";
    // A pattern that took nothing reads as 0, since the map creates a missing entry with that
    // value. The table describes the corpus as a whole, so removing a file from it can leave an
    // entry unmet just as a change in the export can.
    EXPECT_NE(taken[k.kind], 0u) << "no longer met: " << k.kind;
  }
}

}  // namespace
}  // namespace kelda::test
