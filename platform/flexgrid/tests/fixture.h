/*
 * Builds layout trees for tests from a nested N description, runs layout with a text measurer, and
 * prints the rounded boxes. box and text create N values. Each Mod is a closure that make_style
 * applies in order to a default Style, so a later modifier overwrites an earlier one that sets the
 * same field. build calls add, which creates children before their parent and records every name
 * in pre-order, plus each text leaf's string keyed by its node id. Built::compute lays out with
 * measure as the callback and then rounds. dump walks the tree from the root and prints one
 * indented line per node, which is compared with Case::expected.
 */
#pragma once
// Builds layout trees from a compact description and dumps the laid-out boxes as text.
// Text leaves are measured like a monospace font: 10 px per character, 20 px per line,
// words wrapped greedily at the available width.

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/flexgrid/flexgrid.h"

namespace fg = platform::flexgrid;

namespace fixture {

using Mod = std::function<void(fg::Style&)>;

// One node of a test description: the name printed by dump, the style modifiers, child
// descriptions in order and, for a text leaf, the string that measure wraps.
struct N {
  std::string name;
  std::vector<Mod> mods;
  std::vector<N> children;
  // Engaged only for nodes made by text(); add then registers the string in Built::texts. If
  // measure is called for a node without text, it returns 0x0.
  std::optional<std::string> text;
};

inline N box(std::string name, std::vector<Mod> mods, std::vector<N> children = {}) {
  return {std::move(name), std::move(mods), std::move(children), std::nullopt};
}
inline N text(std::string name, std::string t, std::vector<Mod> mods = {}) {
  return {std::move(name), std::move(mods), {}, std::move(t)};
}

// Style modifiers.
inline Mod w(fg::Dimension d) {
  // Captures the Dimension by value, so the returned Mod stays usable after this call returns;
  // every other modifier below does the same.
  return [=](fg::Style& s) { s.size.width = d; };
}
inline Mod h(fg::Dimension d) {
  return [=](fg::Style& s) { s.size.height = d; };
}
// Plain numbers mean points, so w(100) is the same as w(fg::pt(100)).
inline Mod w(float v) {
  return w(fg::pt(v));
}
inline Mod h(float v) {
  return h(fg::pt(v));
}
inline Mod min_w(fg::Dimension d) {
  return [=](fg::Style& s) { s.min_size.width = d; };
}
inline Mod max_w(fg::Dimension d) {
  return [=](fg::Style& s) { s.max_size.width = d; };
}
inline Mod min_h(fg::Dimension d) {
  return [=](fg::Style& s) { s.min_size.height = d; };
}
inline Mod max_h(fg::Dimension d) {
  return [=](fg::Style& s) { s.max_size.height = d; };
}
inline Mod grow(float g) {
  return [=](fg::Style& s) { s.flex_grow = g; };
}
inline Mod shrink(float v) {
  return [=](fg::Style& s) { s.flex_shrink = v; };
}
inline Mod basis(fg::Dimension d) {
  return [=](fg::Style& s) { s.flex_basis = d; };
}
inline Mod column() {
  return [](fg::Style& s) { s.flex_direction = fg::FlexDirection::Column; };
}
inline Mod direction(fg::FlexDirection d) {
  return [=](fg::Style& s) { s.flex_direction = d; };
}
// With no argument it turns wrapping on; wrap(fg::FlexWrap::WrapReverse) selects the reversed
// form.
inline Mod wrap(fg::FlexWrap v = fg::FlexWrap::Wrap) {
  return [=](fg::Style& s) { s.flex_wrap = v; };
}
// The first value is the gap between columns (along a row), the second the gap between rows. In
// wrap_with_gaps_sizes_auto_height, gap(20, 10) puts b at x=120 (100 + 20) and c at y=60 (50 +
// 10).
inline Mod gap(float col, float row) {
  return [=](fg::Style& s) { s.gap = {fg::pt(col), fg::pt(row)}; };
}
inline Mod gap(fg::Dimension col, fg::Dimension row) {
  return [=](fg::Style& s) { s.gap = {col, row}; };
}
inline Mod justify(fg::AlignContent a) {
  return [=](fg::Style& s) { s.justify_content = a; };
}
inline Mod align_content(fg::AlignContent a) {
  return [=](fg::Style& s) { s.align_content = a; };
}
inline Mod align_items(fg::AlignItems a) {
  return [=](fg::Style& s) { s.align_items = a; };
}
inline Mod align_self(fg::AlignItems a) {
  return [=](fg::Style& s) { s.align_self = a; };
}
inline Mod justify_items(fg::AlignItems a) {
  return [=](fg::Style& s) { s.justify_items = a; };
}
inline Mod justify_self(fg::AlignItems a) {
  return [=](fg::Style& s) { s.justify_self = a; };
}
// Sides go left, right, top, bottom, not in CSS shorthand order; margin(pct(5), pt(0), pt(0),
// pt(0)) sets only the left margin. padding, absolute and relative use the same order.
inline Mod margin(fg::Dimension l, fg::Dimension r, fg::Dimension t, fg::Dimension b) {
  return [=](fg::Style& s) { s.margin = {l, r, t, b}; };
}
inline Mod margin(float v) {
  return margin(fg::pt(v), fg::pt(v), fg::pt(v), fg::pt(v));
}
inline Mod padding(fg::Dimension l, fg::Dimension r, fg::Dimension t, fg::Dimension b) {
  return [=](fg::Style& s) { s.padding = {l, r, t, b}; };
}
inline Mod padding(float v) {
  return padding(fg::pt(v), fg::pt(v), fg::pt(v), fg::pt(v));
}
inline Mod border(float v) {
  return [=](fg::Style& s) { s.border = {fg::pt(v), fg::pt(v), fg::pt(v), fg::pt(v)}; };
}
// Sets position to Absolute together with the four insets; passing kAuto for a side gives that
// side an auto inset.
inline Mod absolute(fg::Dimension l, fg::Dimension r, fg::Dimension t, fg::Dimension b) {
  return [=](fg::Style& s) {
    s.position = fg::Position::Absolute;
    s.inset = {l, r, t, b};
  };
}
// Changes only inset and leaves position as the default Style or an earlier modifier set it, so it
// does not make a node absolute.
inline Mod relative(fg::Dimension l, fg::Dimension r, fg::Dimension t, fg::Dimension b) {
  return [=](fg::Style& s) { s.inset = {l, r, t, b}; };
}
inline Mod display(fg::Display d) {
  return [=](fg::Style& s) { s.display = d; };
}
inline Mod aspect(float r) {
  return [=](fg::Style& s) { s.aspect_ratio = r; };
}
inline Mod content_box() {
  return [](fg::Style& s) { s.box_sizing = fg::BoxSizing::ContentBox; };
}
inline Mod overflow(fg::Overflow x, fg::Overflow y) {
  return [=](fg::Style& s) { s.overflow = {x, y}; };
}
inline Mod scrollbar(float v) {
  return [=](fg::Style& s) { s.scrollbar_width = v; };
}
inline Mod columns(std::vector<fg::TrackEntry> t) {
  return [=](fg::Style& s) { s.grid_template_columns = t; };
}
inline Mod rows(std::vector<fg::TrackEntry> t) {
  return [=](fg::Style& s) { s.grid_template_rows = t; };
}
inline Mod auto_rows(std::vector<fg::TrackSize> t) {
  return [=](fg::Style& s) { s.grid_auto_rows = t; };
}
inline Mod auto_columns(std::vector<fg::TrackSize> t) {
  return [=](fg::Style& s) { s.grid_auto_columns = t; };
}
inline Mod flow(fg::GridAutoFlow f) {
  return [=](fg::Style& s) { s.grid_auto_flow = f; };
}
inline Mod grid_row(fg::GridPlacement a, fg::GridPlacement b = {}) {
  return [=](fg::Style& s) { s.grid_row = {a, b}; };
}
inline Mod grid_col(fg::GridPlacement a, fg::GridPlacement b = {}) {
  return [=](fg::Style& s) { s.grid_column = {a, b}; };
}
// Wraps one TrackSize as a single TrackEntry so it can be listed in columns() or rows().
inline fg::TrackEntry T(fg::TrackSize t) {
  return fg::TrackEntry::single(t);
}

// Starts from a default Style and applies the mods in list order; for duplicate setters such as
// column() then direction(...), the last one wins.
inline fg::Style make_style(const std::vector<Mod>& mods) {
  fg::Style s;
  for (const Mod& m : mods)
    m(s);
  return s;
}

// Monospace text: 10 px per character, 20 px per line.
inline fg::Size<float> measure_text(const std::string& t, std::optional<float> max_width) {
  // Splitting on whitespace makes any run of spaces count as one 10 px gap when wrapping.
  std::vector<std::string> words;
  std::istringstream in(t);
  for (std::string word; in >> word;)
    words.push_back(word);
  // With no width limit the text is one line of t.size() * 10 px, spaces counted exactly as
  // written, so "aaaa bbbb" measures 90x20 and the word list is not used.
  if (!max_width)
    return {static_cast<float>(t.size()) * 10, 20};
  // line < 0 means no word is on the current line yet, so the first word is placed without a
  // leading space even when it alone is wider than max_width.
  float widest = 0, line = -1;
  int lines = 1;
  for (const auto& word : words) {
    const float ww = static_cast<float>(word.size()) * 10;
    if (line < 0) {
      line = ww;
    } else if (line + 10 + ww <= *max_width + 1e-3f) {
      line += 10 + ww;
    } else {
      // At a max_width of 0 (min-content) every word after the first breaks, so the width becomes
      // the widest word and the height 20 px per word.
      widest = std::max(widest, line);
      line = ww;
      ++lines;
    }
  }
  // Folds in the last line. For text with no words, line is still -1, so the result is 0 wide and
  // one line (20 px) tall.
  widest = std::max(widest, std::max(line, 0.0f));
  return {widest, 20.0f * static_cast<float>(lines)};
}

// Holds the tree with the name and text tables that measure and dump read. build returns it by
// unique_ptr.
struct Built {
  fg::Tree tree;
  fg::NodeId root;
  std::vector<std::pair<std::string, fg::NodeId>> names; // pre-order
  // Text strings keyed by NodeId::value, filled by add for text leaves; measure returns 0x0 for
  // any node missing here.
  std::map<std::uint64_t, std::string> texts;
  // Incremented on every measure call, repeats for the same node included.
  int measure_calls = 0;
  // Every node passed to measure, in call order and with duplicates, so a test can see which nodes
  // the tree measured and how often.
  std::vector<fg::NodeId> measured;

