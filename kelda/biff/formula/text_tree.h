#pragma once
// The text of an expression while it is built from its tokens: each node is a row of
// pieces (text, or a node made before), so that wrapping a subexpression in an
// operator or a call does not copy its text. The text is laid out once at the end, in
// time linear in its length.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::biff::formula {

class TextTree {
 public:
  using Node = uint32_t;

  // Pieces of the node being made, in order; `close` makes them a node.
  void text(std::u16string_view s);
  void child(Node n);
  Node close();
  // A node of one text.
  Node leaf(std::u16string_view s) {
    text(s);
    return close();
  }
  // The text of a node and everything in it.
  std::u16string flatten(Node root) const;
  void clear();

 private:
  static constexpr uint32_t kText = 0xFFFFFFFFu;
  struct Piece {
    uint32_t node;  // kText for text
    uint32_t offset, length;
  };
  struct Range {
    uint32_t begin, end;
  };
  std::u16string pool_;
  std::vector<Piece> pieces_;
  std::vector<Range> nodes_;
  uint32_t open_ = 0;  // first piece of the node being made
};

}  // namespace kelda::biff::formula
