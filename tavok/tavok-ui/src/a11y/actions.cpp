/*
 * Turns accessibility actions into messages of the last mounted frame. An id decodes either to a
 * main-tree index or to a host and inner index of a grafted tree. accion_propia finds a main
 * node's click target through click_target and fires its positioned or plain click. grafted_action
 * clicks the host at the grafted node's centre, or passes scroll requests to the host's own
 * handler. Each path returns an empty message when nothing applies.
 */
#include "a11y/actions.h"

#include <algorithm>

namespace tavok_ui::a11y {
namespace {

using tavok_compositor::AnyMsg;
using tavok_compositor::MountedNode;
using Action = AccessibilityEvent::Action;

// This role counts as generic: a node with it stands for no descendant's click.
constexpr std::uint8_t kGenericRole = 32;

bool clickable(const MountedNode& n) {
  return n.on_click.has_value() || n.rare_or_default().on_click_at != nullptr;
}

} // namespace

std::optional<std::size_t> click_target(const tavok_compositor::Mounted& m, std::size_t idx) {
  const MountedNode& node = m.nodes[idx];
  if (clickable(node))
    return idx;
  if (!node.semantics || node.semantics->role == kGenericRole)
    return std::nullopt;
  std::optional<std::size_t> only;
  // The descendants of idx run from idx + 1 up to subtree_end, and the clamp keeps the loop inside
  // the node list.
  const std::size_t end = std::min(node.subtree_end, m.nodes.size());
  for (std::size_t i = idx + 1; i < end; ++i) {
    const MountedNode& d = m.nodes[i];
    const bool plain = !d.semantics || d.semantics->role == kGenericRole;
    // Only plain descendants count, since a descendant with its own role stands for itself.
    if (plain && clickable(d)) {
      if (only)
        return std::nullopt; // two or more: the node stands for none of them
      only = i;
    }
  }
  return only;
}

std::optional<std::size_t> mounted_idx_for(std::uint64_t id) {
  if (id >= 1000 && id < kGraftBase)
    return static_cast<std::size_t>(id - 1000);
  return std::nullopt;
}

std::optional<Graft> graft_of(std::uint64_t id) {
  if (id < kGraftBase)
    return std::nullopt;
  const std::uint64_t rest = id - kGraftBase;
  // For id = 2^40 + 3 × 2^24 + 5, rest >> 24 is host 3 and the low 24 bits give inner 5; the base
  // sits above those bits.
  return Graft{static_cast<std::size_t>(rest >> 24), static_cast<std::size_t>(id & 0xFFFFFF)};
}

bool es_campo(std::optional<std::uint8_t> role) {
  return role && (*role == 1 || *role == 29);
}

AnyMsg accion_propia(const tavok_compositor::Mounted& m,
                     const tavok_compositor::ComputedLayout& layout, std::size_t idx,
                     Action action) {
  if (idx >= m.nodes.size())
    return {};
  const MountedNode& node = m.nodes[idx];
  const std::optional<bool> expanded = node.semantics ? node.semantics->expanded : std::nullopt;
  // Collapse needs expanded == true and expand needs false, so a node whose expansion is unknown
  // takes neither.
  const bool handles = action == Action::Click ||
                       (node.semantics && action == Action::Collapse && expanded == true) ||
                       (node.semantics && action == Action::Expand && expanded == false);
  if (!handles)
    return {};
  const auto target = click_target(m, idx);
  if (!target)
    return {};
  const MountedNode& t = m.nodes[*target];
  if (const auto& h = t.rare_or_default().on_click_at) {
    const auto rect = layout.get(t.node_id);
    if (!rect)
      return {};
    // The click lands at the target's centre: an 80 × 20 rect gives (40, 10, 80, 20).
    return (*h)(rect->w / 2, rect->h / 2, rect->w, rect->h);
  }
  return t.on_click;
}

AnyMsg grafted_action(const tavok_compositor::Mounted& m,
                      const tavok_compositor::ComputedLayout& layout, Graft target, Action action) {
  if (target.host >= m.nodes.size())
    return {};
  const MountedNode& host = m.nodes[target.host];
  const auto& raro = host.rare_or_default();
  if (!raro.a11y_subtree || target.inner >= raro.a11y_subtree->nodes.size())
    return {};
  const auto& g = raro.a11y_subtree->nodes[target.inner];
  // A click lands at the grafted node's centre, clamped into the host.
  auto click = [&]() -> AnyMsg {
    const auto rect = layout.get(host.node_id);
    if (!raro.on_click_at || !rect)
      return {};
    const float x = std::clamp(g.x + g.w * 0.5f, 0.0f, rect->w);
    const float y = std::clamp(g.y + g.h * 0.5f, 0.0f, rect->h);
    return (*raro.on_click_at)(x, y, rect->w, rect->h);
  };
  switch (action) {
  case Action::Click:
    return g.clickable ? click() : AnyMsg{};
  case Action::Focus:
    // Text fields take focus through a click even when they are not marked focusable.
    return (g.focusable || es_campo(g.role)) ? click() : AnyMsg{};
  case Action::Collapse:
    return (g.clickable && g.expanded == true) ? click() : AnyMsg{};
  case Action::Expand:
    return (g.clickable && g.expanded == false) ? click() : AnyMsg{};
  case Action::ScrollIntoView:
    // Scrolling is no click: the host's own handler gets the inner index.
    return raro.a11y_action ? (*raro.a11y_action)(static_cast<std::uint32_t>(target.inner))
                            : AnyMsg{};
  case Action::Other:
    return {};
  }
  return {};
}

} // namespace tavok_ui::a11y
