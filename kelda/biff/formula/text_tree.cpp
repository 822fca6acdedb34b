#include "kelda/biff/formula/text_tree.h"

namespace kelda::biff::formula {

void TextTree::text(std::u16string_view s) {
  if (s.empty()) return;
  pieces_.push_back({kText, uint32_t(pool_.size()), uint32_t(s.size())});
  pool_ += s;
}

void TextTree::child(Node n) {
  pieces_.push_back({n, 0, 0});
}

TextTree::Node TextTree::close() {
  nodes_.push_back({open_, uint32_t(pieces_.size())});
  open_ = uint32_t(pieces_.size());
  return Node(nodes_.size() - 1);
}

std::u16string TextTree::flatten(Node root) const {
  std::u16string out;
  if (root >= nodes_.size()) return out;
  // A child is always made before its parent (a smaller node number), so the walk
  // ends; it keeps its own stack instead of recursing.
  struct Frame {
    uint32_t at, end, node;
  };
  std::vector<Frame> stack{{nodes_[root].begin, nodes_[root].end, root}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.at == f.end) {
      stack.pop_back();
      continue;
    }
    const Piece& p = pieces_[f.at++];
    if (p.node == kText)
      out.append(pool_, p.offset, p.length);
    else if (p.node < f.node)
      stack.push_back({nodes_[p.node].begin, nodes_[p.node].end, p.node});
  }
  return out;
}

void TextTree::clear() {
  pool_.clear();
  pieces_.clear();
  nodes_.clear();
  open_ = 0;
}

}  // namespace kelda::biff::formula
