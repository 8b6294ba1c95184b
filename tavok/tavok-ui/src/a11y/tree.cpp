#include "a11y/tree.h"

#include "a11y/actions.h"

#include <algorithm>

namespace tavok_ui::a11y {
namespace {

using tavok_compositor::MountedNode;

constexpr std::uint8_t kGeneric = 32;

bool hidden(const MountedNode& n) {
  return n.semantics && n.semantics->hidden == true;
}

std::uint64_t grafted_id(std::size_t host, std::size_t k) {
  return kBaseInjertos + (static_cast<std::uint64_t>(host) << 24) + k;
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

const Node* Update::buscar(std::uint64_t id) const {
  const auto it =
      std::find_if(nodos.begin(), nodos.end(), [&](const Node& n) { return n.id == id; });
  return it == nodos.end() ? nullptr : &*it;
}

void apply_semantics(Node& nodo, const tavok_compositor::SemanticsSpec& s) {
  if (s.label)
    nodo.label = *s.label;
  if (s.description)
    nodo.description = *s.description;
  if (s.value)
    nodo.value = *s.value;
  if (s.checked)
    nodo.toggled = *s.checked;
  else if (s.pressed)
    nodo.toggled = *s.pressed;
  if (s.expanded)
    nodo.expanded = *s.expanded;
  nodo.disabled = nodo.disabled || s.disabled == true;
  nodo.read_only = nodo.read_only || s.read_only == true;
  nodo.required = nodo.required || s.required == true;
}

std::optional<std::uint64_t> injertar_externo(std::vector<Node>& nodos, std::size_t host,
                                              const tavok_compositor::ArbolAccesible& external,
                                              float hx, float hy, bool with_external_action) {
  const std::size_t n = external.nodes.size();
  if (n == 0)
    return std::nullopt;
  // Only forward references count, so one pass in index order settles reachability.
  std::vector<bool> alcanzable(n, false);
  alcanzable[0] = true;
  for (std::size_t k = 0; k < n; ++k) {
    if (!alcanzable[k])
      continue;
    for (const std::uint32_t c : external.nodes[k].children)
      if (c > k && c < n)
        alcanzable[c] = true;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!alcanzable[k])
      continue;
    const auto& e = external.nodes[k];
    Node nodo;
    nodo.id = grafted_id(host, k);
    nodo.role = external_role(e.role);
    nodo.bounds =
        Bounds{double(hx) + e.x, double(hy) + e.y, double(hx) + e.x + e.w, double(hy) + e.y + e.h};
    nodo.label = e.label;
    nodo.description = e.description;
    nodo.value = e.value;
    nodo.toggled = e.toggled;
    nodo.expanded = e.expanded;
    nodo.disabled = e.disabled;
    nodo.read_only = e.read_only;
    nodo.required = e.required;
    if (e.clickable)
      nodo.acciones |= kClick;
    if (e.focusable || es_campo(e.role))
      nodo.acciones |= kFocus;
    if (e.clickable && e.expanded == true)
      nodo.acciones |= kCollapse;
    if (e.clickable && e.expanded == false)
      nodo.acciones |= kExpand;
    if (with_external_action)
      nodo.acciones |= kScrollIntoView;
    for (const std::uint32_t c : e.children)
      if (c > k && c < n)
        nodo.hijos.push_back(grafted_id(host, c));
    nodos.push_back(std::move(nodo));
  }
  if (external.focus && *external.focus < n && alcanzable[*external.focus])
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
  if (total > 0 && !hidden(list[0]))
    root.hijos.push_back(kBaseMontados);
  u.nodos.push_back(std::move(root));

  std::optional<std::size_t> semantic_focus;
  // The external focus of each host that reported one, in pre-order.
  std::vector<std::pair<std::size_t, std::uint64_t>> focos_externos;

  for (std::size_t i = 0; i < total;) {
    const MountedNode& mn = list[i];
    if (hidden(mn)) {
      i = std::max(mn.subtree_end, i + 1);
      continue;
    }
    const auto& raro = mn.rare_or_default();
    const auto rect = layout.get(mn.node_id);
    Node nodo;
    nodo.id = kBaseMontados + i;
    nodo.role = mn.semantics ? role_of_code(mn.semantics->role) : Role::Container;
    if (rect)
      nodo.bounds =
          Bounds{rect->x, rect->y, double(rect->x) + rect->w, double(rect->y) + rect->h};
    if (mn.semantics) {
      apply_semantics(nodo, *mn.semantics);
      if (mn.semantics->label)
        nodo.label = *mn.semantics->label;
      else if (mn.text)
        nodo.label = mn.text->text;
      else
        nodo.label = raro.alt_text;
    } else {
      nodo.label = mn.text ? std::optional<std::string>(mn.text->text) : std::nullopt;
    }
    if (raro.focus_key)
      nodo.acciones |= kFocus;
    if (click_target(m, i))
      nodo.acciones |= kClick;
    if (mn.semantics && mn.semantics->expanded)
      nodo.acciones |= *mn.semantics->expanded ? kCollapse : kExpand;

    const std::size_t fin = std::min(std::max(mn.subtree_end, i + 1), total);
    for (std::size_t j = i + 1; j < fin; j = std::max(list[j].subtree_end, j + 1))
      if (!hidden(list[j]))
        nodo.hijos.push_back(kBaseMontados + j);
    if (raro.a11y_subtree && !raro.a11y_subtree->nodes.empty()) {
      const float hx = rect ? rect->x : 0.0f;
      const float hy = rect ? rect->y : 0.0f;
      if (auto f =
              injertar_externo(u.nodos, i, *raro.a11y_subtree, hx, hy, raro.a11y_action != nullptr))
        focos_externos.emplace_back(i, *f);
      nodo.hijos.push_back(grafted_id(i, 0));
    }
    if (!semantic_focus && mn.semantics && mn.semantics->focused == true)
      semantic_focus = i;
    u.nodos.push_back(std::move(nodo));
    ++i;
  }

  const std::optional<std::size_t> base = focused ? focused : semantic_focus;
  if (base) {
    u.foco = kBaseMontados + *base;
    for (const auto& [host, id] : focos_externos)
      if (host == *base)
        u.foco = id;
  } else if (!focos_externos.empty()) {
    u.foco = focos_externos.front().second;
  }
  return u;
}

} // namespace tavok_ui::a11y