  // Linear search in pre-order: a duplicate name yields the first node, and an unknown name yields
  // a default-constructed NodeId.
  fg::NodeId id(const std::string& name) const {
    for (const auto& [n, i] : names) {
      if (n == name)
        return i;
    }
    return {};
  }

  fg::Size<float> measure(fg::NodeId node, fg::Size<fg::OptF> known,
                          fg::Size<fg::AvailableSpace> avail) {
    ++measure_calls;
    measured.push_back(node);
    const auto it = texts.find(node.value);
    if (it == texts.end())
      return {0, 0};
    std::optional<float> max_width;
    // Chooses the wrap width: a known width wins, then definite available space, then 0 for
    // min-content so each word gets its own line. Any other kind leaves max_width empty and the
    // text stays on one line.
    if (known.width) {
      max_width = *known.width;
    } else if (avail.width.kind == fg::AvailableSpace::Kind::Definite) {
      max_width = avail.width.value;
    } else if (avail.width.kind == fg::AvailableSpace::Kind::MinContent) {
      max_width = 0;
    }
    fg::Size<float> s = measure_text(it->second, max_width);
    // Known sizes replace the measured ones. The height still comes from wrapping at the known
    // width: width 100 for "aaaa bbbb cccc" gives 100x40.
    if (known.width)
      s.width = *known.width;
    if (known.height)
      s.height = *known.height;
    return s;
  }

