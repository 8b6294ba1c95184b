// Handing the main window's tree to the platform's accessibility layer after a full frame.
#pragma once

#include <tavok_ui/a11y/adaptador.h>
#include <tavok_ui/fatal.h>
#include <tavok_ui/runtime_state.h>

#include <string>

namespace tavok_ui::a11y {

// The tree of the kept frame, built only when an assistive technology listens.
template <App A> void push_a11y_tree(RuntimeState<A>& state) {
  if (!state.render_cache)
    return;
  const RenderCache& cache = *state.render_cache;
  std::optional<std::size_t> focused;
  if (state.focus) {
    const auto& nodos = cache.mounted.nodes;
    for (std::size_t i = 0; i < nodos.size(); ++i)
      if (nodos[i].rare_or_default().focus_key == state.focus) {
        focused = i;
        break;
      }
  }
  if (!state.model)
    fatal("model");
  if (!state.a11y)
    return;
  const std::string titulo(A::title());
  const std::uint64_t arbol_id = state.a11y_tree_id;
  state.a11y->actualizar_si_activo(
      [&] { return build_tree(cache.mounted, cache.computed_layout, focused, titulo, arbol_id); });
}

} // namespace tavok_ui::a11y
