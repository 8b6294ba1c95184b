/*
 * Flattens the last frame's mounted list into an Update: a window root, one node per visible
 * mounted node with id kMountedBase plus its index, and grafted external nodes. Each node's
 * subtree_end lets the walk skip hidden subtrees and list only direct children. A graft's nodes
 * are appended before their host, whose Node is pushed after injertar_externo returns.
 */
#include "a11y/tree.h"

#include "a11y/actions.h"

#include <algorithm>

namespace tavok_ui::a11y {
namespace {

using tavok_compositor::MountedNode;

// Equals Role::Container's position in the enum, so codes 0..32 cast straight to a role and Window
// (33) never comes from a code.
constexpr std::uint8_t kGeneric = 32;

bool hidden(const MountedNode& n) {
  return n.semantics && n.semantics->hidden == true;
}

// Host index above bit 24, external index below: host 5, node 2 gives kGraftBase + 5·2^24 + 2.
std::uint64_t grafted_id(std::size_t host, std::size_t k) {
  return kGraftBase + (static_cast<std::uint64_t>(host) << 24) + k;
}

} // namespace

Role role_of_code(std::uint8_t code) {
  return code > kGeneric ? Role::Container : static_cast<Role>(code);
}

Role external_role(std::optional<std::uint8_t> code) {
  if (!code || *code > 31)
    return Role::Container;
  return static_cast<Role>(*code);
}

const Node* Update::find(std::uint64_t id) const {
  const auto it =
      std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.id == id; });
  return it == nodes.end() ? nullptr : &*it;
}

void apply_semantics(Node& node, const tavok_compositor::SemanticsSpec& s) {
  if (s.label)
    node.label = *s.label;
  if (s.description)
    node.description = *s.description;
  if (s.value)
    node.value = *s.value;
  if (s.checked)
    node.toggled = *s.checked;
  else if (s.pressed)
    node.toggled = *s.pressed;
  if (s.expanded)
    node.expanded = *s.expanded;
  // These flags only ever turn on; a spec never clears one set earlier.
  node.disabled = node.disabled || s.disabled == true;
  node.read_only = node.read_only || s.read_only == true;
  node.required = node.required || s.required == true;
}

std::optional<std::uint64_t> injertar_externo(std::vector<Node>& nodes, std::size_t host,
                                              const tavok_compositor::ArbolAccesible& external,
                                              float hx, float hy, bool with_external_action) {
  const std::size_t n = external.nodes.size();
  if (n == 0)
    return std::nullopt;
  // Only forward references count, so one pass in index order settles reachability.
  std::vector<bool> reachable(n, false);
  reachable[0] = true;
  // Example: node 0 lists 2 and node 2 lists 1; since 1 < 2 that edge is ignored and node 1 stays
  // unreachable, dropped with its subtree.
  for (std::size_t k = 0; k < n; ++k) {
    if (!reachable[k])
      continue;
    for (const std::uint32_t c : external.nodes[k].children)
      if (c > k && c < n)
        reachable[c] = true;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!reachable[k])
      continue;
    const auto& e = external.nodes[k];
    Node node;
    node.id = grafted_id(host, k);
    node.role = external_role(e.role);
    // Shifts the external rectangle by the host's origin: host (10, 20), node (5, 5) sized 30×10
    // gives (15, 25)-(45, 35).
    node.bounds =
        Bounds{double(hx) + e.x, double(hy) + e.y, double(hx) + e.x + e.w, double(hy) + e.y + e.h};
    node.label = e.label;
    node.description = e.description;
    node.value = e.value;
    node.toggled = e.toggled;
    node.expanded = e.expanded;
    node.disabled = e.disabled;
    node.read_only = e.read_only;
    node.required = e.required;
    if (e.clickable)
      node.actions |= kClick;
    if (e.focusable || es_campo(e.role))
      node.actions |= kFocus;
    if (e.clickable && e.expanded == true)
      node.actions |= kCollapse;
    if (e.clickable && e.expanded == false)
      node.actions |= kExpand;
    if (with_external_action)
      node.actions |= kScrollIntoView;
    for (const std::uint32_t c : e.children)
      if (c > k && c < n)
        node.children.push_back(grafted_id(host, c));
    nodes.push_back(std::move(node));
  }
  if (external.focus && *external.focus < n && reachable[*external.focus])
    return grafted_id(host, *external.focus);
  return std::nullopt;
}