  void compute(float width, float height) {
    // Adapts measure to the callback compute_layout takes. It captures this, so the counters and
    // the text table it uses are this Built's.
    auto m = [this](fg::NodeId n, fg::Size<fg::OptF> k, fg::Size<fg::AvailableSpace> a) {
      return measure(n, k, a);
    };
    // The root gets definite available space of the given width and height; its own style can
    // still make it smaller or larger. ASSERT_TRUE in a void function returns from compute on
    // failure, so round_layout does not run and the test is marked failed.
    ASSERT_TRUE(tree.compute_layout(
        root, {fg::AvailableSpace::definite(width), fg::AvailableSpace::definite(height)}, m));
    // Rounding runs after layout, so dump shows rounded positions and sizes.
    ASSERT_TRUE(tree.round_layout(root));
  }
};

inline fg::NodeId add(Built& b, const N& n) {
  std::vector<fg::NodeId> kids;
  // Reserves the parent's slot before recursing so names stays in pre-order, although children
  // receive their ids first because new_node needs them.
  const std::size_t slot = b.names.size();
  b.names.emplace_back(n.name, fg::NodeId{});
  for (const N& c : n.children)
    kids.push_back(add(b, c));
  // A node without children becomes a leaf; any other node gets its children in description order.
  const fg::NodeId id = kids.empty() ? *b.tree.new_leaf(make_style(n.mods))
                                     : *b.tree.new_node(make_style(n.mods), kids);
  b.names[slot].second = id;
  // Keyed by the id returned here, which is the id measure later receives.
  if (n.text)
    b.texts[id.value] = *n.text;
  return id;
}

inline std::unique_ptr<Built> build(const N& root) {
  auto b = std::make_unique<Built>();
  // The stored root is where compute and dump start.
  b->root = add(*b, root);
  return b;
}

// Uses default stream formatting: whole numbers print without a decimal point (120, -60) and
// fractions to six significant digits. The expected strings are written in this form.
inline std::string fmt(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// One line per node: name, location relative to the parent, size (rounded layout).
inline void dump_node(const Built& b, fg::NodeId id, int depth, std::string& out) {
  std::string name;
  // Keeps the last name recorded for this id, unlike Built::id, which returns the first node with
  // a given name. A node missing from names prints with an empty name.
  for (const auto& [n, i] : b.names) {
    if (i == id)
      name = n;
  }
  // Location is relative to the parent, so a child's x,y does not include its ancestors' offsets.
  const fg::Layout& l = b.tree.layout(id);
  // Two spaces per depth level, then "name x,y wxh", for example "  b 100,0 250x50".
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + name + " " + fmt(l.location.x) +
         "," + fmt(l.location.y) + " " + fmt(l.size.width) + "x" + fmt(l.size.height) + "\n";
  for (fg::NodeId c : b.tree.children(id))
    dump_node(b, c, depth + 1, out);
}

inline std::string dump(const Built& b) {
  std::string out;
  dump_node(b, b.root, 0, out);
  return out;
}

// width and height are the definite available space handed to the root, not its size. expected is
// compared byte for byte with dump, trailing newline included.
struct Case {
  const char* name;
  N tree;
  float width;
  float height;
  const char* expected;
};

} // namespace fixture
