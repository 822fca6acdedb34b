/*
 * Walks an XML document one node at a time on libxml2's pull reader. nextChild() and text() move
 * forward through read(), while name(), ns(), depth() and attribute() look at the node the reader
 * stands on without moving it. The first failure, whether from the constructor, the parser's error
 * callback or a bare negative return, stays in error_, and from then on read() and nextChild()
 * behave as at the end of the input. Callers have to look at error() after a loop to tell a
 * finished document from a broken one.
 */
#include "kelda/xml/xml_input.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <limits>

namespace kelda::xml {

namespace {

xmlTextReaderPtr handle(void* reader) {
  return static_cast<xmlTextReaderPtr>(reader);
}

std::string_view view(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

}  // namespace

XmlInput::XmlInput(std::string_view bytes) {
  // libxml2 takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > size_t(std::numeric_limits<int>::max())) {
    error_ = "the document is larger than 2 GB";
    return;
  }
  // No entity substitution, no DTD loading and no network: the document is read as it is.
  reader_ = xmlReaderForMemory(bytes.data(), int(bytes.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
  if (!reader_) {
    error_ = "the XML parser could not be started";
    return;
  }
  // The callback keeps this object's address, so the object must not move while the reader lives;
  // the deleted copy operations ensure that.
  xmlTextReaderSetStructuredErrorHandler(
      handle(reader_), [](void* self, xmlErrorPtr e) { onError(self, e); }, this);
}

XmlInput::~XmlInput() {
  if (reader_) xmlFreeTextReader(handle(reader_));
}

void XmlInput::onError(void* self, const void* error) {
  auto* in = static_cast<XmlInput*>(self);
  const auto* e = static_cast<const xmlError*>(error);
  // Keeps the first error, as later ones may only follow from it, and skips warnings, which rank
  // below XML_ERR_ERROR.
  if (!in->error_.empty() || !e || e->level < XML_ERR_ERROR) return;
  std::string message = e->message ? e->message : "malformed XML";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  in->error_ = "the XML is not well formed at line " + std::to_string(e->line) + ": " + message;
}

int XmlInput::read() {
  if (!reader_ || !error_.empty()) return 0;
  const int r = xmlTextReaderRead(handle(reader_));
  // Without a message from the callback, the failure would otherwise look like a normal end.
  if (r < 0 && error_.empty()) error_ = "the XML is not well formed";
  return r;
}

bool XmlInput::nextChild(int parentDepth) {
  if (!reader_ || !error_.empty()) return false;
  xmlTextReaderPtr r = handle(reader_);
  // An empty parent (<Table/>) has no children and no end tag to wait for.
  if (parentDepth >= 0 && xmlTextReaderNodeType(r) == XML_READER_TYPE_ELEMENT &&
      xmlTextReaderDepth(r) == parentDepth && xmlTextReaderIsEmptyElement(r))
    return false;
  while (read() == 1) {
    const int type = xmlTextReaderNodeType(r), d = xmlTextReaderDepth(r);
    // With parentDepth 1, an element at depth 2 is a child; one at depth 3 is passed over.
    if (type == XML_READER_TYPE_ELEMENT && d == parentDepth + 1) return true;
    if (d <= parentDepth) return false;
  }
  return false;
}

std::string_view XmlInput::name() const {
  return reader_ ? view(xmlTextReaderConstLocalName(handle(reader_))) : std::string_view();
}

std::string_view XmlInput::ns() const {
  return reader_ ? view(xmlTextReaderConstNamespaceUri(handle(reader_))) : std::string_view();
}

int XmlInput::depth() const {
  return reader_ ? xmlTextReaderDepth(handle(reader_)) : -1;
}

std::optional<std::string> XmlInput::attribute(std::string_view ns, std::string_view local) const {
  if (!reader_) return std::nullopt;
  // The copies give libxml2 the null-terminated strings a string_view does not promise.
  const std::string n(ns), l(local);
  xmlChar* value = xmlTextReaderGetAttributeNs(handle(reader_), BAD_CAST l.c_str(),
                                               ns.empty() ? nullptr : BAD_CAST n.c_str());
  if (!value) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

std::string XmlInput::text() {
  std::string out;
  if (!reader_) return out;
  xmlTextReaderPtr r = handle(reader_);
  if (xmlTextReaderIsEmptyElement(r)) return out;
  // In <a>x<b>y</b>z</a> the end tag of b is one level deeper than a's, so the loop runs on and
  // gives "xyz".
  const int depth = xmlTextReaderDepth(r);
  while (read() == 1) {
    const int type = xmlTextReaderNodeType(r);
    if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(r) == depth) break;
    if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
        type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || type == XML_READER_TYPE_WHITESPACE)
      out += view(xmlTextReaderConstValue(r));
  }
  return out;
}

}  // namespace kelda::xml
