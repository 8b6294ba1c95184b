#pragma once
// Mounted trees as readable text: one line per node, indented by depth, with its rectangle
// and what marks it.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tavok_compositor/mounted.h"

namespace tavok_compositor::fixtures {

inline std::string num(float v) {
  char buf[32];
  if (v == std::floor(v)) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// "name x,y wxh" per node, children indented by two spaces. A node is named by its text, else
// by "memo <key>" for a placeholder, else by "box".
inline std::string dump(const Mounted& m, const ComputedLayout& layout) {
  std::string out;
  std::vector<std::size_t> open;  // subtree ends of the open ancestors
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    while (!open.empty() && open.back() <= i) open.pop_back();
    const MountedNode& n = m.nodes[i];
    out.append(2 * open.size(), ' ');
    if (n.text) out += "\"" + n.text->text + "\"";
    else if (n.memo_flag) out += "memo " + std::to_string(n.memo_key);
    else out += "box";
    if (auto r = layout.get(n.node_id)) {
      out += " " + num(r->x) + "," + num(r->y) + " " + num(r->w) + "x" + num(r->h);
    } else {
      out += " -";
    }
    out += "\n";
    open.push_back(n.subtree_end);
  }
  return out;
}

// Subtree ends in order, e.g. "4 2 4 4".
inline std::string ends(const Mounted& m) {
  std::string out;
  for (const MountedNode& n : m.nodes) {
    if (!out.empty()) out += ' ';
    out += std::to_string(n.subtree_end);
  }
  return out;
}

}  // namespace tavok_compositor::fixtures
