#pragma once
// A forward-only walk over an XML document held in memory, element by element, on libxml2's
// streaming reader: memory stays bounded by the document's size and nesting, not by a tree of
// it. No network access, no external entities, no DTD loading.
//
//   XmlInput in(bytes);
//   if (in.nextChild(-1) && in.name() == "Workbook")
//     for (int depth = in.depth(); in.nextChild(depth);) visit(in);
//   if (!in.error().empty()) report(in.error());
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelda::xml {

class XmlInput {
 public:
  explicit XmlInput(std::string_view bytes);
  ~XmlInput();
  XmlInput(const XmlInput&) = delete;
  XmlInput& operator=(const XmlInput&) = delete;

  // Moves to the next element whose parent is the element at `parentDepth` (-1: the document)
  // and returns true; false once that parent ends (or the document does). Elements deeper down
  // that the caller did not visit are passed over.
  bool nextChild(int parentDepth);
  // The current element: its local name, namespace URI and depth (the root is at 0).
  std::string_view name() const;
  std::string_view ns() const;
  int depth() const;
  // An attribute of the current element by namespace URI and local name.
  std::optional<std::string> attribute(std::string_view ns, std::string_view local) const;
  // The text of the current element and every element inside it, in document order; the
  // walk goes on after the element's end.
  std::string text();

  // Why the document could not be read to its end (the parser's message with its line);
  // empty while the document is well formed.
  const std::string& error() const { return error_; }

 private:
  int read();
  static void onError(void* self, const void* error);

  void* reader_ = nullptr;
  std::string error_;
};

}  // namespace kelda::xml
