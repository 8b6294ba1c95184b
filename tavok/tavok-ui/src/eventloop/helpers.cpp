/*
 * Reads the frame pipeline's environment switches and expands the application's layout builders.
 * Each switch is on when its variable holds UTF-8 that passes valid_text, and the result is cached
 * for the process after the first call. The expansion builds the view and lays a copy out in a
 * scratch tree to learn the sizes its builders get. It then builds the view again and expands it
 * with those sizes.
 */
#include "eventloop/helpers.h"

#include "eventloop/handler_context.h"

#include <tavok_ui/fatal.h>

#include <cstdlib>
#include <string_view>

namespace tavok_ui::eventloop::helpers {

namespace {

// Any set value that passes valid_text counts as on, the empty string included; an unset variable
// or bytes that fail the check leave the switch off.
bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && valid_text(v);
}

} // namespace

bool valid_text(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t continuation = 0; // continuation bytes after the lead byte
    // Lead bytes F0–F4 take three continuation bytes, E0–EF two and C2–DF one, and ASCII takes
    // none; any other byte of 0x80 or above fails at once. Example: C3 A9 is one lead with one
    // continuation, so i moves from 0 to 2.
    if (c >= 0xF0 && c <= 0xF4)
      continuation = 3;
    else if (c >= 0xE0 && c < 0xF0)
      continuation = 2;
    else if (c >= 0xC2 && c < 0xE0)
      continuation = 1;
    else if (c >= 0x80)
      return false;
    // The bytes left, lead included, must exceed the continuation count: a lone C3 at the end
    // leaves 1, which is not more than 1, so it fails.
    if (s.size() - i <= continuation)
      return false;
    for (std::size_t k = 1; k <= continuation; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        return false;
    i += continuation + 1;
  }
  return true;
}

bool over_off() {
  // A function-local static reads the variable on the first call only, so setting it later in the
  // process changes nothing.
  static const bool v = env_set("TAVOK_OVER_OFF");
  return v;
}
bool over_fullframe() {
  static const bool v = env_set("TAVOK_OVER_FULLFRAME");
  return v;
}
bool over_nocache() {
  static const bool v = env_set("TAVOK_OVER_NOCACHE");
  return v;
}
bool over_debug() {
  static const bool v = env_set("TAVOK_DEBUG_OVER");
  return v;
}
bool skip_habilitado() {
  static const bool v = env_set("TAVOK_SKIP");
  return v;
}

std::vector<tavok_compositor::Constraints> builder_measures(tavok_compositor::ViewNode main_view,
                                                            float w, float h,
                                                            tavok_text::Typesetter& ts) {
  namespace montaje = tavok_compositor::render::montaje;
  tavok_compositor::LayoutTree tree;
  const auto mounted = montaje::mount(tree, std::move(main_view));
  auto layout = tree.compute_with_measure_reciclando(
      mounted.root, w, h, montaje::LeafMeasure{ts, mounted, montaje::ConsultIntrinsic::No},
      std::nullopt);
  // A failed layout is fatal, with the error's text in the message.
  if (!layout)
    fatal("layout layout_builder pasada 1: " + layout.error().display());
  return tavok_compositor::layout_builder::collect_builder_constraints(mounted.nodes, *layout);
}

tavok_compositor::ViewNode resolve_layout_builders(const HandlerContext& rt, float w, float h,
                                                   tavok_text::Typesetter& ts) {
  auto main_view = rt.timed_view();
  if (!tavok_compositor::layout_builder::has_layout_builder(main_view))
    return main_view;
  auto measures = builder_measures(std::move(main_view), w, h, ts);
  std::size_t cursor = 0;
  // The first view was moved into the measuring pass, so a second one is built. Measures are taken
  // by position from cursor 0, so they line up only if this view has the same builders in the same
  // order.
  return tavok_compositor::layout_builder::expand_rec(rt.timed_view(), measures, cursor);
}

} // namespace tavok_ui::eventloop::helpers
