#pragma once
// An icon as a view node: default style, no handlers, no children, and a painter that
// strokes the icon into whatever box layout gives the node. The caller sizes it.

#include "tavok_icons/paint.h"

#include <tavok_compositor/view.h>

namespace tavok_icons {

template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg> icon_view(Icon icon, Color color, float stroke_width) {
  // Plain captured values: the painter can be shared and called on any frame.
  return tavok_compositor::View<Msg>{}.paint_with(
      [icon, color, stroke_width](platform::vector::Scene& scene, tavok_text::Typesetter&,
                                  tavok_compositor::PaintRect r) {
        paint_icon(scene, {r.x, r.y, r.w, r.h}, icon, color, stroke_width);
      });
}

} // namespace tavok_icons