Update build_tree(const tavok_compositor::Mounted& m,
                  const tavok_compositor::ComputedLayout& layout,
                  std::optional<std::size_t> focused, const std::string& title,
                  std::uint64_t tree_id) {
  Update u;
  u.tree_id = tree_id;
  const auto& list = m.nodes;
  const std::size_t total = list.size();

  Node root;
  root.id = kRootId;
  root.role = Role::Window;
  root.label = title;
  // Only the first mounted node hangs from the root; the rest are reached through its children.
  if (total > 0 && !hidden(list[0]))
    root.children.push_back(kMountedBase);
  u.nodes.push_back(std::move(root));

  std::optional<std::size_t> semantic_focus;
  // The external focus of each host that reported one, in pre-order.
  std::vector<std::pair<std::size_t, std::uint64_t>> external_focuses;

  for (std::size_t i = 0; i < total;) {
    const MountedNode& mn = list[i];
    if (hidden(mn)) {
      // Skips the whole hidden subtree; the max keeps the walk moving when subtree_end is not past
      // i.
      i = std::max(mn.subtree_end, i + 1);
      continue;
    }
    const auto& raro = mn.rare_or_default();
    const auto rect = layout.get(mn.node_id);
    Node node;
    node.id = kMountedBase + i;
    node.role = mn.semantics ? role_of_code(mn.semantics->role) : Role::Container;
    if (rect)
      node.bounds = Bounds{rect->x, rect->y, double(rect->x) + rect->w, double(rect->y) + rect->h};
    if (mn.semantics) {
      apply_semantics(node, *mn.semantics);
      // Name precedence under semantics: its label, else the node's text, else the alt text.
      if (mn.semantics->label)
        node.label = *mn.semantics->label;
      else if (mn.text)
        node.label = mn.text->text;
      else
        node.label = raro.alt_text;
    } else {
      node.label = mn.text ? std::optional<std::string>(mn.text->text) : std::nullopt;
    }
    if (raro.focus_key)
      node.actions |= kFocus;
    if (click_target(m, i))
      node.actions |= kClick;
    if (mn.semantics && mn.semantics->expanded)
      node.actions |= *mn.semantics->expanded ? kCollapse : kExpand;

    const std::size_t end = std::min(std::max(mn.subtree_end, i + 1), total);
    // Steps child to child past each subtree: with end 5 and node 1 ending at 3, j visits 1 and 3.
    for (std::size_t j = i + 1; j < end; j = std::max(list[j].subtree_end, j + 1))
      if (!hidden(list[j]))
        node.children.push_back(kMountedBase + j);
    // The graft's nodes go into u.nodes now, ahead of this host, and its external root becomes the
    // host's last child; without a rectangle the graft is placed at the origin.
    if (raro.a11y_subtree && !raro.a11y_subtree->nodes.empty()) {
      const float hx = rect ? rect->x : 0.0f;
      const float hy = rect ? rect->y : 0.0f;
      if (auto f =
              injertar_externo(u.nodes, i, *raro.a11y_subtree, hx, hy, raro.a11y_action != nullptr))
        external_focuses.emplace_back(i, *f);
      node.children.push_back(grafted_id(i, 0));
    }
    if (!semantic_focus && mn.semantics && mn.semantics->focused == true)
      semantic_focus = i;
    u.nodes.push_back(std::move(node));
    ++i;
  }

  // A focus from the focus key beats semantic focus; if that node hosts a graft with its own
  // focus, focus moves into the graft. With no base, the first reported external focus wins, else
  // focus stays on the root.
  const std::optional<std::size_t> base = focused ? focused : semantic_focus;
  if (base) {
    u.focus = kMountedBase + *base;
    for (const auto& [host, id] : external_focuses)
      if (host == *base)
        u.focus = id;
  } else if (!external_focuses.empty()) {
    u.focus = external_focuses.front().second;
  }
  return u;
}

} // namespace tavok_ui::a11y
