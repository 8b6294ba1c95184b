// What an accessibility action does to a node of the last full frame: the id scheme of the
// accessibility tree and the message of a main-tree node for an action.
#pragma once

#include <tavok_ui/user_event.h>

#include <tavok_compositor/mounted.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavok_ui::a11y {

// Ids: 1 is the window root, 1000 + i the main mounted node i, and 2^40 + h × 2^24 + k the
// node k of an external tree grafted at main node h.
inline constexpr std::uint64_t kGraftBase = std::uint64_t{1} << 40;

// The main-tree index of an id: id − 1000 when 1000 ≤ id < 2^40.
std::optional<std::size_t> mounted_idx_for(std::uint64_t id);

struct Graft {
  std::size_t host = 0;
  std::size_t inner = 0;
};
// The host index and inner index of a grafted id (≥ 2^40).
std::optional<Graft> graft_of(std::uint64_t id);

// A role of a text field (single- or multi-line).
bool es_campo(std::optional<std::uint8_t> role);

// The node that a click on main node `idx` reaches: itself when it has a click, else, for a
// node with a non-generic role, the single clickable plain descendant it stands for.
std::optional<std::size_t> click_target(const tavok_compositor::Mounted& mounted,
                                            std::size_t idx);

// The message that performs a click, collapse or expand on main node `idx`: its own click, or
// for a node with a role the single clickable plain descendant it stands for.
tavok_compositor::AnyMsg accion_propia(const tavok_compositor::Mounted& mounted,
                                       const tavok_compositor::ComputedLayout& layout,
                                       std::size_t idx, AccessibilityEvent::Action action);

// The message of an action on node `interno` of the tree grafted at main node `host`
// (nothing when the node does not support the action).
tavok_compositor::AnyMsg grafted_action(const tavok_compositor::Mounted& mounted,
                                        const tavok_compositor::ComputedLayout& layout,
                                        Graft target, AccessibilityEvent::Action action);

} // namespace tavok_ui::a11y
