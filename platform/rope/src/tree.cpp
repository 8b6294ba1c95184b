/*
 * Keeps the AVL tree of chunks that a rope sits on. `update` recomputes a node's cached height and
 * summary from its children, so every change must update children before parents. Rotations and
 * `rebalance` restore the AVL balance after a change. `join` concatenates two trees around a
 * childless middle node by walking down the taller tree's inner spine, and `split` cuts by
 * character count and rejoins the pieces with `join` as the recursion unwinds. `build` cuts text
 * into chunks and arranges them as a perfectly balanced tree.
 */
#include "tree.h"

#include "chunk.h"

#include <algorithm>
#include <vector>

namespace platform::rope::detail {

// Children must already be current; the summary is combined in text order (left, own, right),
// since that is the order of the characters.
void update(Node& n) {
  n.height = 1 + std::max(height_of(n.left), height_of(n.right));
  n.sum = combine(combine(sum_of(n.left), n.own), sum_of(n.right));
}

Tree make_leaf(std::string chunk) {
  auto n = std::make_unique<Node>();
  n->own = summarize(chunk);
  n->chunk = std::move(chunk);
  update(*n);
  return n;
}

// A deep copy; the cached fields are copied rather than recomputed, which is valid because they
// depend only on the subtree being copied.
Tree clone(const Tree& t) {
  if (!t)
    return nullptr;
  auto n = std::make_unique<Node>();
  n->chunk = t->chunk;
  n->own = t->own;
  n->sum = t->sum;
  n->height = t->height;
  n->left = clone(t->left);
  n->right = clone(t->right);
  return n;
}

namespace {

// `n` is updated before `l` because `n` becomes `l`'s child; the in-order sequence of chunks is
// unchanged.
Tree rotate_right(Tree n) {
  Tree l = std::move(n->left);
  n->left = std::move(l->right);
  update(*n);
  l->right = std::move(n);
  update(*l);
  return l;
}

Tree rotate_left(Tree n) {
  Tree r = std::move(n->right);
  n->right = std::move(r->left);
  update(*n);
  r->left = std::move(n);
  update(*r);
  return r;
}

// `n` is updated first so the balance uses fresh heights; when the inner grandchild is taller, a
// single rotation would leave the tree unbalanced, so it is rotated first.
Tree rebalance(Tree n) {
  update(*n);
  const int balance = height_of(n->left) - height_of(n->right);
  if (balance > 1) {
    if (height_of(n->left->left) < height_of(n->left->right))
      n->left = rotate_left(std::move(n->left));
    return rotate_right(std::move(n));
  }
  if (balance < -1) {
    if (height_of(n->right->right) < height_of(n->right->left))
      n->right = rotate_right(std::move(n->right));
    return rotate_left(std::move(n));
  }
  return n;
}

// Returns the rightmost node detached with no children (its left subtree stays in `rest`), so it
// can serve as `join`'s middle; `update` resets its height to 1 and its sum to its own summary.
std::pair<Tree, Tree> remove_last(Tree t) {
  if (!t->right) {
    Tree rest = std::move(t->left);
    update(*t);
    return {std::move(rest), std::move(t)};
  }
  auto [rest, last] = remove_last(std::move(t->right));
  t->right = std::move(rest);
  return {rebalance(std::move(t)), std::move(last)};
}

// Taking the middle index splits the range into halves that differ by at most one chunk, so the
// result is balanced without rotations.
Tree build_range(std::vector<std::string>& chunks, std::size_t lo, std::size_t hi) {
  if (lo >= hi)
    return nullptr;
  const std::size_t mid = lo + (hi - lo) / 2;
  auto n = std::make_unique<Node>();
  n->own = summarize(chunks[mid]);
  n->chunk = std::move(chunks[mid]);
  n->left = build_range(chunks, lo, mid);
  n->right = build_range(chunks, mid + 1, hi);
  update(*n);
  return n;
}

} // namespace

// When the heights differ by more than one, the shorter tree and the middle are joined into the
// taller tree's inner side, and each level is rebalanced on the way back up; `middle` must be
// non-null.
Tree join(Tree left, Tree middle, Tree right) {
  const int hl = height_of(left);
  const int hr = height_of(right);
  if (hl > hr + 1) {
    left->right = join(std::move(left->right), std::move(middle), std::move(right));
    return rebalance(std::move(left));
  }
  if (hr > hl + 1) {
    right->left = join(std::move(left), std::move(middle), std::move(right->left));
    return rebalance(std::move(right));
  }
  middle->left = std::move(left);
  middle->right = std::move(right);
  update(*middle);
  return middle;
}

// Uses left's last node as the middle, so no chunk is created or merged.
Tree join2(Tree left, Tree right) {
  if (!left)
    return right;
  if (!right)
    return left;
  auto [rest, last] = remove_last(std::move(left));
  return join(std::move(rest), std::move(last), std::move(right));
}

// At a seam (c == lc), the node goes right; at c == lc + own, the whole chunk stays left. Only a
// cut strictly inside a chunk divides it, so both halves are non-empty. For example, with lc = 2,
// own = 5 and c = 4, two characters stay in `t` and three move to a new leaf. The children are
// moved out first so `t` is childless when reused as `join`'s middle.
std::pair<Tree, Tree> split(Tree t, std::size_t c) {
  if (!t)
    return {nullptr, nullptr};
  const std::size_t lc = sum_of(t->left).chars;
  Tree left = std::move(t->left);
  Tree right = std::move(t->right);
  if (c <= lc) {
    auto [a, b] = split(std::move(left), c);
    return {std::move(a), join(std::move(b), std::move(t), std::move(right))};
  }
  const std::size_t own = t->own.chars;
  if (c >= lc + own) {
    auto [a, b] = split(std::move(right), c - lc - own);
    return {join(std::move(left), std::move(t), std::move(a)), std::move(b)};
  }
  const std::size_t cut = byte_of_char(t->chunk, c - lc);
  Tree second = make_leaf(t->chunk.substr(cut));
  t->chunk.resize(cut);
  t->own = summarize(t->chunk);
  return {join(std::move(left), std::move(t), nullptr),
          join(nullptr, std::move(second), std::move(right))};
}

// Each cut moves forward past UTF-8 continuation bytes so no chunk starts inside a character;
// empty text gives no chunks and a null tree.
Tree build(std::string_view text) {
  std::vector<std::string> chunks;
  chunks.reserve(text.size() / kTargetChunk + 1);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = std::min(text.size(), i + kTargetChunk);
    while (end < text.size() && is_continuation(text[end]))
      ++end;
    chunks.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return build_range(chunks, 0, chunks.size());
}

} // namespace platform::rope::detail
