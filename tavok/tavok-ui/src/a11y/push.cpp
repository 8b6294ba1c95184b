/*
 * Finds the focused node's mounted index by its focus key, then hands the adapter a lambda that
 * builds the whole tree, so the build happens inside update_if_active rather than here.
 */
#include "a11y/push.h"

#include "a11y/adapter.h"
#include "eventloop/handler_context.h"

#include <string>

namespace tavok_ui::a11y {

void push_a11y_tree(eventloop::HandlerContext& rt) {
  auto& state = *rt.state;
  if (!state.render_cache)
    return;
  const RenderCache& cache = *state.render_cache;
  std::optional<std::size_t> focused;
  if (state.focus) {
    const auto& nodes = cache.mounted.nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].rare_or_default().focus_key == state.focus) {
        focused = i;
        break;
      }
  }
  rt.require_model();
  if (!state.a11y)
    return;
  const std::string title = rt.app().title();
  const std::uint64_t tree_id = state.a11y_tree_id;
  state.a11y->update_if_active(
      [&] { return build_tree(cache.mounted, cache.computed_layout, focused, title, tree_id); });
}

} // namespace tavok_ui::a11y
